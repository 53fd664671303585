/*
 * Holds bytes in an inline array until they outgrow it, then in a malloc block that the buffer
 * owns. Any call that grows the buffer can move the data, so a pointer from GetBuffer has to be
 * fetched again afterwards.
 */
#pragma once
#if __has_include("XNetBuffer.h")
#include "XNetBuffer.h"
#else
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// Minimal growable byte buffer: 16 inline bytes, then one heap block.
template <int Pool>
class XNetBuffer {
public:
    XNetBuffer() = default;
    XNetBuffer(const XNetBuffer&) = delete;
    XNetBuffer& operator=(const XNetBuffer&) = delete;
    ~XNetBuffer() { std::free(m_heap); }

    char* GetBuffer() { return m_heap ? m_heap : m_inline; }
    int32_t GetDataSize() const { return m_len; }

    void ExpandBuffer(int32_t need) {
        if (m_cap >= need) return;
        // The first heap block is exact and later ones double the need: from 16 inline bytes, a
        // need of 20 gives 20, and a need of 25 then gives 50. Doubling in 64 bits lets the cap at
        // INT32_MAX work without overflow.
        int64_t cap = m_heap ? int64_t(need) * 2 : need;
        if (cap > INT32_MAX) cap = INT32_MAX;
        char* block = static_cast<char*>(std::malloc(static_cast<size_t>(cap)));
        if (!block) throw std::bad_alloc();
        std::memcpy(block, GetBuffer(), static_cast<size_t>(m_len));
        std::free(m_heap);
        m_heap = block;
        m_cap = static_cast<int32_t>(cap);
    }
    void AppendData(const void* data, int32_t length) {
        ExpandBuffer(m_len + length);
        std::memcpy(GetBuffer() + m_len, data, static_cast<size_t>(length));
        m_len += length;
    }
    void Resize(int32_t size) {
        // With the length at zero, growing copies nothing, so the old content is not kept for the
        // caller, who must fill the buffer.
        m_len = 0;
        ExpandBuffer(size);
        m_len = size;
    }
    void SetData(const char* data, int32_t length) {
        m_len = 0;
        ExpandBuffer(length);
        std::memcpy(GetBuffer(), data, static_cast<size_t>(length));
        m_len = length;
    }

private:
    int32_t m_len = 0;
    int32_t m_cap = 16;
    char* m_heap = nullptr;
    char m_inline[16] = {};
};
#endif
