#pragma once
// A UTF-16 string: a growable array of 16-bit units that ends with one 0 unit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WString {
public:
    WString();
    explicit WString(const uint16_t* units);

    // Units without the final 0.
    size_t GetSize() const;
    // Unit i; 0 when the string is empty or i is out of range.
    uint16_t GetChar(size_t i) const;
    void AppendChar(uint32_t c);
    void SetStringData(const uint16_t* units);
    // The units, 0-terminated.
    const uint16_t* GetData() const { return m_units.data(); }

    // UTF-16 to UTF-8; stops at the first unit that has no UTF-8 form (a lone surrogate).
    std::string ToUtf8String() const;
    // UTF-8 to UTF-16 up to, not including, the first invalid sequence.
    void FromUtf8String(const std::string& text);
    void FromUtf8String(const char* text, size_t length);

    bool operator==(const WString& o) const { return m_units == o.m_units; }
    bool operator!=(const WString& o) const { return m_units != o.m_units; }

private:
    std::vector<uint16_t> m_units;
};
