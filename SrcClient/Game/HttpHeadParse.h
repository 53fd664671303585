#pragma once
// What the downloader reads from an answer's head: header lines into HTTP_RES_INFO, byte
// counts and Content-Range values. Every value comes from the server: lengths are checked
// against 64 bits, validators with control characters are refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "HttpDownloader.h"

namespace httphead {

// Case-insensitive prefix test; the prefix is given in lower case.
bool StartsWithIC(const std::string& s, const char* lowerPrefix);
std::string ToLower(std::string s);
// The value after the prefix: leading white space skipped, the line end dropped.
std::string ValueAfter(const std::string& line, size_t prefixLength);
// A decimal count of bytes that fits a signed 64-bit number.
bool ParseLength(const std::string& text, int64_t& out);
// "bytes first-last/total" (the total may be '*'): the first and last byte, first <= last
// and last below the 64-bit maximum.
bool ParseContentRange(const std::string& value, int64_t& first, int64_t& last);
// One header line (a later line overwrites an earlier value).
void ParseHeaderLine(const std::string& line, HTTP_RES_INFO& info);
// libcurl's write function of the header request: the lines of the chunk into the
// HTTP_RES_INFO that user points to; accepts all.
size_t HeaderParser(char* data, size_t size, size_t count, void* user);

}  // namespace httphead
