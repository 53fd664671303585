#pragma once
// Small free helpers shared by every layer (built in brisk_bcl, Xutil.cpp).
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/thread/thread.hpp>

// Case-insensitive comparison of ASCII letters; below, equal to or above 0.
int Xstricmp(const char* a, const char* b);
int Xstrnicmp(const char* a, const char* b, size_t n);
// Copies at most size bytes; an over-long source leaves the destination unterminated.
char* Xstrcpy_s(char* dest, size_t size, const char* src);
// Copies at most n bytes and always terminates at byte n - 1.
char* Xstrcpyn(char* dest, const char* src, size_t n);
// Value in base 2..36, lower-case digits, '-' for negatives; any other base gives "".
char* Xitoa(int32_t value, char* dest, int base);

// A negative count returns at once.
void XSleep(long milliseconds);
// Texts that identify a thread in trace lines.
std::string XGetThreadID(const boost::thread::id& id);
std::string XGetCurrentThreadID();
// Not measured on this platform: always 0.
long GetProcessUsedMemory();

// "1023B", "1.50KB", "1.00MB", "2.00GB"; the speed forms end in "/s". 64-bit counts, so
// sizes past 4 GiB do not wrap.
std::string Format_Size(uint64_t bytes);
std::string Format_Speed(uint64_t bytesPerSecond);
