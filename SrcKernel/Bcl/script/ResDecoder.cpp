#include "script/ResDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "ITrace.h"
#include "StringUtil.h"
#include "XMalloc.h"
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
uint32_t ParseHeaderId(const std::string& text) {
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

std::string Piece(const std::string& line, size_t from, size_t count) {
    std::string piece = line.substr(std::min(from, line.size()), count);
    StringUtil::trim(piece);
    return piece;
}

}  // namespace

CResDecoder::CResDecoder(ResScript* script, ResObject* /*root*/)
    : m_script(script), m_buffer(nullptr), m_cursor(nullptr), m_end(nullptr) {}

CResDecoder::~CResDecoder() { FreeBuffer(); }

void CResDecoder::FreeBuffer() {
    if (m_buffer) XFree(m_buffer, 0);
    m_buffer = nullptr;
    m_cursor = m_end = nullptr;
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
    const uint32_t size = static_cast<uint32_t>(length);
    FreeBuffer();
    m_buffer = static_cast<char*>(XMalloc(static_cast<long>(size) + 3, 0));
    if (!m_buffer) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("%s: no memory for %d bytes", m_script->GetScriptFileName(), size);
        return false;
    }
    stream->SeekToBegin();
    const unsigned long got = size ? stream->Read(m_buffer, size) : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<unsigned long>(got, size));
    m_buffer[n] = '\r';
    m_buffer[n + 1] = '\n';
    m_buffer[n + 2] = '\0';
    m_cursor = m_buffer;
    m_end = m_buffer + n + 2;
    if (n >= 3 && std::memcmp(m_buffer, kBom, 3) == 0) m_cursor += 3;
    const unsigned char ok = ParseToBuffer(autoId);
    FreeBuffer();
    return ok == 1;
}

const char* CResDecoder::GetStringLine(std::string& line) {
    if (!m_cursor || m_cursor >= m_end) return nullptr;
    // The line ends at the first line feed or carriage return.
    const char* p = static_cast<const char*>(std::memchr(m_cursor, '\n', static_cast<size_t>(m_end - m_cursor)));
    if (!p) p = m_end;
    if (const void* cr = std::memchr(m_cursor, '\r', static_cast<size_t>(p - m_cursor))) p = static_cast<const char*>(cr);
    if (p < m_end) {
        if (*p == '\r' && p + 1 < m_end && p[1] == '\n') ++p;
        ++p;
    }
    line.assign(m_cursor, p);
    m_cursor = p;
    return line.c_str();
}

int CResDecoder::GetLineType(const std::string& line) {
    static const std::string kBject("bject");
    bool content = false;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = line[i];
        switch (c) {
            case ' ':
            case '\t':
                break;
            case '\r':
            case '\n':
                if (!content) return RLT_BLANK;
                break;
            case '#':
            case '[':
                if (!content) return RLT_COMMENT;
                break;
            case '/':
                if (i + 1 < n && line[i + 1] == '/' && !content) return RLT_COMMENT;
                content = true;
                break;
            case '{':
                if (!content) return RLT_OPEN;
                break;
            case '}':
                if (!content) return RLT_CLOSE;
                break;
            case '=':
                if (content) return RLT_PROPERTY;
                break;
            case 'O':
            case 'o':
                if (!content && StringUtil::StartsWith(line, i + 1, kBject)) return RLT_HEADER;
                content = true;
                break;
            default:
                content = true;
                break;
        }
    }
    return RLT_UNPARSABLE;
}

bool CResDecoder::ParseHeader(std::string line, std::string& name, std::string& type, uint32_t& id, bool autoId) {
    StringUtil::trim(line);
    _erase_left(line, 6);
    const int colon = _find_char(line, ':', 0);
    const int equal = _find_char(line, '=', 0);
    std::string idText;
    if (colon) {
        if (equal && equal < colon) return false;  // 'Object A = 1:x' names no type
        name = Piece(line, 0, colon - 1);
        if (equal) {
            type = Piece(line, colon, equal - colon - 1);
            idText = line.substr(equal);
        } else {
            type = Piece(line, colon, std::string::npos);
        }
    } else {
        type.clear();
        if (equal) {
            name = Piece(line, 0, equal - 1);
            idText = line.substr(equal);
        } else {
            name = Piece(line, 0, std::string::npos);
        }
    }
    id = autoId ? 0 : ParseHeaderId(idText);
    return true;
}

unsigned char CResDecoder::ParseToBuffer(bool autoId) {
    IResObject* current = m_script->GetResObjectRoot();
    if (!current) return 0;
    int lineNo = 0;
    std::string name, type;
    uint32_t announcedId = 0;
    std::string line;
    while (GetStringLine(line)) {
        ++lineNo;
        const int kind = GetLineType(line);
        switch (kind) {
            case RLT_BLANK:
            case RLT_COMMENT:
                break;
            case RLT_HEADER:
                if (ParseHeader(line, name, type, announcedId, autoId)) break;
                // A header that cannot be read fails like any other line.
                [[fallthrough]];
            case RLT_UNPARSABLE:
                if (g_pTrace)
                    g_pTrace->TraceErrorLn("%s 第 %d 行出现不可解析的语句或语法错误：\n\n%s",
                                           m_script->GetScriptFileName(), lineNo, line);
                return 0;
            case RLT_OPEN: {
                const uint32_t parentId = static_cast<uint32_t>(current->GetID());
                ResObject* object = new ResObject(m_script);
                object->SetObjectInfo(name.c_str(), type.c_str());
                object->SetParentID(parentId);
                const uint32_t id = announcedId;
                ResObject* earlier = id && m_script->HasID(id) ? static_cast<ResObject*>(m_script->GetResObject(id))
                                                               : nullptr;
                if (earlier && m_script->Encloses(earlier, current)) {
                    if (g_pTrace)
                        g_pTrace->TraceErrorLn("%s line %d: object %s takes ID(%d) of an object it is inside",
                                               m_script->GetScriptFileName(), lineNo, name, id);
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
                IResObject* parent = current->GetParentObject();
                current = parent ? parent : m_script->GetResObjectRoot();
                break;
            }
            case RLT_PROPERTY: {
                // Key and value trimmed of the blanks StringUtil::trim drops, cut out once.
                auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
                const size_t equal = line.find('=');
                size_t kb = 0, ke = equal, vb = equal + 1, ve = line.size();
                while (kb < ke && blank(line[kb])) ++kb;
                while (ke > kb && blank(line[ke - 1])) --ke;
                while (vb < ve && blank(line[vb])) ++vb;
                while (ve > vb && blank(line[ve - 1])) --ve;
                // Each text ends at a zero byte, as a C string would; current is the root or
                // an object made above, both ResObjects.
                auto text = [&line](size_t from, size_t count) {
                    const std::string_view piece = std::string_view(line).substr(from, count);
                    return piece.substr(0, piece.find('\0'));
                };
                static_cast<ResObject*>(current)->SetProperty(text(kb, ke - kb), text(vb, ve - vb));
                break;
            }
        }
    }
    return 1;
}
