#pragma once
// Mix-in whose class-level new and delete go through the heap manager with pool N.
#include <cstddef>
#include <new>

#include "memory/HeapMgr.h"

namespace pool_detail {
inline void* PoolNew(std::size_t size, int pool) {
    void* p = HeapMgr::Allocate(size, pool);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace pool_detail

template <int N>
class PoolObject {
public:
    static void* operator new(std::size_t size) { return pool_detail::PoolNew(size, N); }
    static void operator delete(void* p) { HeapMgr::Deallocate(p, N); }
};

// Pool 5 also serves arrays.
template <>
class PoolObject<5> {
public:
    static void* operator new(std::size_t size) { return pool_detail::PoolNew(size, 5); }
    static void operator delete(void* p) { HeapMgr::Deallocate(p, 5); }
    static void* operator new[](std::size_t size) { return pool_detail::PoolNew(size, 5); }
    static void operator delete[](void* p) { HeapMgr::Deallocate(p, 5); }
};
