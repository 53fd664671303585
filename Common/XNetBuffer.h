#pragma once
// Growable byte buffer: 16 inline bytes, then one block from the pool allocator.
// Lengths are signed 32-bit, so a buffer holds at most 2^31 - 1 bytes; a larger or
// negative request throws std::length_error, a failed allocation std::bad_alloc, and
// the buffer is left as it was.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#include <boost/shared_ptr.hpp>

#include "XMalloc.h"

template <int pool>
class XNetBuffer {
public:
    static constexpr int32_t kInlineSize = 16;
    static constexpr int32_t kMaxSize = INT32_MAX;

    XNetBuffer() : m_datalen(0), m_capacity(kInlineSize), m_heap(nullptr) {}
    XNetBuffer(const XNetBuffer&) = delete;
    XNetBuffer& operator=(const XNetBuffer&) = delete;

    ~XNetBuffer() {
        if (m_heap) XFree(m_heap, pool);
        m_heap = nullptr;
        m_datalen = 0;
        m_capacity = kInlineSize;
    }

    char* GetBuffer() { return m_heap ? m_heap : m_inline; }
    const char* GetBuffer() const { return m_heap ? m_heap : m_inline; }
    int32_t GetDataSize() const { return m_datalen; }
    int32_t GetCapacity() const { return m_capacity; }

    // Makes the capacity at least needSize, keeping the data. The first growth takes
    // exactly needSize; later ones twice needSize (capped at the size limit).
    void ExpandBuffer(int64_t needSize) {
        CheckSize(needSize);
        if (m_capacity >= needSize) return;
        assert(m_datalen <= needSize && "m_datalen<=needSize");
        int64_t capacity = m_heap ? needSize * 2 : needSize;
        if (capacity > kMaxSize) capacity = kMaxSize;
        char* block = static_cast<char*>(XMalloc(static_cast<long>(capacity), pool));
        if (!block) throw std::bad_alloc();
        if (m_datalen > 0) std::memcpy(block, GetBuffer(), static_cast<size_t>(m_datalen));
        if (m_heap) XFree(m_heap, pool);
        m_heap = block;
        m_capacity = static_cast<int32_t>(capacity);
    }

    void AppendData(const void* data, int64_t length) {
        CheckSize(length);
        if (length == 0) return;
        const int64_t total = int64_t(m_datalen) + length;
        ExpandBuffer(total);
        std::memcpy(GetBuffer() + m_datalen, data, static_cast<size_t>(length));
        m_datalen = static_cast<int32_t>(total);
    }

    // Appends the value's 4 bytes in memory order (little-endian).
    template <class T>
    void AppendData(T value) {
        static_assert(std::is_integral<T>::value && sizeof(T) == 4,
                      "append 32-bit integers only (int32_t, uint32_t)");
        AppendData(&value, int64_t(sizeof(T)));
    }

    // Sizes the data to `size` bytes; the content is unspecified when the storage grew.
    void Resize(int64_t size) {
        CheckSize(size);
        m_datalen = 0;
        ExpandBuffer(size);
        m_datalen = static_cast<int32_t>(size);
    }

    void SetData(const char* data, int64_t length) {
        CheckSize(length);
        m_datalen = 0;
        ExpandBuffer(length);
        if (length > 0) std::memcpy(GetBuffer(), data, static_cast<size_t>(length));
        m_datalen = static_cast<int32_t>(length);
    }

private:
    static void CheckSize(int64_t n) {
        if (n < 0 || n > kMaxSize) throw std::length_error("XNetBuffer: size out of range");
    }

    int32_t m_datalen;
    int32_t m_capacity;
    char* m_heap;
    char m_inline[kInlineSize];
};

typedef boost::shared_ptr<XNetBuffer<7>> XBufferPtr;
