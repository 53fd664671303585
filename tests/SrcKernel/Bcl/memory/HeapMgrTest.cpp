/*
 * Checks deferred deletion: objects pushed to the heap manager stay alive until a CheckDelete pass
 * finds that nobody else refers to them. A pass walks one bucket and returns how many objects it
 * destroyed, so timing depends on which bucket holds an object. Forget and Release give up the
 * manager's references without waiting for a pass. The tests follow this through a count of living
 * objects, and the last two cover object ids and pool allocation.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "memory/HeapMgr.h"
#include "memory/PoolObject.h"

namespace {

struct Tracked : public XHeapObject, public PoolObject<5> {
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    static int alive;
};
int Tracked::alive = 0;

// The caller gets a second reference beside the manager's. Ignoring the result leaves the manager
// as sole owner, so the next pass over that bucket destroys the object.
XHeapObjectPtr MakePushed() {
    XHeapObjectPtr p(new Tracked);
    HeapMgr::GetInstance()->PushDeleteList(p);
    return p;
}

class DeferredDeletion : public ::testing::Test {
protected:
    void SetUp() override {
        // Release comes before the counter is zeroed; leftovers destroyed afterwards would push it
        // below zero.
        HeapMgr::GetInstance()->Release();
        Tracked::alive = 0;
    }
    void TearDown() override {
        HeapMgr::GetInstance()->Release();
        EXPECT_EQ(Tracked::alive, 0);
    }
    HeapMgr* mgr = HeapMgr::GetInstance();
};

TEST_F(DeferredDeletion, HeldObjectSurvivesAndDiesOnThePassAfterRelease) {
    XHeapObjectPtr p = MakePushed();
    EXPECT_EQ(mgr->CheckDelete(), 0);
    EXPECT_EQ(Tracked::alive, 1);
    p.reset();
    EXPECT_EQ(Tracked::alive, 1) << "dropping the last outside reference must not destroy at once";
    EXPECT_EQ(mgr->CheckDelete(), 1);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(mgr->CheckDelete(), 0);
}

TEST_F(DeferredDeletion, FullBucketsOpenANewOneAndPassesWalkThemInTurn) {
    std::vector<XHeapObjectPtr> held;
    // A bucket takes 128 objects, so 129 pushes fill one and start another.
    for (size_t i = 0; i < HeapMgr::kBucketSize + 1; ++i) held.push_back(MakePushed());
    // The 129th went into a second bucket.
    held.back().reset();
    EXPECT_EQ(mgr->CheckDelete(), 0);  // bucket 0: all still held
    EXPECT_EQ(Tracked::alive, 129);
    EXPECT_EQ(mgr->CheckDelete(), 1);  // bucket 1
    EXPECT_EQ(Tracked::alive, 128);

    // Released just after its bucket was walked: two passes later.
    EXPECT_EQ(mgr->CheckDelete(), 0);  // bucket 0
    held.front().reset();
    EXPECT_EQ(mgr->CheckDelete(), 0);  // bucket 1
    EXPECT_EQ(Tracked::alive, 128);
    EXPECT_EQ(mgr->CheckDelete(), 1);  // bucket 0 again
    EXPECT_EQ(Tracked::alive, 127);
}

// Pushes a fresh object from its destructor, as objects that create others on teardown do.
struct Spawner : public XHeapObject {
    // The new object is held by both the static pointer and the manager, so it survives the pass
    // that destroys the Spawner.
    ~Spawner() override { spawned = MakePushed(); }
    static XHeapObjectPtr spawned;
};
XHeapObjectPtr Spawner::spawned;

TEST_F(DeferredDeletion, DestructorThatPushesDoesNotDeadlockAndItsObjectOutlivesThePass) {
    mgr->PushDeleteList(XHeapObjectPtr(new Spawner));
    // The destructor calls PushDeleteList while CheckDelete is still running, so a non-recursive
    // lock held across destruction would hang here. The count covers the Spawner alone.
    EXPECT_EQ(mgr->CheckDelete(), 1);
    ASSERT_TRUE(Spawner::spawned);
    EXPECT_EQ(Tracked::alive, 1);
    Spawner::spawned.reset();
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(mgr->CheckDelete(), 1);
    EXPECT_EQ(Tracked::alive, 0);
}

// Holds another heap object; the held one goes once its holder is gone.
struct Holder : public Tracked {
    XHeapObjectPtr inner;
};

TEST_F(DeferredDeletion, ObjectsHeldOnlyByHeapObjectsGoInTurn) {
    XHeapObjectPtr inner = MakePushed();
    boost::shared_ptr<Holder> holder(new Holder);
    holder->inner = inner;
    mgr->PushDeleteList(holder);
    // Both outside references must go, or the passes below would destroy nothing. The inner object
    // was pushed first, so the first pass meets it while the holder still refers to it.
    inner.reset();
    holder.reset();
    EXPECT_EQ(mgr->CheckDelete(), 1);  // the holder; the inner one was walked before it
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(mgr->CheckDelete(), 1);
    EXPECT_EQ(Tracked::alive, 0);
}

// An owner done with an object lets the manager's reference go at once, whichever bucket
// holds it; the others stay.
TEST_F(DeferredDeletion, ForgetDropsOneObjectAtOnce) {
    std::vector<XHeapObjectPtr> held;
    for (size_t k = 0; k < 3 * HeapMgr::kBucketSize; ++k) held.push_back(MakePushed());
    // With 384 objects, the indices 0, 133 and 383 fall into the first, second and third bucket.
    for (size_t k : {size_t(0), HeapMgr::kBucketSize + 5, held.size() - 1}) {
        // The raw pointer stays valid after the reset because the manager still holds the object
        // until Forget.
        const XHeapObject* raw = held[k].get();
        held[k].reset();
        EXPECT_TRUE(mgr->Forget(raw)) << k;
    }
    EXPECT_EQ(Tracked::alive, static_cast<int>(held.size()) - 3);
    XHeapObjectPtr unknown(new Tracked);
    EXPECT_FALSE(mgr->Forget(unknown.get()));
    EXPECT_FALSE(mgr->Forget(nullptr));
    held.clear();
    unknown.reset();
    // One pass walks one bucket, so three buckets need three passes.
    for (int pass = 0; pass < 3; ++pass) mgr->CheckDelete();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(DeferredDeletion, ReleaseDropsEverythingAndLaterPassesAreHarmless) {
    XHeapObjectPtr kept = MakePushed();
    MakePushed();
    mgr->PushDeleteList(XHeapObjectPtr(new Spawner));
    mgr->Release();
    EXPECT_EQ(Tracked::alive, 2) << "only the outside-held object and the one the destructor made remain";
    // The object pushed during Release dies with this reset, which shows that the manager kept no
    // reference to it.
    Spawner::spawned.reset();
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(mgr->CheckDelete(), 0);
    EXPECT_EQ(mgr->CheckDelete(), 0);
    EXPECT_EQ(kept.use_count(), 1);
    kept.reset();
    EXPECT_EQ(Tracked::alive, 0);

    // Pushing after the release starts over.
    MakePushed();
    EXPECT_EQ(mgr->CheckDelete(), 1);
}

TEST_F(DeferredDeletion, PushesFromAnotherThreadReachThePass) {
    std::thread worker([] {
        for (int i = 0; i < 50; ++i) MakePushed();
    });
    worker.join();
    // The 50 objects fit into one bucket, so a single pass reaches them all; the join makes sure
    // the pushes are finished.
    EXPECT_EQ(mgr->CheckDelete(), 50);
}

TEST(HeapObject, IdsAreConsecutiveAndNeverReused) {
    XHeapObject a;
    XHeapObject b;
    EXPECT_GT(a.GetOID(), 0u);
    EXPECT_EQ(b.GetOID(), a.GetOID() + 1);
    // A copy draws a fresh id instead of taking over the one of its source.
    XHeapObject copy(a);
    EXPECT_EQ(copy.GetOID(), b.GetOID() + 1);
}

TEST(PoolAllocation, PoolObjectsAndBlocksComeFromTheHeap) {
    struct Arr : public PoolObject<5> {
        int v[4];
    };
    Arr* arr = new Arr[3];
    // Writes the last int of the last element, so the whole array has to be usable.
    arr[2].v[3] = 7;
    delete[] arr;
    void* block = XMalloc(64, 7);
    ASSERT_NE(block, nullptr);
    XFree(block, 7);
    EXPECT_TRUE(HeapMgr::GetInstance()->Create(0, false));
    EXPECT_EQ(HeapMgr::GetInstance()->GetMemoryInfo(), "");
}

}  // namespace
