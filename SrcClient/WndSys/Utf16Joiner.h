#pragma once
// Typed text arrives one UTF-16 unit at a time. A character outside the basic plane comes
// as a high and a low surrogate in two calls: the joiner holds the high half until the
// low one comes and answers the whole character as UTF-8. Lone halves are dropped, so
// what it answers is always valid UTF-8.
#include <cstdint>
#include <string>

class Utf16Joiner {
public:
    // The UTF-8 bytes of the character that this unit completes; empty while a high half
    // waits, for a dropped half, and for a value beyond U+10FFFF.
    std::string Feed(uint32_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_high = unit;  // an earlier high half without its low one is dropped
            return std::string();
        }
        uint32_t code = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (!m_high) return std::string();
            code = 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00);
        }
        m_high = 0;
        return Encode(code);
    }
    // Drops a waiting high half (another kind of input came between the halves).
    void Reset() { m_high = 0; }
    bool IsWaiting() const { return m_high != 0; }

    // UTF-8 of one code point; empty for a surrogate or a value beyond U+10FFFF.
    static std::string Encode(uint32_t code) {
        std::string out;
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return out;
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        return out;
    }

private:
    uint32_t m_high = 0;
};
