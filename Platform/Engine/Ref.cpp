/*
 * Counts references by hand and defers releases per thread. An autoreleased object is queued in
 * the innermost open scope, or in the thread's default pool when none is open, and each queue
 * entry gives back one reference when drained. Scopes link to the one open before them, so they
 * must close in reverse order.
 */
#include "Ref.h"

#include <cassert>

namespace engine {

namespace {

struct DefaultPool {
    std::vector<Ref*> objects;
    ~DefaultPool() { Drain(); }
    void Drain() {
        // Swapping first lets a release that autoreleases something append to the emptied member,
        // not to the vector being walked.
        std::vector<Ref*> list;
        list.swap(objects);
        for (Ref* r : list) r->release();
    }
};

thread_local AutoreleaseScope* t_scope = nullptr;
thread_local DefaultPool t_default;

}  // namespace

Ref::~Ref() {}

void Ref::retain() {
    assert(m_refs > 0);
    ++m_refs;
}

void Ref::release() {
    assert(m_refs > 0);
    if (--m_refs == 0) delete this;
}

unsigned Ref::retainCount() const { return m_refs; }

// Friend access to the innermost scope's pool.
struct AutoreleaseAccess {
    static std::vector<Ref*>& Pool(AutoreleaseScope* s) { return s->m_pool; }
};

Ref* Ref::autorelease() {
    if (t_scope)
        AutoreleaseAccess::Pool(t_scope).push_back(this);
    else
        t_default.objects.push_back(this);
    return this;
}

AutoreleaseScope::AutoreleaseScope() : m_outer(t_scope) { t_scope = this; }

AutoreleaseScope::~AutoreleaseScope() {
    t_scope = m_outer;
    // Objects released here may autorelease others: those go to the outer pool.
    std::vector<Ref*> list;
    list.swap(m_pool);
    for (Ref* r : list) r->release();
}

void AutoreleaseScope::DrainDefault() { t_default.Drain(); }

size_t AutoreleaseScope::PendingCount() {
    return t_scope ? AutoreleaseAccess::Pool(t_scope).size() : t_default.objects.size();
}

}  // namespace engine
