/*
 * Packs four version parts into one 64-bit number, the first part highest, so that comparing two
 * versions is a single integer comparison. Init reads text leniently, IsReadable is the stricter
 * test to run on the text itself, and GetString writes all four parts back.
 */
#include "Version.h"

#include <cstdio>
#include <vector>

#include "StringUtil.h"

CVersion::CVersion(unsigned short a, unsigned short b, unsigned short c, unsigned short d)
    : m_value((uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | uint64_t(d)) {}

CVersion::CVersion(const char* text) { Init(text); }

CVersion::CVersion(const std::string& text) { Init(text.c_str()); }

bool CVersion::Init(const char* text) {
    m_value = 0;
    if (text == nullptr || *text == '\0') return false;
    const std::vector<std::string> pieces = StringUtil::split(text, ".");
    for (size_t i = 0; i < pieces.size() && i < 4; ++i) {
        // The cast wraps: 65537 becomes 1. It also keeps a negative piece from spilling into the
        // other parts.
        const uint64_t part = static_cast<uint16_t>(StringUtil::ToInt(pieces[i]));
        m_value |= part << (48 - 16 * i);
    }
    return true;
}

bool CVersion::IsReadable(const std::string& text) {
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.')
            return false;
    }
    return digit;
}

std::string CVersion::GetString() const {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%d.%d.%d.%d", int((m_value >> 48) & 0xFFFF), int((m_value >> 32) & 0xFFFF),
                  int((m_value >> 16) & 0xFFFF), int(m_value & 0xFFFF));
    return buf;
}
