#pragma once
// Reference counting of engine objects and the per-thread autorelease scope.
#include <cstddef>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Hands one reference to the innermost autorelease scope of this thread.
    Ref* autorelease();
    unsigned retainCount() const;

private:
    unsigned m_refs = 1;  // the creator's reference
};

// Objects autoreleased on a thread while a scope is open are released when it closes.
// Without an open scope they go to the thread's default pool (drained each frame on
// the main thread, and when the thread ends).
class AutoreleaseScope {
public:
    AutoreleaseScope();
    ~AutoreleaseScope();
    AutoreleaseScope(const AutoreleaseScope&) = delete;
    AutoreleaseScope& operator=(const AutoreleaseScope&) = delete;

    // Releases everything in this thread's default pool.
    static void DrainDefault();
    // Number of objects waiting in this thread's innermost pool.
    static size_t PendingCount();

private:
    friend struct AutoreleaseAccess;
    std::vector<Ref*> m_pool;
    AutoreleaseScope* m_outer;
};

}  // namespace engine
