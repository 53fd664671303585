#pragma once
// Text helpers. All text is UTF-8 in byte strings; case mapping touches ASCII letters only.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <boost/format.hpp>
#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "WString.h"
#include "XStringData.h"

class StringUtil {
public:
    // The shared empty text handed back when there is nothing to return.
    static const std::string BLANK;

    // Trimming, case and comparison (byte-wise).
    static void trim(std::string& str, bool left = true, bool right = true);
    static void toLowerCase(std::string& str);
    static void toUpperCase(std::string& str);
    static std::string toUpperCase(const std::string& str);
    static bool startsWith(const std::string& str, const std::string& pattern, bool lowerCase = true);
    static bool endsWith(const std::string& str, const std::string& pattern, bool lowerCase = true);
    static bool StartsWith(const std::string& str, size_t index, const std::string& pattern);
    static bool EqualIC(const std::string& a, const std::string& b);
    static bool EqualStringByMinLength(const std::string& a, const std::string& b);
    static bool CompareStringByPronunciation(const std::string& a, const std::string& b);
    static bool IsStringMatch(const std::string& a, const std::string& b, const std::string& separator,
                              int index);
    // Wildcard match; only '*' is special.
    static bool match(const std::string& str, const std::string& pattern, bool caseSensitive = true);

    // Splitting and replacing.
    static std::vector<std::string> split(const std::string& str, const std::string& delims,
                                          unsigned int maxSplits = 0);
    static std::vector<std::string> split_with_string(const std::string& str, const std::string& separator);
    static void Replace(std::string& str, char from, char to);
    static void Replace(char* str, char from, char to);
    static void Replace(std::string& str, const std::string& from, const std::string& to);
    static void ReplacePrefix(std::string& str, const std::string& prefix, const std::string& replacement);

    // Paths and file names: '/' and '\' both separate.
    static std::string standardiseDir(const std::string& path);
    static void splitFilename(const std::string& path, std::string& outName, std::string& outDir);
    static void splitBaseFilename(const std::string& name, std::string& outBase, std::string& outExt);
    static void splitFullFilename(const std::string& path, std::string& outBase, std::string& outExt,
                                  std::string& outDir);
    static std::string ExtractPathLastName(const std::string& path);
    static std::string ExtractDirName(const std::string& path);
    static std::string ExtractFileName(const std::string& path);
    static std::string ExtractFileBaseName(const std::string& path);
    static std::string ExtractFileExtName(const std::string& path);
    static std::string ExtractLastDirName(const std::string& path);
    static std::string ChangeFileExtension(const std::string& path, std::string ext);
    // Cuts the text before its last '.'; gives the cut position, or -1 when there is no '.'.
    static int RemoveFileExtension(std::string& str);

    // Numbers and hex.
    static int ToInt(const std::string& str);
    static int ToInt(const char* str);
    static float ToFloat(const std::string& str);
    // Throws boost::bad_lexical_cast unless the whole text is a decimal 64-bit integer.
    static int64_t ToInt64(const std::string& str);
    static std::string ToString(int32_t value);
    static std::string ToStringInt64(int64_t value);
    static std::string ToStringFloat(float value);
    static char ToHexChar(long value);
    static std::string ToHexString(const unsigned char* bytes, size_t length);
    static std::string EncodeUTF8Url(const std::string& str);

    // UTF-8 and UTF-16. Every conversion and step stops at the first invalid sequence.
    static bool IsValidUtf8String(const char* str, size_t length);
    static bool IsValidUtf8String(const XStringData& str);
    static WString Utf8ToUtf16(const std::string& str);
    static WString Utf8ToUtf16(const char* str, size_t length);
    static std::string Utf16ToUtf8(const WString& str);
    static std::string Utf16CodeToUtf8String(uint32_t code);
    static size_t Utf8StringCharCount(const std::string& str);
    static size_t Utf8StringCharByteCount(const std::string& str, size_t pos);
    static size_t Utf8StringPreviousCharByteCount(const std::string& str, size_t pos);
    static bool Utf8StringNextChar(std::string::const_iterator& it, std::string::const_iterator end,
                                   uint32_t& code);
    static size_t Utf8StringGetNextCharLength(const char*& p, const char* end, uint32_t* code = nullptr);
    static std::string Utf8StringTrunc(const std::string& str, size_t maxBytes);

    // No code page on this platform: these give empty results.
    static WString MBCSToWString(const std::string& str);
    static std::string Utf16ToMBCS(const WString& str);
    static std::string MBCSToUtf8(const std::string& str);
    static std::string Utf8ToMBCS(const std::string& str);

    // Formats with printf-style directives over boost::format. A format that begins with '`'
    // names a language text that becomes the format. Errors give "" and an error trace line.
    template <class... A>
    static std::string FormatString(const char* format, const A&... args) {
        static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 6, "one to six format arguments");
        std::string text;
        if (!PrepareFormat(format, text))
            return std::string();
        try {
            boost::format f(text);
            (add_p(f, args), ...);
            return f.str();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // boost::format's own errors, and the length errors some odd directives provoke in it
            TraceFormatError(text);
            return std::string();
        }
    }

    template <class T>
    static void add_p(boost::format& f, const T& value) {
        f % value;
    }
    // A byte prints as a number ("%d" of 200 is "200"); a char stays a character.
    static void add_p(boost::format& f, const unsigned char& value) {
        f % static_cast<unsigned long>(value);
    }

    // The language-text lookup behind '`' formats: the text for a key, or an empty text
    // when the key is unknown. The language table installs its own; until then nothing is found.
    typedef const std::string& (*LanguageTextLookup)(const std::string& key);
    static void SetLanguageTextLookup(LanguageTextLookup lookup);

private:
    // Null format, language key and UTF-8 check; false when there is nothing to format.
    static bool PrepareFormat(const char* format, std::string& text);
    static void TraceFormatError(const std::string& text);
};
