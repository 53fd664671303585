// Any bytes as an answer's head, line by line as libcurl hands it over: the header request's
// parser and the body request's header callback never fail, and what they take holds:
// lengths and ranges within 64 bits, validators free of control characters, a content
// type in lower case without parameters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HttpDownloader.h"
#include "HttpHeadParse.h"

namespace {

// The reference reading of a byte count: 1 to 19 decimal digits within the 64-bit maximum.
bool ReferenceLength(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v > static_cast<unsigned long long>(INT64_MAX)) return false;
    out = static_cast<int64_t>(v);
    return true;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string head(reinterpret_cast<const char*>(data), size);
    HTTP_RES_INFO info;
    static HttpDownloader downloader(nullptr);
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find('\n', start);
        end = end == std::string::npos ? head.size() : end + 1;
        std::string line = head.substr(start, end - start);
        start = end;
        Check(httphead::HeaderParser(&line[0], 1, line.size(), &info) == line.size());
        Check(HttpDownloader::BodyHeaderCallback(&line[0], 1, line.size(), &downloader) == line.size());

        // Every line's value also as a length and as a Content-Range value.
        const size_t colon = line.find(':');
        const std::string value = httphead::ValueAfter(line, colon == std::string::npos ? 0 : colon + 1);
        int64_t got = -2, want = -2;
        const bool parsed = httphead::ParseLength(value, got);
        Check(parsed == ReferenceLength(value, want));
        Check(!parsed || got == want);
        int64_t first = -1, last = -1;
        if (httphead::ParseContentRange(value, first, last)) {
            Check(first >= 0 && first <= last && last < INT64_MAX);
            Check(last - first + 1 > 0);  // the length of the range never overflows
        }
    }
    Check(info.contentLength >= -1);
    for (const std::string* v : {&info.etag, &info.lastModified})
        for (unsigned char c : *v) Check(c >= 0x20 && c != 0x7F);
    Check(info.contentType.find(';') == std::string::npos);
    for (char c : info.contentType) Check(!(c >= 'A' && c <= 'Z'));
    Check(info.rangesAccepted == 0 || info.rangesAccepted == 1);
    return 0;
}
