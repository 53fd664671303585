/*
 * Reads zero-terminated text through the cursor and manages a heap block whose cursor, m_buffer,
 * must be rebuilt whenever the block is replaced.
 */
#include "DataStream.h"

#include <algorithm>

basic_buffer& basic_buffer::operator>>(std::string& text) {
    if (fail()) return *this;
    const void* end = avail_size() ? std::memchr(current(), 0, avail_size()) : nullptr;
    if (!end) {
        m_state = failbit;
        return *this;
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - current());
    text.assign(current(), length);
    // The terminator is consumed but not stored: "ab" and its zero give length 2 and move the
    // position by 3.
    m_position += length + 1;
    return *this;
}

XDynamicBufferBase::XDynamicBufferBase(size_t capacity)
    : m_block(new char[capacity]()), m_capacity(capacity) {
    m_buffer = basic_buffer(m_block, m_capacity);
}

XDynamicBufferBase::~XDynamicBufferBase() {
    delete[] m_block;
    m_block = nullptr;
    m_capacity = 0;
    m_buffer = basic_buffer();
}

void XDynamicBufferBase::ExpandBuffer(int32_t size) {
    if (size > 0 && static_cast<size_t>(size) > m_capacity) {
        const size_t capacity = std::max(static_cast<size_t>(size), m_capacity * 2);
        // The old block goes first and the members are emptied, so if new throws, the destructor
        // deletes null and not a freed block.
        delete[] m_block;
        m_block = nullptr;
        m_capacity = 0;
        m_buffer = basic_buffer();
        m_block = new char[capacity]();
        m_capacity = capacity;
        m_buffer = basic_buffer(m_block, m_capacity);
    }
    m_buffer.clear();
}
