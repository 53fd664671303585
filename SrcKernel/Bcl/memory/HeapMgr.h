#pragma once
// Allocation front for pooled classes, and deferred deletion of XHeapObject instances:
// objects handed over are destroyed on a later CheckDelete pass, once the manager holds
// the only reference, one bucket of at most 128 entries per pass.
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "XMalloc.h"
#include "memory/XHeapObject.h"

class HeapMgr : private boost::noncopyable {
public:
    static constexpr std::size_t kBucketSize = 128;

    static HeapMgr* GetInstance();

    // Always true; the arguments have no effect.
    bool Create(int, bool);

    // One heap serves every pool; the pool number is ignored.
    static void* Allocate(std::size_t size, int pool);
    static void Deallocate(void* p, int pool);

    // Hands one owning reference to deferred deletion.
    void PushDeleteList(XHeapObjectPtr p);

    // Drops the manager's reference to one object now (an owner that is done with it);
    // false when the manager holds none.
    bool Forget(const XHeapObject* p);

    // One deletion pass over the next bucket; answers the number of objects released.
    int CheckDelete();

    // Drops every reference the manager holds and leaves no bucket.
    void Release();

    std::string GetMemoryInfo();

private:
    HeapMgr();
    ~HeapMgr();

    typedef std::list<XHeapObjectPtr> Bucket;

    void __InsertToBucket(XHeapObjectPtr p);

    std::vector<Bucket> m_buckets;
    Bucket m_sideList;
    uint32_t m_deleteIndex;
    uint32_t m_lastUsedIndex;
    bool m_isDeleting;
    std::recursive_mutex m_mutex;
};
