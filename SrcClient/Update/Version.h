#pragma once
// Versions a.b.c.d of four unsigned 16-bit parts, ordered as one 64-bit number.
#include <cstdint>
#include <string>

class CVersion {
public:
    CVersion() = default;
    CVersion(unsigned short a, unsigned short b, unsigned short c, unsigned short d);
    explicit CVersion(const char* text);
    explicit CVersion(const std::string& text);

    // Reads "a.b.c.d": pieces split at '.', empty ones dropped, each read as atoi does and
    // cut to 16 bits; missing parts are 0, pieces after the fourth ignored. False only for
    // a null or empty text (the version is then 0.0.0.0).
    bool Init(const char* text);
    // True for a text of digits and dots holding at least one digit, as a record keeps it.
    static bool IsReadable(const std::string& text);
    std::string GetString() const;
    uint64_t GetValue() const { return m_value; }

    bool operator<(const CVersion& o) const { return m_value < o.m_value; }
    bool operator==(const CVersion& o) const { return m_value == o.m_value; }
    bool operator!=(const CVersion& o) const { return m_value != o.m_value; }
    bool operator>=(const CVersion& o) const { return m_value >= o.m_value; }

private:
    uint64_t m_value = 0;
};

struct VersionRange {
    CVersion from;
    CVersion to;
};
