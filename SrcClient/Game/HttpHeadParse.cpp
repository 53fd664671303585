#include "HttpHeadParse.h"

#include <cstring>

#include "ITrace.h"
#include "StringUtil.h"

namespace httphead {

namespace {

// A validator goes back to the server in an If-Range line: one with a control character
// (a line break among them) could add lines of its own to that request, so it counts as none.
std::string Validator(const std::string& value, const char* name) {
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7F) {
            if (g_pTrace) g_pTrace->TraceLn("%s with a control character ignored: the file is not resumed", name);
            return std::string();
        }
    }
    return value;
}

}  // namespace

// Case-insensitive prefix test; the prefix is given in lower case.
bool StartsWithIC(const std::string& s, const char* lowerPrefix) { return StringUtil::startsWith(s, lowerPrefix); }

std::string ToLower(std::string s) {
    StringUtil::toLowerCase(s);
    return s;
}

// The value after the prefix: leading white space skipped, the line end dropped.
std::string ValueAfter(const std::string& line, size_t prefixLength) {
    size_t b = prefixLength;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    size_t e = line.size();
    while (e > b && (line[e - 1] == '\r' || line[e - 1] == '\n')) --e;
    return line.substr(b, e - b);
}

// A decimal count of bytes that fits a signed 64-bit number.
bool ParseLength(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(value);
    return true;
}

// "bytes first-last/total" (the total may be '*'): the first and last byte.
bool ParseContentRange(const std::string& value, int64_t& first, int64_t& last) {
    if (!StartsWithIC(value, "bytes")) return false;
    const size_t dash = value.find('-');
    const size_t slash = value.find('/');
    if (dash == std::string::npos || slash == std::string::npos || slash < dash) return false;
    size_t b = 5;
    while (b < dash && value[b] == ' ') ++b;
    return ParseLength(value.substr(b, dash - b), first) && ParseLength(value.substr(dash + 1, slash - dash - 1), last) &&
           last >= first && last < INT64_MAX;
}

void ParseHeaderLine(const std::string& line, HTTP_RES_INFO& info) {
    static const char* kAttachment = "content-disposition: attachment; filename=";
    static const char* kInline = "content-disposition: inline; filename=";
    if (StartsWithIC(line, "etag:")) {
        info.etag = Validator(ValueAfter(line, 5), "ETag");
        if (info.etag == "\"\"") info.etag.clear();
    } else if (StartsWithIC(line, "last-modified:")) {
        info.lastModified = Validator(ValueAfter(line, 14), "Last-Modified");
    } else if (StartsWithIC(line, "content-length:")) {
        // A length that is not a plain number within 64 bits is marked -1 and refused.
        int64_t length = 0;
        info.contentLength = ParseLength(ValueAfter(line, 15), length) ? length : -1;
    } else if (StartsWithIC(line, "accept-ranges:")) {
        info.rangesAccepted = StartsWithIC(ValueAfter(line, 14), "bytes") ? 1 : 0;
    } else if (StartsWithIC(line, "content-range:")) {
        info.rangesAccepted = StartsWithIC(ValueAfter(line, 14), "bytes") ? 1 : 0;
    } else if (StartsWithIC(line, kAttachment) || StartsWithIC(line, kInline)) {
        std::string name = ValueAfter(line, std::strlen(StartsWithIC(line, kInline) ? kInline : kAttachment));
        if (!name.empty() && name.front() == '"') name.erase(0, 1);
        if (!name.empty() && name.back() == '"') name.pop_back();
        info.fileName = name;
    } else if (StartsWithIC(line, "content-type:")) {
        std::string type = ValueAfter(line, 13);
        const size_t semi = type.find(';');
        if (semi != std::string::npos) type.erase(semi);
        while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
        info.contentType = ToLower(type);
    }
}

size_t HeaderParser(char* data, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    auto* info = static_cast<HTTP_RES_INFO*>(user);
    const std::string chunk(data, n);
    size_t start = 0;
    while (start < chunk.size()) {
        size_t end = chunk.find('\n', start);
        end = end == std::string::npos ? chunk.size() : end + 1;
        ParseHeaderLine(chunk.substr(start, end - start), *info);
        start = end;
    }
    return n;
}

}  // namespace httphead
