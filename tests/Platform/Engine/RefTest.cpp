/*
 * Checks when counted objects are destroyed, using a tally on the test's stack that the destructor
 * raises and that outlives the object. Holders are checked through the count itself. Deferred
 * releases run when the innermost open scope closes, or at DrainDefault when no scope is open.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Ref.h"
#include "EngineObjectPtr.h"

namespace {

struct Counted : engine::Ref {
    explicit Counted(int* dtors) : m_dtors(dtors) {}
    ~Counted() override { ++*m_dtors; }
    int* m_dtors;
};

TEST(EngineRef, HolderRetainsCopiesAndReleases) {
    int dtors = 0;
    Counted* c = new Counted(&dtors);
    {
        EngineObjectPtr<Counted> a(c);
        // The test owns the count the object is created with, so one holder makes two.
        EXPECT_EQ(c->retainCount(), 2u);
        EngineObjectPtr<Counted> b(a);
        EXPECT_EQ(c->retainCount(), 3u);
        b.Reset(c);  // already held: nothing
        EXPECT_EQ(c->retainCount(), 3u);
        b.Reset();
        EXPECT_TRUE(!b);
        EXPECT_EQ(c->retainCount(), 2u);
    }
    EXPECT_EQ(c->retainCount(), 1u);
    c->release();
    EXPECT_EQ(dtors, 1);
}

TEST(EngineRef, AutoreleaseScopeReleasesOnItsThreadAtClose) {
    int dtors = 0;
    std::thread t([&] {
        engine::AutoreleaseScope scope;
        (new Counted(&dtors))->autorelease();
        (new Counted(&dtors))->autorelease();
        EXPECT_EQ(engine::AutoreleaseScope::PendingCount(), 2u);
        EXPECT_EQ(dtors, 0);
    });
    // The scope closes as the lambda returns, so joining first makes both releases visible and the
    // read of dtors free of a race.
    t.join();
    EXPECT_EQ(dtors, 2);
}

TEST(EngineRef, NestedScopesAndDefaultPool) {
    int dtors = 0;
    {
        engine::AutoreleaseScope outer;
        {
            engine::AutoreleaseScope inner;
            (new Counted(&dtors))->autorelease();
        }
        EXPECT_EQ(dtors, 1);
        (new Counted(&dtors))->autorelease();
        EXPECT_EQ(dtors, 1);
    }
    EXPECT_EQ(dtors, 2);
    (new Counted(&dtors))->autorelease();
    EXPECT_EQ(dtors, 2);
    engine::AutoreleaseScope::DrainDefault();
    EXPECT_EQ(dtors, 3);
}

}  // namespace
