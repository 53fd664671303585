/*
 * Reads an XML property list into a dictionary, refusing malformed input with a message instead of
 * guessing. Both entry points pass the bytes to Parse(), which checks the size limit and runs one
 * Parser over them. The parser is a recursive descent with a single read position that moves
 * forward through the buffer; parseValue() hands containers to parseDict() and parseArray(), which
 * call it back one level deeper. Limits on bytes, nesting and number of values bound the work a
 * file can cause. The first failure stops the parse, and no partly built dictionary is returned.
 */
#include "Engine/PlistReader.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "Android/AndroidLog.h"
#include "Engine/PlistText.h"

namespace engine {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes from 0x80 up are let through undecoded, so names with UTF-8 letters pass. The parameter is
// unsigned because such bytes would be negative in a signed char.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80; }

bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Characters XML allows as they stand: tab, LF, CR and everything from space up.
bool IsAllowedChar(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

// Leaves out most control characters, the surrogates 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
bool IsAllowedCodePoint(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Expects a code point already checked by IsAllowedCodePoint(). The lead byte tells the length and
// each later byte carries six bits: 0x20AC becomes E2 82 AC.
void AppendUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64; white space anywhere, padding optional but only at the end.
bool DecodeBase64(std::string_view in, std::string* out) {
    // acc collects six bits per digit and gives up a byte whenever eight are waiting. For "TWE=",
    // T and W make 12 bits, which yield 'M' and leave 4; E brings them to 10, which yield 'a', and
    // the last 2 are dropped.
    uint32_t acc = 0;
    int bits = 0;
    size_t symbols = 0, pad = 0;
    for (char c : in) {
        if (IsSpace(c)) continue;
        ++symbols;
        if (c == '=') {
            ++pad;
            continue;
        }
        const int d = Base64Digit(c);
        // A digit after padding is refused as well, so two encoded pieces cannot simply be joined.
        if (d < 0 || pad > 0) return false;
        // At most 12 bits are waiting at this point, so the mask drops nothing but bits already
        // written out.
        acc = ((acc << 6) | static_cast<uint32_t>(d)) & 0xFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    if (pad > 2) return false;
    // With padding the length must be a full multiple of four: "TQ==" has two digits and two pads,
    // "TWE=" three and one.
    if (pad > 0) return symbols % 4 == 0 && (symbols - pad) % 4 == 4 - pad;
    // One digit left over holds six bits, too few for a byte. Two or three left over are accepted
    // as missing padding, and empty input gives empty data.
    return symbols % 4 != 1;
}

// Keeps messages short when a file holds a huge value: at most 40 bytes are quoted.
std::string Shown(std::string_view s) {
    return std::string(s.substr(0, 40)) + (s.size() > 40 ? "..." : "");
}

// Works directly on the caller's buffer, so the buffer must outlive the parser and any Tag read
// from it. Methods that return bool have called fail() somewhere by the time they return false, so
// callers can just pass the false on.
class Parser {
public:
    Parser(const char* data, size_t size, const PlistLimits& limits)
        : m_begin(data), m_p(data), m_end(data + size), m_limits(limits) {}

    bool parseDocument(PlistValue* root);
    const std::string& error() const { return m_error; }

private:
    struct Tag {
        // Points into the document and is not a copy.
        std::string_view name;
        bool empty = false;  // <name/>
    };

    bool fail(const std::string& what) {
        // The first message is kept, because it comes from the innermost method; outer methods may
        // call fail() again on the way out without hiding it. Lines are counted only now, which
        // spares normal parsing the work.
        if (m_error.empty()) {
            size_t line = 1;
            for (const char* q = m_begin; q < m_p && q < m_end; ++q) line += *q == '\n';
            m_error = "line " + std::to_string(line) + ": " + what;
        }
        return false;
    }

    bool at(std::string_view s) const {
        // The length is compared first, so a short rest of the buffer is never read past its end.
        return static_cast<size_t>(m_end - m_p) >= s.size() && std::memcmp(m_p, s.data(), s.size()) == 0;
    }

    void skipSpace() {
        while (m_p < m_end && IsSpace(*m_p)) ++m_p;
    }

    // Moves past the first `close` after `from` bytes; false when there is none.
    bool skipPast(size_t from, std::string_view close) {
        // The caller must already have matched `from` bytes with at(), or the subtraction would
        // wrap. Skipping them keeps an opening from serving as its own end: in "<!-->" the search
        // starts after "<!--" and finds no "-->".
        const std::string_view rest(m_p + from, static_cast<size_t>(m_end - m_p) - from);
        const size_t pos = rest.find(close);
        if (pos == std::string_view::npos) return false;
        m_p += from + pos + close.size();
        return true;
    }

    // White space, comments and processing instructions.
    bool skipMisc() {
        // Loops because comments, instructions and white space can follow one another in any
        // order.
        for (;;) {
            skipSpace();
            if (at("<!--")) {
                if (!skipPast(4, "-->")) return fail("unterminated comment");
            } else if (at("<?")) {
                if (!skipPast(2, "?>")) return fail("unterminated processing instruction");
            } else {
                return true;
            }
        }
    }

    bool skipDoctype();
    bool readName(std::string_view* name);
    bool readStartTag(Tag* tag);
    bool readEndTag(std::string_view name);
    bool readText(std::string_view element, std::string* out);
    bool readEntity(std::string* out);
    bool countValue();
    bool nextMember(std::string_view element, bool* more);
    bool parseValue(size_t depth, PlistValue* out);
    bool parseDict(size_t depth, const Tag& tag, PlistValue* out);
    bool parseArray(size_t depth, const Tag& tag, PlistValue* out);

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    PlistLimits m_limits;
    // Counts dictionary keys as well as values, for the whole document.
    size_t m_values = 0;
    std::string m_error;
};

bool Parser::parseDocument(PlistValue* root) {
    // A UTF-8 byte order mark is allowed at the very start only.
    if (at("\xEF\xBB\xBF")) m_p += 3;
    if (!skipMisc()) return false;
    if (at("<!DOCTYPE")) {
        if (!skipDoctype() || !skipMisc()) return false;
    }
    if (m_p >= m_end || *m_p != '<') return fail("no root element");
    Tag tag;
    if (!readStartTag(&tag)) return false;
    if (tag.name != "plist") return fail("root element <" + std::string(tag.name) + "> is not <plist>");
    if (tag.empty) return fail("<plist> holds no value");
    if (!skipMisc()) return false;
    // "</" is tested apart from '<' so that an empty <plist></plist> gets this message and not one
    // about a bad name.
    if (m_p >= m_end || at("</") || *m_p != '<') return fail("<plist> holds no value");
    // The top value is at depth 1, and each container adds one for its members.
    if (!parseValue(1, root) || !skipMisc()) return false;
    // A second element and stray text both end up here, since skipMisc() stops at either.
    if (!at("</")) return fail("<plist> holds more than one value");
    if (!readEndTag("plist") || !skipMisc()) return false;
    if (m_p != m_end) return fail("content after </plist>");
    return true;
}

// <!DOCTYPE ...> with quoted identifiers; an internal subset (entity definitions) is refused.
bool Parser::skipDoctype() {
    // Steps over "<!DOCTYPE", which the caller has matched.
    m_p += 9;
    char quote = 0;
    for (; m_p < m_end; ++m_p) {
        const char c = *m_p;
        // Inside quotes a '>' or '[' is part of the identifier, and just the same kind of quote
        // closes it.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            return fail("a document type with an internal subset is not accepted");
        } else if (c == '>') {
            ++m_p;
            return true;
        }
    }
    return fail("unterminated document type");
}

bool Parser::readName(std::string_view* name) {
    const char* start = m_p;
    if (m_p >= m_end || !IsNameStart(static_cast<unsigned char>(*m_p))) return fail("bad element name");
    while (m_p < m_end && IsNameChar(static_cast<unsigned char>(*m_p))) ++m_p;
    *name = std::string_view(start, static_cast<size_t>(m_p - start));
    return true;
}

// At '<': the name and attributes (which are checked for form and otherwise ignored).
bool Parser::readStartTag(Tag* tag) {
    // Steps over the '<', which callers must have checked.
    ++m_p;
    if (!readName(&tag->name)) return false;
    for (;;) {
        // Remembered to tell whether white space came before an attribute: a="1"b="2" is refused
        // because the position has not moved when b is reached.
        const char* before = m_p;
        skipSpace();
        if (m_p >= m_end) return fail("unterminated <" + std::string(tag->name) + ">");
        if (at("/>")) {
            m_p += 2;
            tag->empty = true;
            return true;
        }
        if (*m_p == '>') {
            ++m_p;
            tag->empty = false;
            return true;
        }
        std::string_view attr;
        if (m_p == before || !readName(&attr)) return fail("bad attribute in <" + std::string(tag->name) + ">");
        skipSpace();
        if (m_p >= m_end || *m_p != '=') return fail("attribute without a value in <" + std::string(tag->name) + ">");
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) return fail("unquoted attribute value");
        const char quote = *m_p++;
        while (m_p < m_end && *m_p != quote) {
            // XML forbids '<' in attribute values. An '&' is not decoded, as the value is thrown
            // away.
            if (*m_p == '<' || !IsAllowedChar(static_cast<unsigned char>(*m_p))) return fail("bad character in an attribute");
            ++m_p;
        }
        if (m_p >= m_end) return fail("unterminated attribute value");
        ++m_p;
    }
}

// At "</".
bool Parser::readEndTag(std::string_view name) {
    m_p += 2;
    std::string_view got;
    if (!readName(&got)) return false;
    // Names must match exactly, which is what catches elements closed in the wrong order.
    if (got != name) return fail("</" + std::string(got) + "> closes <" + std::string(name) + ">");
    skipSpace();
    if (m_p >= m_end || *m_p != '>') return fail("unterminated </" + std::string(name) + ">");
    ++m_p;
    return true;
}

// The character data of an element up to its end tag, which is consumed: entities are
// replaced, CDATA sections taken as they are, comments dropped, line ends made LF.
bool Parser::readText(std::string_view element, std::string* out) {
    for (;;) {
        if (m_p >= m_end) return fail("unterminated <" + std::string(element) + ">");
        const char c = *m_p;
        if (c == '<') {
            // The end tag is consumed here, so parseValue() and parseDict() must not read it
            // again.
            if (at("</")) return readEndTag(element);
            if (at("<!--")) {
                if (!skipPast(4, "-->")) return fail("unterminated comment");
                continue;
            }
            if (at("<![CDATA[")) {
                const char* start = m_p + 9;
                if (!skipPast(9, "]]>")) return fail("unterminated CDATA section");
                // skipPast() has moved m_p behind "]]>", so the content ends three bytes before
                // it.
                for (const char* q = start; q < m_p - 3; ++q) {
                    if (!IsAllowedChar(static_cast<unsigned char>(*q))) return fail("bad character in text");
                    if (*q == '\r') {
                        // For CR LF the CR is dropped and the LF is added on the next turn; a CR
                        // alone becomes an LF. The bound keeps the look ahead inside the section.
                        if (q + 1 < m_p - 3 && q[1] == '\n') continue;
                        out->push_back('\n');
                    } else {
                        out->push_back(*q);
                    }
                }
                continue;
            }
            return fail("element inside <" + std::string(element) + ">");
        }
        if (c == '&') {
            if (!readEntity(out)) return false;
            continue;
        }
        if (!IsAllowedChar(static_cast<unsigned char>(c))) return fail("bad character in text");
        ++m_p;
        if (c == '\r') {
            // The LF after this CR is added by the next turn of the loop. A CR written as a
            // character reference does not pass through here and stays a CR.
            if (m_p < m_end && *m_p == '\n') continue;
            out->push_back('\n');
        } else {
            out->push_back(c);
        }
    }
}

// At '&': one of the five named entities or a character reference.
bool Parser::readEntity(std::string* out) {
    // The semicolon must be among the first 12 bytes, counting the '&'. That is enough for
    // "&#x10FFFF;", which takes 10, and a stray '&' does not cause a search through the whole
    // file.
    const char* semi = static_cast<const char*>(std::memchr(m_p, ';', std::min<size_t>(m_end - m_p, 12)));
    if (!semi) return fail("bad entity reference");
    const std::string_view name(m_p + 1, static_cast<size_t>(semi - m_p - 1));
    if (name == "lt") {
        out->push_back('<');
    } else if (name == "gt") {
        out->push_back('>');
    } else if (name == "amp") {
        out->push_back('&');
    } else if (name == "quot") {
        out->push_back('"');
    } else if (name == "apos") {
        out->push_back('\'');
    } else if (name.size() >= 2 && name[0] == '#') {
        // Only a small x marks hexadecimal: "&#x41;" and "&#65;" both give 'A', while "&#X41;"
        // fails at the X.
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return fail("bad character reference");
        uint32_t cp = 0;
        for (char d : digits) {
            int v;
            if (d >= '0' && d <= '9') v = d - '0';
            else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            else return fail("bad character reference");
            cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
            // Checked after each digit, so the value before the next multiplication is at most
            // 0x10FFFF and 32 bits cannot overflow however many leading zeros or digits come.
            if (cp > 0x10FFFF) return fail("bad character reference");
        }
        if (!IsAllowedCodePoint(cp)) return fail("character reference to a character XML does not allow");
        AppendUtf8(cp, out);
    } else {
        return fail("unknown entity &" + std::string(name) + ";");
    }
    // Moves on only after success, so an error is reported at the line of the '&'.
    m_p = semi + 1;
    return true;
}

bool Parser::countValue() {
    if (++m_values > m_limits.maxValues) return fail("more than " + std::to_string(m_limits.maxValues) + " values");
    return true;
}

// At '<' of a value's start tag.
bool Parser::parseValue(size_t depth, PlistValue* out) {
    Tag tag;
    // Counted before the element's content is read, so the limit stops a file before more is
    // built.
    if (!readStartTag(&tag) || !countValue()) return false;
    const std::string_view name = tag.name;
    if (name == "dict" || name == "array") {
        // Bounds the recursion and with it the stack. With a limit of 2, an array in the top
        // dictionary is accepted and may hold strings, but not another container.
        if (depth > m_limits.maxDepth) return fail("nesting deeper than " + std::to_string(m_limits.maxDepth));
        return name == "dict" ? parseDict(depth, tag, out) : parseArray(depth, tag, out);
    }

    std::string text;
    // An empty tag such as <string/> has no end tag to look for, so its text stays empty.
    if (!tag.empty && !readText(name, &text)) return false;
    if (name == "string") {
        *out = PlistValue::fromString(std::move(text));
    } else if (name == "integer" || name == "real") {
        // Numbers may have white space around them, while <string> keeps its text unchanged. t
        // looks into text, which therefore has to stay alive until the value is made.
        const std::string_view t = TrimXmlSpace(text);
        int64_t i = 0;
        double r = 0;
        if (name == "integer") {
            if (!ParsePlistInteger(t, &i)) return fail("bad integer '" + Shown(t) + "'");
            *out = PlistValue::fromInteger(i);
        } else {
            if (!ParsePlistReal(t, &r)) return fail("bad real '" + Shown(t) + "'");
            *out = PlistValue::fromReal(r);
        }
    } else if (name == "true" || name == "false") {
        // Accepts <true></true>, also with white space inside, the same as <true/>.
        if (!TrimXmlSpace(text).empty()) return fail("text inside <" + std::string(name) + ">");
        *out = PlistValue::fromBool(name == "true");
    } else if (name == "data") {
        std::string bytes;
        if (!DecodeBase64(text, &bytes)) return fail("bad base64 in <data>");
        *out = PlistValue::fromData(std::move(bytes));
    } else if (name == "key") {
        return fail("<key> where a value is expected");
    } else {
        return fail("unsupported element <" + std::string(name) + ">");
    }
    return true;
}

// Inside a dictionary or an array: consumes its end tag, or stops at the next start
// tag with *more set.
bool Parser::nextMember(std::string_view element, bool* more) {
    *more = false;
    // There are three outcomes: false for an error, true with *more unset when the end tag was
    // consumed, and true with *more set when a start tag is waiting unread.
    if (!skipMisc()) return false;
    if (m_p >= m_end) return fail("unterminated <" + std::string(element) + ">");
    if (at("</")) return readEndTag(element);
    if (*m_p != '<') return fail("text inside <" + std::string(element) + ">");
    *more = true;
    return true;
}

bool Parser::parseDict(size_t depth, const Tag& tag, PlistValue* out) {
    EngineObjectPtr<Dictionary> dict = Dictionary::create();
    // <dict/> skips the loop, because nextMember() would look for an end tag that does not exist.
    for (bool more = !tag.empty; more;) {
        if (!nextMember("dict", &more)) return false;
        if (!more) break;
        Tag keyTag;
        if (!readStartTag(&keyTag)) return false;
        if (keyTag.name != "key") return fail("<" + std::string(keyTag.name) + "> where a <key> is expected");
        // Keys use up the value limit too, so each entry costs at least two.
        if (!countValue()) return false;
        std::string key;
        if (!keyTag.empty && !readText("key", &key)) return false;
        if (!skipMisc()) return false;
        // Catches a key that is last in its dictionary, followed by "</dict>", as well as plain
        // text after a key.
        if (m_p >= m_end || at("</") || *m_p != '<') return fail("key '" + Shown(key) + "' without a value");
        PlistValue value;
        if (!parseValue(depth + 1, &value)) return false;
        dict->set(key, std::move(value));
    }
    *out = PlistValue::of(dict.Get());
    return true;
}

bool Parser::parseArray(size_t depth, const Tag& tag, PlistValue* out) {
    EngineObjectPtr<Array> array = Array::create();
    // As in parseDict(), an empty tag has no end tag, so nextMember() must not be called for it.
    for (bool more = !tag.empty; more;) {
        if (!nextMember("array", &more)) return false;
        if (!more) break;
        PlistValue value;
        if (!parseValue(depth + 1, &value)) return false;
        array->append(std::move(value));
    }
    *out = PlistValue::of(array.Get());
    return true;
}

// Every refusal is written to the device log as well, since callers may trace nothing.
EngineObjectPtr<Dictionary> Refuse(std::string* error, const std::string& text) {
    // The text is passed as an argument and not as the format, since it can quote the file and a
    // percent sign in it would be taken for a conversion.
    AndroidLogPrint(ALOG_ERROR, "engine", "property list refused: %s", text.c_str());
    if (error) *error = text;
    return EngineObjectPtr<Dictionary>();
}

// Here error must not be null: both callers pass a local string and deal with their own optional
// pointer afterwards.
EngineObjectPtr<Dictionary> Parse(const char* data, size_t size, const PlistLimits& limits, std::string* error) {
    // Null with size 0 counts as empty input and fails later with "no root element"; the empty
    // literal below gives the parser a real pointer for it.
    if (!data && size > 0) {
        *error = "no data";
        return EngineObjectPtr<Dictionary>();
    }
    if (size > limits.maxBytes) {
        *error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
        return EngineObjectPtr<Dictionary>();
    }
    Parser parser(data ? data : "", size, limits);
    PlistValue root;
    if (!parser.parseDocument(&root)) {
        *error = parser.error();
        return EngineObjectPtr<Dictionary>();
    }
    // A well-formed list whose top value is an array or a plain value is refused, because callers
    // are promised a dictionary.
    if (!root.asDictionary()) {
        *error = "the top value is not a dictionary";
        return EngineObjectPtr<Dictionary>();
    }
    return EngineObjectPtr<Dictionary>(root.asDictionary());
}

}  // namespace

EngineObjectPtr<Dictionary> ReadPlistFromBytes(const char* data, size_t size, std::string* error,
                                               const PlistLimits& limits) {
    std::string why;
    EngineObjectPtr<Dictionary> dict = Parse(data, size, limits, &why);
    if (!dict) return Refuse(error, why);
    // Clears an old message, so a string used for several reads does not still show an earlier
    // failure.
    if (error) error->clear();
    return dict;
}

EngineObjectPtr<Dictionary> ReadPlistFromFile(const std::string& path, std::string* error,
                                              const PlistLimits& limits) {
    // Binary mode keeps the bytes as stored; line ends are dealt with by the parser.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Refuse(error, "cannot open " + path);
    std::string bytes;
    char block[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        // Checked before appending, so the buffer never holds more than maxBytes however large the
        // file is. A file of exactly maxBytes is accepted.
        if (bytes.size() + n > limits.maxBytes) {
            tooLarge = true;
            break;
        }
        bytes.append(block, n);
    }
    // fread() returns 0 both at the end of the file and on an error; ferror() tells them apart and
    // has to be asked before the file is closed.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge) return Refuse(error, path + ": larger than " + std::to_string(limits.maxBytes) + " bytes");
    if (readError) return Refuse(error, "cannot read " + path);
    std::string why;
    EngineObjectPtr<Dictionary> dict = Parse(bytes.data(), bytes.size(), limits, &why);
    if (!dict) return Refuse(error, path + ": " + why);
    if (error) error->clear();
    return dict;
}

}  // namespace engine
