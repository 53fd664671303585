/*
 * Turns property-list number text into values and narrows values to smaller types without
 * overflow. Both parsers take the same path: drop a plus sign, run from_chars, then accept the
 * result only if the whole text was used. They skip no white space, so text with spaces around it
 * has to go through TrimXmlSpace first. On failure *out keeps its old value.
 */
#include "Engine/PlistText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// from_chars takes no '+': drop one, but not before another sign.
std::string_view DropPlus(std::string_view s) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

}  // namespace

// The result is a view into the caller's characters, so it must not outlive them. Text of white
// space alone gives an empty view.
std::string_view TrimXmlSpace(std::string_view s) {
    while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool ParsePlistInteger(std::string_view s, int64_t* out) {
    s = DropPlus(s);
    if (s.empty()) return false;
    int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // Overflow shows in ec, trailing text in ptr: "12x" yields 12 but stops before the x, so it is
    // refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

bool ParsePlistReal(std::string_view s, double* out) {
    s = DropPlus(s);
    if (s.empty()) return false;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

int64_t ClampToInt64(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exact as a double; every double below it converts.
    if (v >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    // -2^63 itself fits, hence the strict comparison here.
    if (v < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

int ClampToInt(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(v);
}

float ClampToFloat(double v) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

}  // namespace engine
