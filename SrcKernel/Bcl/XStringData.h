#pragma once
// A non-owning view of text: a pointer and a length counted on first use.
#include <cstdint>
#include <cstring>
#include <string>

class XStringData {
public:
    XStringData(const char* p) : m_data(p ? p : ""), m_size(-1) {}
    XStringData(const std::string& s) : m_data(s.c_str()), m_size(static_cast<int32_t>(s.size())) {}
    XStringData(const char* p, int32_t n) : m_data(p ? p : ""), m_size(p ? n : 0) {}

    const char* data() const { return m_data; }
    int32_t size() const {
        if (m_size < 0) m_size = static_cast<int32_t>(std::strlen(m_data));
        return m_size;
    }

private:
    const char* m_data;
    mutable int32_t m_size;  // -1: not counted yet
};
