#pragma once
// Bounded cursor over caller memory for fixed-layout little-endian records. An overrun
// sets the sticky fail state and changes nothing else; check good() once after a series.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

class basic_buffer {
public:
    enum bufstate { goodbit = 0, failbit = 2 };

    basic_buffer() : m_memory(nullptr), m_capacity(0), m_position(0), m_state(goodbit) {}
    basic_buffer(void* buffer, size_t capacity)
        : m_memory(static_cast<char*>(buffer)), m_capacity(capacity), m_position(0), m_state(goodbit) {
        assert(buffer != 0);
    }
    ~basic_buffer() {}

    bool good() const { return m_state == goodbit; }
    bool fail() const { return m_state == failbit; }
    void setstate(bufstate state) { m_state = state; }
    void clear() {
        m_position = 0;
        m_state = goodbit;
    }

    size_t size() const { return m_position; }
    char* buffer() const { return m_memory; }
    char* current() const { return m_memory + m_position; }
    size_t avail_size() const { return m_capacity - m_position; }

    // These four do not look at the state first.
    void seekto(size_t pos) {
        if (pos > m_capacity)
            m_state = failbit;
        else
            m_position = pos;
    }
    void skip(size_t n) {
        if (n > avail_size())
            m_state = failbit;
        else
            m_position += n;
    }
    void pop(void* destination, size_t n) {
        if (!destination || n == 0) return;
        if (n > avail_size()) {
            m_state = failbit;
            return;
        }
        std::memcpy(destination, current(), n);
        m_position += n;
    }
    template <class T>
    T* cast() {
        if (sizeof(T) > avail_size()) {
            m_state = failbit;
            return nullptr;
        }
        T* p = reinterpret_cast<T*>(current());
        m_position += sizeof(T);
        return p;
    }

    void push(const void* source, size_t n) {
        if (!source || n == 0 || fail()) return;
        if (n > avail_size()) {
            m_state = failbit;
            return;
        }
        std::memcpy(current(), source, n);
        m_position += n;
    }

    template <class T>
    basic_buffer& operator<<(const T& value) {
        CheckRecord<T>();
        push(&value, sizeof(T));
        return *this;
    }
    basic_buffer& operator<<(const std::string& text) {
        push(text.c_str(), text.size() + 1);
        return *this;
    }

    template <class T>
    basic_buffer& operator>>(T& value) {
        CheckRecord<T>();
        if (fail()) return *this;
        if (sizeof(T) > avail_size()) {
            m_state = failbit;
            return *this;
        }
        std::memcpy(static_cast<void*>(&value), current(), sizeof(T));
        m_position += sizeof(T);
        return *this;
    }
    basic_buffer& operator>>(std::string& text);

private:
    // Records are copied byte for byte; pointers never are.
    template <class T>
    static void CheckRecord() {
        static_assert(std::is_trivially_copyable<T>::value && !std::is_pointer<T>::value,
                      "records must be plain, pointer-free values");
    }

    char* m_memory;
    size_t m_capacity;
    size_t m_position;
    bufstate m_state;
};

// A cursor over N bytes of its own.
template <size_t N>
class FixOutBuffer : public basic_buffer {
public:
    FixOutBuffer() : basic_buffer() { static_cast<basic_buffer&>(*this) = basic_buffer(m_data, N); }
    FixOutBuffer(const FixOutBuffer&) = delete;
    FixOutBuffer& operator=(const FixOutBuffer&) = delete;

private:
    char m_data[N];
};

// A cursor over a zero-filled heap block of its own, N bytes at first.
class XDynamicBufferBase {
public:
    // Grows to at least `size` (at least twice the old capacity) without keeping the
    // contents, zero-filled; always rewinds the cursor.
    void ExpandBuffer(int32_t size);

    basic_buffer m_buffer;

protected:
    explicit XDynamicBufferBase(size_t capacity);
    ~XDynamicBufferBase();
    XDynamicBufferBase(const XDynamicBufferBase&) = delete;
    XDynamicBufferBase& operator=(const XDynamicBufferBase&) = delete;

private:
    char* m_block;
    size_t m_capacity;
};

template <size_t N>
class XDynamicBuffer : public XDynamicBufferBase {
public:
    XDynamicBuffer() : XDynamicBufferBase(N) {}
};
