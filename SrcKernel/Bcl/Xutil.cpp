/*
 * Small stateless helpers for comparing and copying C strings, writing integers and byte amounts
 * as text, sleeping and printing thread ids. The size and speed formatters share FormatAmount, and
 * the unbounded compare is the bounded one with the largest possible limit.
 */
#include "Xutil.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

// Changes only A to Z, whatever the locale; bytes above 127 pass through as they are.
int LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

std::string FormatAmount(uint64_t n, const char* unitSuffix) {
    const uint64_t kGiB = 1073741824u, kMiB = 1048576u, kKiB = 1024u;
    char buf[64];
    // Picks the largest unit that gives at least 1; bytes print without decimals. 1023 gives 1023B
    // and 1536 gives 1.50KB.
    if (n >= kGiB)
        std::snprintf(buf, sizeof(buf), "%.2lfGB%s", static_cast<double>(n) / kGiB, unitSuffix);
    else if (n >= kMiB)
        std::snprintf(buf, sizeof(buf), "%.2lfMB%s", static_cast<double>(n) / kMiB, unitSuffix);
    else if (n < kKiB)
        std::snprintf(buf, sizeof(buf), "%lluB%s", static_cast<unsigned long long>(n), unitSuffix);
    else
        std::snprintf(buf, sizeof(buf), "%.2lfKB%s", static_cast<double>(n) / kKiB, unitSuffix);
    return buf;
}

}  // namespace

int Xstrnicmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int ca = LowerAscii(static_cast<unsigned char>(a[i]));
        const int cb = LowerAscii(static_cast<unsigned char>(b[i]));
        // Equal characters that are both NUL end the compare with 0, so neither string is read
        // past its end.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

int Xstricmp(const char* a, const char* b) { return Xstrnicmp(a, b, static_cast<size_t>(-1)); }

char* Xstrcpy_s(char* dest, size_t size, const char* src) { return std::strncpy(dest, src, size); }

char* Xstrcpyn(char* dest, const char* src, size_t n) {
    if (n == 0)
        return dest;
    std::strncpy(dest, src, n);
    // strncpy leaves no terminator when src fills the buffer. "abcdef" with n = 4 ends up as
    // "abc".
    dest[n - 1] = 0;
    return dest;
}

// Writes the digits last to first, then the sign, and reverses the lot. The caller's buffer must
// hold up to 34 bytes: 32 binary digits, a sign and the NUL.
char* Xitoa(int32_t value, char* dest, int base) {
    static const char kDigits[] = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36) {
        dest[0] = 0;
        return dest;
    }
    // Index 35 is '0': the signed remainder picks the digit, so no negation is needed.
    char* p = dest;
    int32_t v = value;
    // The body runs once even for 0, which gives "0".
    do {
        // For -255 in base 16, q is -15 and the remainder -15, so index 20 gives 'f'; the next
        // round gives 'f' again, and the result is "-ff".
        const int32_t q = v / base;
        *p++ = kDigits[35 + (v - q * base)];
        v = q;
    } while (v);
    if (value < 0)
        *p++ = '-';
    *p = 0;
    for (char *lo = dest, *hi = p - 1; lo < hi; ++lo, --hi) {
        const char t = *lo;
        *lo = *hi;
        *hi = t;
    }
    return dest;
}

void XSleep(long milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string XGetThreadID(const boost::thread::id& id) {
    std::ostringstream out;
    out << id;
    return out.str();
}

std::string XGetCurrentThreadID() { return XGetThreadID(boost::this_thread::get_id()); }

long GetProcessUsedMemory() { return 0; }

std::string Format_Size(uint64_t bytes) { return FormatAmount(bytes, ""); }

std::string Format_Speed(uint64_t bytesPerSecond) { return FormatAmount(bytesPerSecond, "/s"); }
