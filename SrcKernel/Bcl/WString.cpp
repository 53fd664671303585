/*
 * Stores UTF-16 units in a vector whose last element is a 0 unit, and converts them to and from
 * UTF-8. Every method that changes the units puts the final 0 back, because GetData and GetSize
 * rely on it.
 */
#include "WString.h"

#include <utf8cpp/utf8.h>

WString::WString() : m_units(1, 0) {}

WString::WString(const uint16_t* units) : m_units(1, 0) { SetStringData(units); }

size_t WString::GetSize() const { return m_units.empty() ? 0 : m_units.size() - 1; }

uint16_t WString::GetChar(size_t i) const { return i < GetSize() ? m_units[i] : 0; }

void WString::AppendChar(uint32_t c) {
    if (m_units.empty())
        m_units.push_back(0);
    // The old final 0 becomes the new unit, and a fresh 0 follows it.
    m_units.back() = static_cast<uint16_t>(c);
    m_units.push_back(0);
}

void WString::SetStringData(const uint16_t* units) {
    m_units.clear();
    if (units) {
        while (*units)
            m_units.push_back(*units++);
    }
    m_units.push_back(0);
}

std::string WString::ToUtf8String() const {
    std::string out;
    const size_t n = GetSize();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = m_units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A missing trail reads as 0, which fails the range check and ends the conversion.
            const uint32_t trail = i + 1 < n ? m_units[i + 1] : 0;
            if (trail < 0xDC00 || trail > 0xDFFF)
                break;
            // For example, 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (trail - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            break;
        }
        utf8::unchecked::append(cp, std::back_inserter(out));
    }
    return out;
}

void WString::FromUtf8String(const std::string& text) { FromUtf8String(text.data(), text.size()); }

void WString::FromUtf8String(const char* text, size_t length) {
    m_units.clear();
    if (text && length) {
        // The unchecked conversion below needs well-formed input, so it gets only the valid
        // prefix.
        const char* end = utf8::find_invalid(text, text + length);
        utf8::unchecked::utf8to16(text, end, std::back_inserter(m_units));
    }
    // A text that ends in a 0 byte already supplies the terminator.
    if (m_units.empty() || m_units.back() != 0)
        m_units.push_back(0);
}
