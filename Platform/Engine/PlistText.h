#pragma once
// Number and space rules of property-list text, shared by the reader and the value
// conversions. Locale-independent and free of shared state (safe on any thread).
#include <cstdint>
#include <string_view>

namespace engine {

// Without leading and trailing XML white space (space, tab, CR, LF).
std::string_view TrimXmlSpace(std::string_view s);

// The whole text as a decimal integer with an optional sign; false when it is not one
// or does not fit 64 bits.
bool ParsePlistInteger(std::string_view s, int64_t* out);

// The whole text as a decimal real with an optional sign and exponent, or inf / infinity
// / nan; false when it is not one or is out of the double range.
bool ParsePlistReal(std::string_view s, double* out);

// Conversions that never overflow: values beyond the range give its nearest end (for a
// float, infinity); NaN gives 0 as an integer and stays NaN as a float.
int64_t ClampToInt64(double v);
int ClampToInt(int64_t v);
float ClampToFloat(double v);

}  // namespace engine
