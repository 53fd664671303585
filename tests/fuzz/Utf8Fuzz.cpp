// Any bytes: the UTF-8 helpers agree on the longest valid prefix and never fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "StringUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string prefix = StringUtil::Utf8StringTrunc(text, text.size());
    if (text.compare(0, prefix.size(), prefix) != 0 || !StringUtil::IsValidUtf8String(prefix.data(), prefix.size()))
        std::abort();
    if (StringUtil::IsValidUtf8String(text.data(), text.size()) != (prefix.size() == text.size()))
        std::abort();

    // UTF-16 and back keeps the valid prefix (a final NUL doubles as the terminator).
    std::string back = StringUtil::Utf16ToUtf8(StringUtil::Utf8ToUtf16(text));
    std::string expected = prefix;
    if (!expected.empty() && expected.back() == '\0')
        expected.pop_back();
    if (back != expected)
        std::abort();

    size_t stepped = 0;
    for (const char *p = text.data(), *end = p + text.size(); size_t n = StringUtil::Utf8StringGetNextCharLength(p, end);)
        stepped += n;
    if (stepped != prefix.size())
        std::abort();
    for (size_t pos = 0; pos <= text.size() && pos < 64; ++pos)
        (void)StringUtil::Utf8StringPreviousCharByteCount(text, pos);

    // Huge widths allocate what they ask for by design; keep them small here.
    size_t run = 0, longest = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        longest = run > longest ? run : longest;
    }
    if (longest <= 5)
        (void)StringUtil::FormatString(text.c_str(), 1, "x");
    return 0;
}
