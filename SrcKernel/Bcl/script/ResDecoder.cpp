#include "script/ResDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ITrace.h"
#include "StringUtil.h"
#include "script/ResObject.h"
#include "script/ResScript.h"

int _find_char(std::string& s, char c, int from) {
    if (from < 0) from = 0;
    if (static_cast<size_t>(from) >= s.size()) return 0;
    const size_t pos = s.find(c, static_cast<size_t>(from));
    return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

static size_t ClampCount(const std::string& s, int n) {
    if (n < 0) return 0;
    return std::min(static_cast<size_t>(n), s.size());
}

const char* _erase_left(std::string& s, int n) {
    s.erase(0, ClampCount(s, n));
    return s.c_str();
}

const char* _left(std::string& s, int n) {
    s.resize(ClampCount(s, n));
    return s.c_str();
}

const char* _mid_len(std::string& s, int from, int len) {
    _erase_left(s, from);
    return _left(s, len);
}

const char* _mid(std::string& s, int from, int to) {
    return _mid_len(s, from, to - from + 1);
}

namespace {

const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};

// atoi's reading (leading blanks, a sign, digits), without its overflow; ids that are
// not in 1 .. 2^31 - 1 give 0, the automatic id.
uint32_t ParseHeaderId(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return 0;
    }
    return negative ? 0 : static_cast<uint32_t>(value);
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The piece without the blanks StringUtil::trim drops.
std::string_view Trimmed(std::string_view piece) {
    while (!piece.empty() && Blank(piece.back())) piece.remove_suffix(1);
    while (!piece.empty() && Blank(piece.front())) piece.remove_prefix(1);
    return piece;
}

bool SameBytes(const char* a, std::string_view b) {
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The piece up to its first zero byte, as a C string would end.
std::string_view ToZero(std::string_view piece) { return piece.substr(0, piece.find('\0')); }

bool SameLetters(const char* a, const char* lower, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if ((a[i] >= 'A' && a[i] <= 'Z' ? a[i] - 'A' + 'a' : a[i]) != lower[i]) return false;
    return true;
}

// The kind of a line whose first '=' is known: settled by the first byte that is not a
// blank or '=', and a line with content is a property when an '=' follows it.
int LineTypeWithEqual(std::string_view line, size_t equal) {
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '=')) ++i;
    if (i == n) return RLT_UNPARSABLE;
    switch (line[i]) {
        case '\r':
        case '\n':
            return RLT_BLANK;
        case '#':
        case '[':
            return RLT_COMMENT;
        case '{':
            return RLT_OPEN;
        case '}':
            return RLT_CLOSE;
        case '/':
            if (i + 1 < n && line[i + 1] == '/') return RLT_COMMENT;
            break;
        case 'O':
        case 'o':
            if (n - (i + 1) >= 5 && SameLetters(line.data() + i + 1, "bject", 5)) return RLT_HEADER;
            break;
        default:
            break;
    }
    if (equal == std::string_view::npos) return RLT_UNPARSABLE;
    if (equal > i) return RLT_PROPERTY;
    return std::memchr(line.data() + i, '=', n - i) ? RLT_PROPERTY : RLT_UNPARSABLE;
}

// The name, type and id of a header line ("Object name:type = id"); false when it names
// no type ('=' before ':').
bool ParseHeader(std::string_view line, size_t lineEqual, std::string_view& name, std::string_view& type, uint32_t& id,
                 bool autoId) {
    const char* const start = line.data();
    line = Trimmed(line);
    line.remove_prefix(std::min<size_t>(6, line.size()));
    const size_t colon = line.find(':');
    // The line's first '=' is known; it is this piece's first unless it lies before it.
    const size_t skipped = static_cast<size_t>(line.data() - start);
    size_t equal = std::string_view::npos;
    if (lineEqual != std::string_view::npos)
        equal = lineEqual >= skipped ? lineEqual - skipped : line.find('=');
    if (equal != std::string_view::npos && equal >= line.size()) equal = std::string_view::npos;
    std::string_view idText;
    if (colon != std::string_view::npos) {
        if (equal != std::string_view::npos && equal < colon) return false;
        name = Trimmed(line.substr(0, colon));
        if (equal != std::string_view::npos) {
            type = Trimmed(line.substr(colon + 1, equal - colon - 1));
            idText = line.substr(equal + 1);
        } else {
            type = Trimmed(line.substr(colon + 1));
        }
    } else {
        type = std::string_view();
        if (equal != std::string_view::npos) {
            name = Trimmed(line.substr(0, equal));
            idText = line.substr(equal + 1);
        } else {
            name = Trimmed(line);
        }
    }
    id = autoId ? 0 : ParseHeaderId(idText);
    return true;
}

}  // namespace

CResDecoder::CResDecoder(ResScript* script, ResObject* /*root*/)
    : m_script(script), m_text(nullptr), m_buffer(nullptr), m_cursor(nullptr), m_end(nullptr) {}

CResDecoder::~CResDecoder() { FreeBuffer(); }

void CResDecoder::FreeBuffer() {
    if (m_text) m_text->Release();
    m_text = nullptr;
    std::free(m_buffer);
    m_buffer = nullptr;
    m_capacity = 0;
    m_cursor = m_end = nullptr;
    m_stream.reset();
    m_streamDone = true;
}

namespace {
// The window the file is read through; it grows only for a longer line.
constexpr size_t kWindow = 256 * 1024;
}  // namespace

bool CResDecoder::Refill() {
    const size_t kept = m_buffer ? static_cast<size_t>(m_end - m_cursor) : 0;
    if (kept && m_cursor != m_buffer) std::memmove(m_buffer, m_cursor, kept);
    if (!m_buffer || kept + 2 >= m_capacity) {
        // No larger than the rest of the file needs.
        const size_t need = kept + static_cast<size_t>(std::min<uint64_t>(m_unread, SIZE_MAX / 4)) + 3;
        const size_t capacity = std::min(m_capacity ? m_capacity * 2 : kWindow, need);
        char* grown = static_cast<char*>(std::realloc(m_buffer, capacity));
        if (!grown) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("%s: no memory for %d bytes", m_script->GetScriptFileName(),
                                       static_cast<long long>(capacity));
            return false;
        }
        m_buffer = grown;
        m_capacity = capacity;
    }
    m_cursor = m_buffer;
    m_end = m_buffer + kept;
    // The window is filled (a stream may give less than asked per read), leaving room for
    // the closing "\r\n".
    size_t room = m_capacity - kept - 2;
    bool ended = m_unread == 0;
    while (room && !ended) {
        const unsigned long want = static_cast<unsigned long>(std::min<uint64_t>(room, m_unread));
        const size_t n = std::min<size_t>(m_stream->Read(m_end, want), want);
        m_end += n;
        m_unread -= n;
        room -= n;
        ended = n == 0 || m_unread == 0;
    }
    if (ended) {
        m_end[0] = '\r';
        m_end[1] = '\n';
        m_end += 2;
        m_streamDone = true;
    }
    return true;
}

bool CResDecoder::ParseFile(IFileStreamPtr stream, bool autoId) {
    if (!stream) return false;
    const int64_t length = stream->GetLength();
    if (length < 0 || length > INT32_MAX - 3) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("%s: object script of %d bytes cannot be read", m_script->GetScriptFileName(),
                                   static_cast<long long>(length));
        return false;
    }
    FreeBuffer();
    // The objects keep their texts in m_text: it lives as long as they do.
    m_text = ScriptText::Create();
    m_stream = stream;
    m_unread = static_cast<uint64_t>(length);
    m_streamDone = false;
    m_failed = false;
    stream->SeekToBegin();
    // A byte-order mark is looked for in the first three bytes of the file.
    while (!m_streamDone && static_cast<uint64_t>(length) - m_unread < 3)
        if (!Refill()) {
            FreeBuffer();
            return false;
        }
    if (static_cast<uint64_t>(length) - m_unread >= 3 && std::memcmp(m_cursor, kBom, 3) == 0) m_cursor += 3;
    const unsigned char ok = ParseToBuffer(autoId);
    m_text->EndLoad();
    const bool failed = m_failed;
    FreeBuffer();
    return ok == 1 && !failed;
}

bool CResDecoder::NextLine(std::string_view& line) {
    for (;;) {
        if (m_cursor && m_cursor < m_end && FindLine(line)) return true;
        if (m_streamDone) return false;
        if (!Refill()) {
            m_cursor = m_end;
            m_streamDone = true;
            m_failed = true;
            return false;
        }
    }
}

bool CResDecoder::FindLine(std::string_view& line) {
    // The line ends at the first line feed or carriage return; its first '=' and whether it
    // holds a zero byte are noted on the way, 16 bytes at a time where SSE2 is there.
    const char* p = m_cursor;
    const char* equal = nullptr;
    bool zero = false;
    bool found = false;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eq = _mm_set1_epi8('='),
                  nul = _mm_setzero_si128();
    while (m_end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned breaks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        const unsigned before = breaks ? (1u << __builtin_ctz(breaks)) - 1 : 0xFFFFu;
        const unsigned equals = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, eq))) & before;
        if (equals && !equal) equal = p + __builtin_ctz(equals);
        zero |= (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul))) & before) != 0;
        if (breaks) {
            p += __builtin_ctz(breaks);
            found = true;
            break;
        }
        p += 16;
    }
#endif
    if (!found)
        for (; p < m_end; ++p) {
            const char c = *p;
            if (c == '\n' || c == '\r') break;
            if (c == '=' && !equal) equal = p;
            zero |= c == '\0';
        }
    m_lineEqual = equal ? static_cast<size_t>(equal - m_cursor) : std::string_view::npos;
    m_lineZero = zero;
    // Without its line break, or with a carriage return whose line feed may be unread, the
    // line is whole only at the end of the text.
    if ((p == m_end || (*p == '\r' && p + 1 == m_end)) && !m_streamDone) return false;
    if (p < m_end) {
        if (*p == '\r' && p + 1 < m_end && p[1] == '\n') ++p;
        ++p;
    }
    line = std::string_view(m_cursor, static_cast<size_t>(p - m_cursor));
    m_cursor += p - m_cursor;
    return true;
}

const char* CResDecoder::GetStringLine(std::string& line) {
    std::string_view piece;
    if (!NextLine(piece)) return nullptr;
    line.assign(piece.data(), piece.size());
    return line.c_str();
}

int CResDecoder::GetLineType(const std::string& line) { return LineTypeWithEqual(line, line.find('=')); }

unsigned char CResDecoder::ParseToBuffer(bool autoId) {
    IResObject* current = m_script->GetResObjectRoot();
    if (!current) return 0;
    int lineNo = 0;
    // The last header read; an opening line without its own takes it again.
    std::string_view name, type;
    const char* nameText = "";
    const char* typeText = "";
    uint32_t announcedId = 0;
    struct Guess {
        const char* text;
        size_t size;
        size_t hash;
    };
    constexpr size_t kGuesses = 32;
    Guess guesses[kGuesses] = {};
    size_t place = 0;  // of the next property line in its object
    std::string_view lastType("", 0);  // the kept copy of the last type read
    std::string_view line;
    while (NextLine(line)) {
        ++lineNo;
        const int kind = LineTypeWithEqual(line, m_lineEqual);
        switch (kind) {
            case RLT_BLANK:
            case RLT_COMMENT:
                break;
            case RLT_HEADER:
                if (ParseHeader(line, m_lineEqual, name, type, announcedId, autoId)) {
                    // Each text ends at its first zero byte, as a C string would.
                    name = ToZero(name);
                    type = ToZero(type);
                    nameText = m_text->Copy(name);
                    if (!(type.size() == lastType.size() && SameBytes(lastType.data(), type))) {
                        size_t typeHash;
                        lastType = std::string_view(m_text->Intern(type, typeHash), type.size());
                    }
                    typeText = lastType.data();
                    break;
                }
                // A header that cannot be read fails like any other line.
                [[fallthrough]];
            case RLT_UNPARSABLE:
                if (g_pTrace)
                    g_pTrace->TraceErrorLn("%s 第 %d 行出现不可解析的语句或语法错误：\n\n%s",
                                           m_script->GetScriptFileName(), lineNo, std::string(line));
                return 0;
            case RLT_OPEN: {
                place = 0;
                const uint32_t parentId = static_cast<uint32_t>(current->GetID());
                ResObject* object = new ResObject(m_script);
                object->SetLoadedInfo(m_text, nameText, typeText);
                object->SetParentID(parentId);
                const uint32_t id = announcedId;
                ResObject* earlier = id && m_script->HasID(id) ? static_cast<ResObject*>(m_script->GetResObject(id))
                                                               : nullptr;
                if (earlier && m_script->Encloses(earlier, current)) {
                    if (g_pTrace)
                        g_pTrace->TraceErrorLn("%s line %d: object %s takes ID(%d) of an object it is inside",
                                               m_script->GetScriptFileName(), lineNo, std::string(nameText), id);
                    delete object;
                    return 0;
                }
                m_script->AddToHashMap(id, object);
                if (earlier) {
                    // The id now leads to this object; the earlier one is freed.
                    m_script->DropReplaced(earlier);
                    current->AddSubObject(object);
                } else {
                    // A fresh id: the parent's list cannot hold it yet.
                    static_cast<ResObject*>(current)->AppendChild(object);
                }
                current = object;
                break;
            }
            case RLT_CLOSE: {
                static_cast<ResObject*>(current)->Compact();
                IResObject* parent = current->GetParentObject();
                current = parent ? parent : m_script->GetResObjectRoot();
                break;
            }
            case RLT_PROPERTY: {
                // Key and value trimmed of the blanks StringUtil::trim drops; each text ends
                // at a zero byte, as a C string would.
                const size_t equal = m_lineEqual;
                std::string_view key = Trimmed(line.substr(0, equal));
                std::string_view value = Trimmed(line.substr(equal + 1));
                if (m_lineZero) {
                    key = ToZero(key);
                    value = ToZero(value);
                }
                // Objects of a file tend to list the same keys in the same order: the key
                // seen at this place of the last object is tried before the look-up.
                size_t hash;
                const char* keyText = nullptr;
                Guess* guess = place < kGuesses ? &guesses[place] : nullptr;
                if (guess && guess->size == key.size() && guess->text && SameBytes(guess->text, key)) {
                    keyText = guess->text;
                    hash = guess->hash;
                } else {
                    keyText = m_text->Intern(key, hash);
                    if (guess) *guess = Guess{keyText, key.size(), hash};
                }
                ++place;
                const std::string_view kept(keyText, key.size());
                // current is the root or an object made above, both ResObjects.
                static_cast<ResObject*>(current)->SetLoadedProperty(m_text, kept, hash, m_text->Copy(value));
                break;
            }
        }
    }
    return 1;
}
