/*
 * Text helpers for ASCII case, splitting, paths, numbers and UTF-8, plus the checks a format
 * string passes before boost::format parses it. Case folding changes ASCII letters only, so
 * multi-byte UTF-8 goes through it intact. The forward UTF-8 walkers rest on
 * Utf8StringGetNextCharLength, which stops at the first invalid sequence. PrepareFormat resolves a
 * format, through the installed language lookup when it starts with a back-quote, and then has
 * BreaksBoostFormat screen it.
 */
#include "StringUtil.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <boost/lexical_cast.hpp>
#include <utf8cpp/utf8.h>

#include "ITrace.h"

// Built before any other static object of the library, so it can be compared against early.
const std::string StringUtil::BLANK __attribute__((init_priority(101)));

namespace {

const char kSeparators[] = "/\\";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

// Both buffers must hold at least n bytes; callers compare or clamp the sizes first.
bool EqualBytesIC(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Atomic because the lookup can be installed or removed while other threads format. Its null start
// value is a constant initialisation, so a static object's constructor may set it at any point
// during startup.
std::atomic<StringUtil::LanguageTextLookup> g_languageTextLookup{nullptr};

// Formats that boost::format mishandles instead of raising its error:
// - its quick scan reads the fill of a "%T" directive as the start of the next '%' mark, so a
//   '%' fill makes the parser write past its directive table;
// - a number inside a directive beyond the int range overflows while it is read, and a
//   width or precision past kMaxDirectiveNumber overflows the stack (the standard library
//   pads a number in a buffer on the stack);
// - the flags '0', '-' and '_' together fail one of its internal checks, and so do flags left
//   behind by a "%n" directive (which it ignores) for the directive after it.
const int64_t kMaxDirectiveNumber = 4096;

// Visits one '%' mark at a time. From the mark, j finds the first character that cannot belong to
// a directive's options, which is normally the conversion letter, and the checks then look at the
// span between the two. True means the format must not reach boost::format.
bool BreaksBoostFormat(const std::string& format) {
    static const char kDirectiveChars[] = "|0123456789$'-=_ +#*.hljzLwI";
    size_t i = 0;
    while ((i = format.find('%', i)) != std::string::npos) {
        if (i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
            continue;
        }
        const size_t j = format.find_first_not_of(kDirectiveChars, i + 1);
        const size_t end = j == std::string::npos ? format.size() : j;
        // The flags follow an optional '|' and an optional "N$".
        std::string directive = format.substr(i + 1, end - i - 1);
        // The prefix has to go first, or its digits would end the flag scan early: "|1$05" becomes
        // "1$05", then "05", and the flags read are "0".
        if (!directive.empty() && directive[0] == '|')
            directive.erase(0, 1);
        const size_t dollar = directive.find_first_not_of("0123456789");
        if (dollar != std::string::npos && dollar > 0 && directive[dollar] == '$')
            directive.erase(0, dollar + 1);
        const std::string flags = directive.substr(0, directive.find_first_not_of("'-=_ +#0"));
        if (flags.find('0') != std::string::npos && flags.find('-') != std::string::npos &&
            flags.find('_') != std::string::npos)
            return true;
        int64_t number = 0;
        // Runs over the argument number, width and precision alike, restarting at each non-digit
        // so that they are judged separately. "%4096d" passes and "%4097d" is refused. Returning
        // as soon as the limit is passed also keeps number itself from overflowing.
        for (size_t k = i + 1; k < end; ++k) {
            if (format[k] >= '0' && format[k] <= '9') {
                number = number * 10 + (format[k] - '0');
                if (number > kMaxDirectiveNumber)
                    return true;
            } else {
                number = 0;
            }
        }
        // '%' is not an option character, so when the span runs to the end of the text no further
        // mark can follow.
        if (j == std::string::npos)
            return false;
        if (format[j] == 'n' || (format[j] == 'T' && j + 1 < format.size() && format[j + 1] == '%'))
            return true;
        const bool argumentMark = format[j] == '%' && j > i + 1 &&
                                  format.find_first_not_of("0123456789", i + 1) == j;  // "%N%"
        // The closing '%' of "%5%" must be stepped over, or it would be taken for the start of a
        // new directive. In "%-%d" the second '%' does start one, so the scan resumes on it.
        i = argumentMark ? j + 1 : j;
    }
    return false;
}

}  // namespace

// Each side is trimmed only when asked for. A string of blanks alone ends up empty from either
// side.
void StringUtil::trim(std::string& str, bool left, bool right) {
    // The whitespace of trimming; form feed and vertical tab are not in it.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (right) {
        size_t end = str.size();
        while (end && blank(str[end - 1])) --end;
        str.erase(end);
    }
    if (left) {
        size_t begin = 0;
        while (begin < str.size() && blank(str[begin])) ++begin;
        str.erase(0, begin);
    }
}

void StringUtil::toLowerCase(std::string& str) {
    for (char& c : str)
        c = LowerAscii(c);
}

void StringUtil::toUpperCase(std::string& str) {
    for (char& c : str)
        c = UpperAscii(c);
}

std::string StringUtil::toUpperCase(const std::string& str) {
    std::string copy(str);
    toUpperCase(copy);
    return copy;
}

// With lowerCase set, only the text is lowered, so the pattern must already be in lower case:
// "ABC" starts with "ab" but not with "AB". An empty pattern never matches. endsWith follows the
// same rules.
bool StringUtil::startsWith(const std::string& str, const std::string& pattern, bool lowerCase) {
    if (pattern.empty() || pattern.size() > str.size())
        return false;
    std::string head = str.substr(0, pattern.size());
    if (lowerCase)
        toLowerCase(head);
    return head == pattern;
}

bool StringUtil::endsWith(const std::string& str, const std::string& pattern, bool lowerCase) {
    if (pattern.empty() || pattern.size() > str.size())
        return false;
    std::string tail = str.substr(str.size() - pattern.size());
    if (lowerCase)
        toLowerCase(tail);
    return tail == pattern;
}

// Ignores ASCII case on both sides and, unlike startsWith, accepts an empty pattern. The index is
// tested first so that the subtraction cannot wrap below zero.
bool StringUtil::StartsWith(const std::string& str, size_t index, const std::string& pattern) {
    if (index > str.size() || str.size() - index < pattern.size())
        return false;
    return EqualBytesIC(str.data() + index, pattern.data(), pattern.size());
}

bool StringUtil::EqualIC(const std::string& a, const std::string& b) {
    return a.size() == b.size() && EqualBytesIC(a.data(), b.data(), a.size());
}

// Compares only the length of the shorter string, so "abc" equals "ABCDEF". An empty string equals
// nothing, not even another empty one.
bool StringUtil::EqualStringByMinLength(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    return n != 0 && EqualBytesIC(a.data(), b.data(), n);
}

// Plain byte order, which is a strict ordering and so fits std::sort.
bool StringUtil::CompareStringByPronunciation(const std::string& a, const std::string& b) { return a < b; }

// Compares the parts at index, ignoring ASCII case: "a|B" and "x|b" match at index 1 for the
// separator "|". A string without the separator has no parts at all, so it fails even at index 0.
bool StringUtil::IsStringMatch(const std::string& a, const std::string& b, const std::string& separator,
                               int index) {
    if (index < 0)
        return false;
    const std::vector<std::string> pa = split_with_string(a, separator);
    const std::vector<std::string> pb = split_with_string(b, separator);
    const size_t i = static_cast<size_t>(index);
    return i < pa.size() && i < pb.size() && EqualIC(pa[i], pb[i]);
}

bool StringUtil::match(const std::string& str, const std::string& pattern, bool caseSensitive) {
    std::string text(str);
    std::string pat(pattern);
    if (!caseSensitive) {
        toLowerCase(text);
        toLowerCase(pat);
    }
    auto s = text.cbegin();
    auto p = pat.cbegin();
    auto lastWild = pat.cend();
    while (s != text.cend() && p != pat.cend()) {
        if (*p == '*') {
            lastWild = p;
            ++p;
            if (p == pat.cend()) {
                s = text.cend();
            } else {
                // Jumps to the next place where the character after the '*' occurs.
                while (s != text.cend() && *s != *p)
                    ++s;
            }
        } else if (*p != *s) {
            if (lastWild == pat.cend())
                return false;
            // A mismatch after a '*' returns the pattern to that '*' while the text position
            // stays. For "aab" against "*ab", the first 'a' matches, the second one is not 'b', so
            // the search restarts there and then matches "ab".
            p = lastWild;
            lastWild = pat.cend();
        } else {
            ++p;
            ++s;
        }
    }
    return p == pat.cend() && s == text.cend();
}

// Treats delims as a set of characters and a run of them as one break, so "a//b/" gives "a" and
// "b". An empty string gives one empty part. Once maxSplits breaks are used, the remainder is kept
// whole: "a,b,c" with 1 gives "a" and "b,c". Zero means no limit.
std::vector<std::string> StringUtil::split(const std::string& str, const std::string& delims,
                                           unsigned int maxSplits) {
    std::vector<std::string> ret;
    ret.reserve(maxSplits ? maxSplits + 1 : 10);
    unsigned int numSplits = 0;
    size_t start = 0;
    size_t pos;
    do {
        pos = str.find_first_of(delims, start);
        if (pos == start) {
            // a delimiter at the start: nothing to emit
        } else if (pos == std::string::npos || (maxSplits && numSplits == maxSplits)) {
            ret.push_back(str.substr(start));
            break;
        } else {
            ret.push_back(str.substr(start, pos - start));
        }
        if (pos != std::string::npos)
            start = str.find_first_not_of(delims, pos + 1);
        ++numSplits;
    } while (pos != std::string::npos);
    return ret;
}

// Splits on the whole separator and keeps empty parts, so "a," gives "a" and "". When the
// separator does not occur, the result is empty and does not contain the string itself.
std::vector<std::string> StringUtil::split_with_string(const std::string& str, const std::string& separator) {
    std::vector<std::string> ret;
    if (separator.empty())
        return ret;
    size_t start = 0;
    size_t pos;
    while ((pos = str.find(separator, start)) != std::string::npos) {
        ret.push_back(str.substr(start, pos - start));
        start = pos + separator.size();
    }
    if (!ret.empty())
        ret.push_back(str.substr(start));
    return ret;
}

void StringUtil::Replace(std::string& str, char from, char to) {
    for (char& c : str) {
        if (c == from)
            c = to;
    }
}

void StringUtil::Replace(char* str, char from, char to) {
    if (!str)
        return;
    for (; *str; ++str) {
        if (*str == from)
            *str = to;
    }
}

void StringUtil::Replace(std::string& str, const std::string& from, const std::string& to) {
    if (from.empty())
        return;
    size_t pos = 0;
    while ((pos = str.find(from, pos)) != std::string::npos) {
        str.replace(pos, from.size(), to);
        // Continues behind the inserted text, so replacing "a" with "aa" ends. An empty from would
        // match at every position, hence the early return.
        pos += to.size();
    }
}

// An empty prefix matches every string, which puts the replacement in front.
void StringUtil::ReplacePrefix(std::string& str, const std::string& prefix, const std::string& replacement) {
    if (str.compare(0, prefix.size(), prefix) == 0)
        str = replacement + str.substr(prefix.size());
}

std::string StringUtil::standardiseDir(const std::string& path) {
    std::string dir(path);
    Replace(dir, '\\', '/');
    // An empty path stays empty; adding a slash would turn it into the root.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// Works on a copy, so an output may be the same string as path. The directory keeps its final
// slash: "a\b.txt" gives "b.txt" and "a/".
void StringUtil::splitFilename(const std::string& path, std::string& outName, std::string& outDir) {
    std::string p(path);
    Replace(p, '\\', '/');
    const size_t pos = p.rfind('/');
    if (pos == std::string::npos) {
        outName = p;
        outDir.clear();
    } else {
        outName = p.substr(pos + 1);
        outDir = p.substr(0, pos + 1);
    }
}

// Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz". The outBase argument must not be the
// string passed as name, which is read again after outBase is written.
void StringUtil::splitBaseFilename(const std::string& name, std::string& outBase, std::string& outExt) {
    const size_t pos = name.rfind('.');
    if (pos == std::string::npos) {
        outBase = name;
        outExt.clear();
    } else {
        outBase = name.substr(0, pos);
        outExt = name.substr(pos + 1);
    }
}

void StringUtil::splitFullFilename(const std::string& path, std::string& outBase, std::string& outExt,
                                   std::string& outDir) {
    std::string name;
    splitFilename(path, name, outDir);
    splitBaseFilename(name, outBase, outExt);
}

// A path that ends in a separator gives an empty name here, while ExtractFileName drops that
// separator first: for "a/b/" the results are "" and "b".
std::string StringUtil::ExtractPathLastName(const std::string& path) {
    const size_t pos = path.find_last_of(kSeparators);
    if (pos == std::string::npos)
        return path;
    if (pos + 1 == path.size())
        return BLANK;
    return path.substr(pos + 1);
}

// The result has no final separator, unlike the directory from splitFilename.
std::string StringUtil::ExtractDirName(const std::string& path) {
    const size_t pos = path.find_last_of(kSeparators);
    if (pos == std::string::npos)
        return BLANK;
    return path.substr(0, pos);
}

std::string StringUtil::ExtractFileName(const std::string& path) {
    std::string p(path);
    if (!p.empty() && IsSeparator(p.back()))
        p.pop_back();
    const size_t pos = p.find_last_of(kSeparators);
    return pos == std::string::npos ? p : p.substr(pos + 1);
}

std::string StringUtil::ExtractFileBaseName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A name without a dot is returned whole, not as an empty extension.
std::string StringUtil::ExtractFileExtName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string StringUtil::ExtractLastDirName(const std::string& path) {
    const std::vector<std::string> parts = split(path, kSeparators);
    if (parts.size() < 2)
        return std::string();
    const std::string& last = parts.back();
    // A last part counts as a directory if a separator follows it or it has no dot. So "a/b/" and
    // "a/b" both give "b", and "a/b/c.txt" gives "b" through the part before the last.
    if ((!path.empty() && IsSeparator(path.back())) || last.find('.') == std::string::npos)
        return last;
    return parts[parts.size() - 2];
}

// Takes the extension with or without its dot; an empty one removes the extension. For "a.b/c" and
// "txt" the dot lies before the separator, so the result is "a.b/c.txt".
std::string StringUtil::ChangeFileExtension(const std::string& path, std::string ext) {
    trim(ext);
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    // Only a dot inside the last path component starts an extension.
    const size_t dot = path.rfind('.');
    const size_t sep = path.find_last_of(kSeparators);
    const bool hasExt = dot != std::string::npos && (sep == std::string::npos || dot > sep);
    std::string result = hasExt ? path.substr(0, dot) : path;
    if (!ext.empty())
        result += '.' + ext;
    return result;
}

// Returns the position of the removed dot, which is also the new length, or -1 with the string
// unchanged.
int StringUtil::RemoveFileExtension(std::string& str) {
    const size_t dot = str.rfind('.');
    if (dot == std::string::npos)
        return -1;
    str.erase(dot);
    return static_cast<int>(dot);
}

int StringUtil::ToInt(const std::string& str) { return std::atoi(str.c_str()); }

int StringUtil::ToInt(const char* str) { return str ? std::atoi(str) : 0; }

float StringUtil::ToFloat(const std::string& str) { return static_cast<float>(std::strtod(str.c_str(), nullptr)); }

// Throws boost::bad_lexical_cast unless the whole string is a number, whereas ToInt reads leading
// digits and gives 0 when there are none.
int64_t StringUtil::ToInt64(const std::string& str) { return boost::lexical_cast<int64_t>(str); }

std::string StringUtil::ToString(int32_t value) { return std::to_string(value); }

std::string StringUtil::ToStringInt64(int64_t value) { return std::to_string(value); }

// Nine significant digits are enough to read the same float back; 0.1f becomes "0.100000001".
std::string StringUtil::ToStringFloat(float value) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.*g", 9, static_cast<double>(value));
    return buf;
}

// Expects 0 to 15 and gives upper case: 10 + 55 is 65, the code of 'A'.
char StringUtil::ToHexChar(long value) { return static_cast<char>(value < 10 ? value + 48 : value + 55); }

std::string StringUtil::ToHexString(const unsigned char* bytes, size_t length) {
    std::string out;
    if (!bytes)
        return out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += ToHexChar(bytes[i] >> 4);
        out += ToHexChar(bytes[i] & 0x0F);
    }
    return out;
}

// Escapes only bytes from 0x80 up, so C3 A9 becomes "%C3%A9". ASCII passes unchanged, including
// spaces and '%'.
std::string StringUtil::EncodeUTF8Url(const std::string& str) {
    std::string out;
    out.reserve(str.size());
    for (unsigned char c : str) {
        if (c & 0x80) {
            out += '%';
            out += ToHexChar(c >> 4);
            out += ToHexChar(c & 0x0F);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool StringUtil::IsValidUtf8String(const char* str, size_t length) {
    if (!str)
        return length == 0;
    return utf8::is_valid(str, str + length);
}

bool StringUtil::IsValidUtf8String(const XStringData& str) {
    return IsValidUtf8String(str.data(), static_cast<size_t>(str.size()));
}

WString StringUtil::Utf8ToUtf16(const std::string& str) {
    WString w;
    w.FromUtf8String(str);
    return w;
}

WString StringUtil::Utf8ToUtf16(const char* str, size_t length) {
    WString w;
    w.FromUtf8String(str, length);
    return w;
}

std::string StringUtil::Utf16ToUtf8(const WString& str) { return str.ToUtf8String(); }

std::string StringUtil::Utf16CodeToUtf8String(uint32_t code) {
    // Only the low 16 bits count: 0x10041 gives "A". Removing surrogates before the append matters
    // because the unchecked call does not test for them.
    const uint32_t unit = code & 0xFFFF;
    std::string out;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return out;  // half of a pair has no UTF-8 form
    utf8::unchecked::append(unit, std::back_inserter(out));
    return out;
}

// Counts up to the first invalid sequence and leaves out whatever follows it.
size_t StringUtil::Utf8StringCharCount(const std::string& str) {
    const char* p = str.data();
    const char* end = p + str.size();
    size_t count = 0;
    while (Utf8StringGetNextCharLength(p, end))
        ++count;
    return count;
}

// The position must be the first byte of a character; inside one, the result is 0.
size_t StringUtil::Utf8StringCharByteCount(const std::string& str, size_t pos) {
    if (pos >= str.size())
        return 0;
    const char* p = str.data() + pos;
    return Utf8StringGetNextCharLength(p, str.data() + str.size());
}

size_t StringUtil::Utf8StringPreviousCharByteCount(const std::string& str, size_t pos) {
    if (pos < 1)
        return 0;
    pos = std::min(pos, str.size());
    if (pos == 0)
        return 0;
    size_t i = pos - 1;
    // Continuation bytes have the form 10xxxxxx, so this steps back to the lead byte. With a
    // 3-byte character at offsets 1 to 3 and pos 4, i stops at 1 and the result is 3.
    while (i > 0 && (static_cast<unsigned char>(str[i]) & 0xC0) == 0x80)
        --i;
    return pos - i;
}

// Moves the iterator past one character; at the end or on invalid bytes it stays where it was and
// the result is false.
bool StringUtil::Utf8StringNextChar(std::string::const_iterator& it, std::string::const_iterator end,
                                    uint32_t& code) {
    if (it >= end)
        return false;
    const char* p = &*it;
    const size_t n = Utf8StringGetNextCharLength(p, p + (end - it), &code);
    if (!n)
        return false;
    it += static_cast<std::ptrdiff_t>(n);
    return true;
}

// Advances p past the character it measures, which is what moves the callers' loops on. A result
// of 0 means the end or an invalid sequence, and p then stays put.
size_t StringUtil::Utf8StringGetNextCharLength(const char*& p, const char* end, uint32_t* code) {
    if (!p || p >= end)
        return 0;
    // A character has at most four bytes; validate the first one within that window.
    const char* window = end - p > 4 ? p + 4 : end;
    // Only an error at p itself matters: the window may cut a later character short, and that is
    // reported at a position beyond p.
    if (utf8::find_invalid(p, window) == p)
        return 0;
    const char* next = p;
    const uint32_t cp = utf8::unchecked::next(next);
    if (code)
        *code = cp;
    const size_t n = static_cast<size_t>(next - p);
    p = next;
    return n;
}

std::string StringUtil::Utf8StringTrunc(const std::string& str, size_t maxBytes) {
    const char* begin = str.data();
    const char* end = begin + str.size();
    const char* p = begin;
    const char* kept = begin;
    while (Utf8StringGetNextCharLength(p, end)) {
        // Checked before kept moves, so a character that crosses the limit is dropped whole. With
        // characters of 1, 3 and 1 bytes and a limit of 3, only the first remains.
        if (static_cast<size_t>(p - begin) > maxBytes)
            break;
        kept = p;
    }
    return std::string(begin, kept);
}

WString StringUtil::MBCSToWString(const std::string&) { return WString(); }

std::string StringUtil::Utf16ToMBCS(const WString&) { return std::string(); }

std::string StringUtil::MBCSToUtf8(const std::string& str) { return Utf16ToUtf8(MBCSToWString(str)); }

std::string StringUtil::Utf8ToMBCS(const std::string& str) { return Utf16ToMBCS(Utf8ToUtf16(str)); }

void StringUtil::SetLanguageTextLookup(LanguageTextLookup lookup) { g_languageTextLookup.store(lookup); }

// False means the text must not be formatted. A back-quoted key goes to the lookup without its
// first quote, and an unknown key or a missing lookup gives an empty text, which still counts as
// success.
bool StringUtil::PrepareFormat(const char* format, std::string& text) {
    if (!format)
        return false;
    if (format[0] == '`') {
        const LanguageTextLookup lookup = g_languageTextLookup.load();
        // Copied at once, because the lookup returns a reference into storage it owns.
        text = lookup ? lookup(std::string(format + 1)) : BLANK;
    } else if (!IsValidUtf8String(XStringData(format))) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("not utf8 string,skip!!!!%s", format);
        return false;
    } else {
        text = format;
    }
    if (BreaksBoostFormat(text)) {
        TraceFormatError(text);
        return false;
    }
    return true;
}

// The broken text is passed as an argument to a fixed format, so boost::format prints it without
// parsing its '%' marks.
void StringUtil::TraceFormatError(const std::string& text) {
    if (g_pTrace)
        g_pTrace->TraceErrorLn(" %s format fatal error!!", text);
}
