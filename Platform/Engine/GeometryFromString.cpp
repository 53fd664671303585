/*
 * Parses geometry texts with a small cursor that eats the text from the left. Each reader chains
 * the cursor's steps with &&, so the first mismatch stops the parse and the zero value is
 * returned, never a half-read one.
 */
#include "Engine/GeometryFromString.h"

#include "Engine/PlistText.h"

namespace engine {

namespace {

// Views the caller's text without copying it, so the text must outlive the cursor.
class Cursor {
public:
    explicit Cursor(std::string_view s) : m_s(s) {}

    bool take(char c) {
        skipSpace();
        if (m_s.empty() || m_s.front() != c) return false;
        m_s.remove_prefix(1);
        return true;
    }

    // A finite number up to the next ',' or '}'.
    bool number(float* out) {
        // A number with no delimiter after it is refused. In "{1.5,2}" the first number is "1.5",
        // and the ',' stays for the next take.
        const size_t end = m_s.find_first_of(",}");
        if (end == std::string_view::npos) return false;
        double v = 0;
        if (!ParsePlistReal(TrimXmlSpace(m_s.substr(0, end)), &v)) return false;
        const float f = ClampToFloat(v);
        if (!(f - f == 0)) return false;  // infinite or NaN
        *out = f;
        m_s.remove_prefix(end);
        return true;
    }

    // "{a,b}"
    bool pair(float* a, float* b) { return take('{') && number(a) && take(',') && number(b) && take('}'); }

    // Trailing text makes the whole input malformed: "{1,2}x" reads as zero.
    bool atEnd() {
        skipSpace();
        return m_s.empty();
    }

private:
    void skipSpace() {
        while (!m_s.empty() && (m_s.front() == ' ' || m_s.front() == '\t')) m_s.remove_prefix(1);
    }

    std::string_view m_s;
};

}  // namespace

Vec2 PointFromString(std::string_view text) {
    Cursor c(text);
    float x, y;
    if (c.pair(&x, &y) && c.atEnd()) return Vec2(x, y);
    return Vec2();
}

Size SizeFromString(std::string_view text) {
    Cursor c(text);
    float w, h;
    if (c.pair(&w, &h) && c.atEnd()) return Size(w, h);
    return Size();
}

Rect RectFromString(std::string_view text) {
    Cursor c(text);
    float x, y, w, h;
    if (c.take('{') && c.pair(&x, &y) && c.take(',') && c.pair(&w, &h) && c.take('}') && c.atEnd())
        return Rect(x, y, w, h);
    return Rect();
}

}  // namespace engine
