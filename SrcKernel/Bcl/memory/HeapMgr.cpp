/*
 * Serves pooled allocation straight from malloc and free, and keeps handed-over shared objects
 * until the manager is their last owner. PushDeleteList files a reference in a bucket, and
 * successive CheckDelete calls go round the buckets. Destructors run there under the lock and may
 * push more objects: the recursive mutex lets the same thread in, and m_isDeleting sends the
 * pushes to m_sideList, so the bucket being walked does not change.
 */
#include "memory/HeapMgr.h"

#include <cassert>
#include <cstdlib>
#include <utility>

std::atomic<uint32_t> XHeapObject::s_oid{0};

HeapMgr* HeapMgr::GetInstance() {
    static HeapMgr s_instance;
    return &s_instance;
}

HeapMgr::HeapMgr() : m_deleteIndex(0), m_lastUsedIndex(0), m_isDeleting(false) {
    m_buckets.reserve(kBucketSize);
    m_buckets.emplace_back();
}

HeapMgr::~HeapMgr() { Release(); }

bool HeapMgr::Create(int, bool) { return true; }

void* HeapMgr::Allocate(std::size_t size, int) { return std::malloc(size); }

void HeapMgr::Deallocate(void* p, int) { std::free(p); }

// Looks for room from the last used bucket onwards, wrapping round, and adds a bucket when all are
// full. After Release there are no buckets: the loop, and with it the modulo by zero, is skipped
// and a first bucket is made.
void HeapMgr::__InsertToBucket(XHeapObjectPtr p) {
    assert(!m_isDeleting);
    const std::size_t n = m_buckets.size();
    std::size_t index = m_lastUsedIndex;
    for (std::size_t i = 0; i < n; ++i) {
        index %= n;
        if (m_buckets[index].size() < kBucketSize) {
            m_buckets[index].push_back(std::move(p));
            m_lastUsedIndex = static_cast<uint32_t>(index);
            return;
        }
        ++index;
    }
    m_buckets.emplace_back();
    m_lastUsedIndex = static_cast<uint32_t>(m_buckets.size() - 1);
    m_buckets.back().push_back(std::move(p));
}

void HeapMgr::PushDeleteList(XHeapObjectPtr p) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_isDeleting)
        m_sideList.push_back(std::move(p));
    else
        __InsertToBucket(std::move(p));
}

// The pointer is only compared, not dereferenced. During a deletion pass the answer is false, so
// the list being walked is left alone.
bool HeapMgr::Forget(const XHeapObject* p) {
    XHeapObjectPtr last;  // destroyed after the lock is let go
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (p == nullptr || m_isDeleting) return false;
        const auto take = [&](Bucket& bucket) {
            for (Bucket::iterator it = bucket.begin(); it != bucket.end(); ++it)
                if (it->get() == p) {
                    last = std::move(*it);
                    bucket.erase(it);
                    return true;
                }
            return false;
        };
        // The newest pushes sit in the last used bucket; walk back from there.
        const std::size_t n = m_buckets.size();
        bool found = false;
        // Adding n keeps the unsigned index from going below zero: with last used 1 and three
        // buckets the order is 1, 0, 2.
        for (std::size_t i = 0; i < n && !found; ++i) found = take(m_buckets[(m_lastUsedIndex + n - i) % n]);
        if (!found) found = take(m_sideList);
        if (!found) return false;
    }
    // Destroys the object only if no other owner is left.
    last.reset();
    return true;
}

int HeapMgr::CheckDelete() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Nothing to walk once Release has dropped the buckets.
    if (m_buckets.empty() || m_isDeleting) return 0;

    int count = 0;
    // Set before the walk; a destructor that calls CheckDelete again gets 0 instead of a nested
    // pass.
    m_isDeleting = true;
    Bucket& bucket = m_buckets[m_deleteIndex % m_buckets.size()];
    for (Bucket::iterator it = bucket.begin(); it != bucket.end();) {
        // A count of 1 means that only this list still owns the object.
        if (it->use_count() == 1) {
            // Unlink first, then destroy: a destructor may push new objects.
            XHeapObjectPtr last = std::move(*it);
            it = bucket.erase(it);
            last.reset();
            ++count;
        } else {
            ++it;
        }
    }
    m_isDeleting = false;

    Bucket pending;
    // Moved over only after the flag is cleared, as __InsertToBucket asserts. These objects wait
    // for a later pass.
    pending.swap(m_sideList);
    for (XHeapObjectPtr& p : pending) __InsertToBucket(std::move(p));

    // One bucket per call: with three buckets, each is visited on every third call.
    m_deleteIndex = static_cast<uint32_t>((m_deleteIndex + 1) % m_buckets.size());
    return count;
}

void HeapMgr::Release() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const bool wasDeleting = m_isDeleting;
    // Pushes made by the destructors below collect in the side list, which is drained too.
    m_isDeleting = true;
    {
        std::vector<Bucket> buckets;
        // The swap leaves m_buckets empty before the destructors run at the end of this block.
        buckets.swap(m_buckets);
    }
    // Destroying one batch may push another, so this repeats until a round adds nothing.
    while (!m_sideList.empty()) {
        Bucket pending;
        pending.swap(m_sideList);
    }
    m_deleteIndex = 0;
    m_lastUsedIndex = 0;
    m_isDeleting = wasDeleting;
}

std::string HeapMgr::GetMemoryInfo() { return std::string(); }

void* XMalloc(long size, long pool) {
    return HeapMgr::Allocate(static_cast<std::size_t>(size), static_cast<int>(pool));
}

void XFree(void* p, long pool) { HeapMgr::Deallocate(p, static_cast<int>(pool)); }
