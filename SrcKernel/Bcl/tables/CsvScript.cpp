#include "tables/CsvScript.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <new>

#include <boost/pointer_cast.hpp>

#include "FileSystem/IoServer.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "XMalloc.h"
#include "resource/ResourceLoadThread.h"

namespace {

const char kQuote = '"';


// The stream's bytes a block at a time, or bytes already in memory. Back() moves the read
// position back like a seek of the stream; Finish() leaves the stream right after the
// last byte taken.
class BlockBytes {
public:
    BlockBytes(IFileStream* in, size_t first, size_t most) : m_in(in), m_chunk(first), m_most(most) {}
    BlockBytes(const char* data, size_t size) : m_in(nullptr), m_chunk(0), m_most(0), m_data(data), m_end(size) {}
    ~BlockBytes() { Finish(); }

    bool Get(char& c) {
        if (m_pos == m_end && !Refill()) return false;
        c = m_data[m_pos++];
        return true;
    }
    // The bytes not yet taken (refilled when none are left; 0 at the end).
    size_t Avail() {
        if (m_pos == m_end && !Refill()) return 0;
        return m_end - m_pos;
    }
    const char* Data() const { return m_data + m_pos; }
    // Bytes taken from memory so far.
    size_t Taken() const { return m_pos; }
    void Skip(size_t n) { m_pos += n; }
    void Back(size_t n) {
        if (n <= m_pos || !m_in) {
            m_pos -= n;
            return;
        }
        // Before the block: seek the stream itself and start afresh there.
        m_in->Seek(-static_cast<int64_t>(m_end - m_pos + n));
        m_pos = m_end = 0;
    }
    void Finish() {
        if (!m_in) return;
        if (m_pos < m_end) m_in->Seek(-static_cast<int64_t>(m_end - m_pos));
        m_pos = m_end = 0;
    }

private:
    bool Refill() {
        if (!m_in) return false;
        if (m_buf.size() < m_chunk) m_buf.resize(m_chunk);
        m_data = m_buf.data();
        m_end = m_in->Read(m_buf.data(), static_cast<unsigned long>(m_chunk));
        m_pos = 0;
        if (m_chunk < m_most) m_chunk *= 2;
        return m_end > 0;
    }

    IFileStream* m_in;
    std::vector<char> m_buf;
    size_t m_chunk, m_most;
    const char* m_data = nullptr;
    size_t m_pos = 0, m_end = 0;
};

// GetCSVLine over a byte source; cut tells whether the line went on past the buffer.
// breaks counts the line feeds stored (those inside quotes).
const char* ReadLine(char* buffer, int size, BlockBytes& in, bool& cut, int& breaks) {
    cut = false;
    breaks = 0;
    if (!buffer || size < 1) return nullptr;
    buffer[0] = '\0';
    if (size < 3) return nullptr;
    const int limit = size - 1;
    int stored = 0;
    bool quoted = false;
    bool ended = false;
    char c = 0;
    while (stored < limit) {
        // A run of plain bytes is copied at once.
        const size_t avail = in.Avail();
        if (avail == 0) break;
        const size_t room = static_cast<size_t>(limit - stored);
        const size_t n = avail < room ? avail : room;
        const char* p = in.Data();
        size_t k = 0;
        while (k < n && p[k] != '\r' && p[k] != kQuote && p[k] != '\n') ++k;
        if (k) {
            std::memcpy(buffer + stored, p, k);
            stored += static_cast<int>(k);
            in.Skip(k);
            continue;
        }
        in.Get(c);
        if (c == '\r') continue;
        if (c == kQuote) {
            char next;
            if (!in.Get(next)) {
                buffer[stored++] = c;
                ended = true;
                break;
            }
            if (next == kQuote) {
                if (stored + 2 > limit) {
                    // No room for both: the pair starts the next line.
                    in.Back(2);
                    cut = true;
                    ended = true;
                    break;
                }
                buffer[stored++] = c;
                buffer[stored++] = next;
            } else {
                buffer[stored++] = c;
                quoted = !quoted;
                in.Back(1);
            }
            continue;
        }
        if (c == '\n') {
            if (!quoted) {
                ended = true;
                break;
            }
            ++breaks;
        }
        buffer[stored++] = c;
    }
    if (!ended && stored == limit) {
        // A full buffer: the line break right behind it still belongs to this line.
        size_t skipped = 0;
        bool more = false;
        while ((more = in.Get(c)) && c == '\r') ++skipped;
        if (more && !(c == '\n' && !quoted)) {
            in.Back(skipped + 1);
            cut = true;
        }
    }
    buffer[stored] = '\0';
    return stored ? buffer : nullptr;
}

// True when a stored line ends inside quotes, as the row parser reads it.
bool QuoteOpenIn(const char* line, size_t length) {
    bool quoted = false;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] != kQuote) continue;
        if (i + 1 < length && line[i + 1] == kQuote) ++i;
        else quoted = !quoted;
    }
    return quoted;
}

// One line of bytes in memory read as ReadLine reads it from a stream: from data[pos],
// the stored bytes are written from data[out] on (out <= pos, so the bytes still to read
// stay intact) and pos moves past the bytes taken. length is the stored line up to its
// first zero byte.
struct LineInMemory {
    size_t stored = 0, length = 0;
    int breaks = 0;
    bool cut = false;
    bool plain = false;  // ended at a line break with no carriage return or zero byte
};

LineInMemory ScanLine(char* data, size_t size, size_t& pos, size_t out, size_t limit) {
    static const struct Specials {
        bool is[256] = {};
        Specials() { is[size_t('\r')] = is[size_t('\n')] = is[size_t(kQuote)] = is[0] = true; }
    } specials;
    LineInMemory line;
    char* to = data + out;
    size_t i = pos, stored = 0, zero = size_t(-1);
    bool quoted = false, ended = false, newline = false, dropped = false;
    while (stored < limit) {
        // A run of plain bytes is taken at once (and moved only when the text has shrunk).
        const size_t end = size - i < limit - stored ? size : i + (limit - stored);
        size_t k = i;
        while (k < end && !specials.is[static_cast<unsigned char>(data[k])]) ++k;
        if (k > i) {
            if (to + stored != data + i) std::memmove(to + stored, data + i, k - i);
            stored += k - i;
            i = k;
            continue;
        }
        if (i == size) break;
        const char c = data[i++];
        if (c == '\r') {
            dropped = true;
            continue;
        }
        if (c == kQuote) {
            if (i == size) {
                to[stored++] = c;
                ended = true;
                break;
            }
            if (data[i] == kQuote) {
                if (stored + 2 > limit) {
                    // No room for both: the pair starts the next line.
                    --i;
                    line.cut = true;
                    ended = true;
                    break;
                }
                to[stored++] = c;
                to[stored++] = data[i++];
            } else {
                to[stored++] = c;
                quoted = !quoted;
            }
            continue;
        }
        if (c == '\n') {
            if (!quoted) {
                ended = newline = true;
                break;
            }
            ++line.breaks;
        }
        if (c == '\0' && zero == size_t(-1)) zero = stored;
        to[stored++] = c;
    }
    if (!ended && stored == limit) {
        // A full line: the line break right behind it still belongs to this line.
        size_t j = i;
        while (j < size && data[j] == '\r') ++j;
        if (j == size) {
            i = j;
        } else if (data[j] == '\n' && !quoted) {
            i = j + 1;
            newline = true;
        } else {
            line.cut = true;
        }
    }
    pos = i;
    line.stored = stored;
    line.length = zero == size_t(-1) ? stored : zero;
    line.plain = newline && !dropped && zero == size_t(-1);
    return line;
}

}  // namespace

const char* GetCSVLine(char* buffer, int size, IFileStreamPtr stream) {
    bool cut;
    int breaks;
    if (!stream) {
        if (buffer && size >= 1) buffer[0] = '\0';
        return nullptr;
    }
    // Small blocks first: the stream is left right after the line.
    BlockBytes in(stream.get(), 256, 16384);
    return ReadLine(buffer, size, in, cut, breaks);
}

// --- rows

CsvRow::CsvRow() : m_table(nullptr), m_line(nullptr), m_fieldCount(0) {}

CsvRow::CsvRow(Csv* table) : m_table(table), m_line(nullptr), m_fieldCount(0) {
    const int columns = table ? table->GetColCount() : 0;
    if (columns > 0) {
        m_cells = new Variant[static_cast<size_t>(columns)];
        m_size = columns;
    }
}

CsvRow::CsvRow(Csv* table, char* line, bool formatRow) : CsvRow(table, line, formatRow, ',') {}

CsvRow::CsvRow(Csv* table, char* line, bool formatRow, char separator)
    : m_table(table), m_line(nullptr), m_fieldCount(0) {
    if (!line) throw "null";
    const size_t length = std::strlen(line);
    m_line = static_cast<char*>(XMalloc(static_cast<long>(length) + 1, 0));
    if (!m_line) throw std::bad_alloc();
    Parse(line, length, formatRow, separator, m_line);
}

CsvRow::CsvRow(Csv* table, char* line, size_t length, char separator, InPlace)
    : m_table(table), m_line(nullptr), m_fieldCount(0), m_stored(true) {
    Parse(line, length, false, separator, line);
}

CsvRow::~CsvRow() {
    if (m_stored) {
        // A text copy a caller set in a cell is the only thing a cell owns.
        for (int i = 0; i < m_size; ++i)
            if (m_cells[i].GetType() == Variant::enType_String) m_cells[i].~Variant();
        return;
    }
    delete[] m_cells;
    if (m_line) XFree(m_line, 0);
}

Variant& CsvRow::GetData(int column) {
    static Variant empty;
    if (column < 0 || column >= m_size) return empty;
    return m_cells[column];
}

void CsvRow::Parse(const char* line, size_t length, bool formatRow, char separator, char* copy) {
    // Only the starts of fields that become cells are kept, so no row can overrun the table.
    const size_t keep = formatRow ? static_cast<size_t>(kMaxFormatFields)
                                  : static_cast<size_t>(m_table ? m_table->GetColCount() : 0);
    size_t starts[kMaxFormatFields];
    size_t kept = 0;
    if (keep) starts[kept++] = 0;
    int fields = 1;
    bool quoted = false;
    size_t out = 0;
    // copy may be line itself (out never passes i): bytes go one at a time, as the runs
    // between quotes and separators are short.
    for (size_t i = 0; i < length; ++i) {
        const char c = line[i];
        if (c != kQuote && c != separator) {
            copy[out++] = c;
        } else if (c == kQuote) {
            if (i + 1 < length && line[i + 1] == kQuote) {
                copy[out++] = kQuote;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted) {  // the separator
            copy[out++] = '\0';
            if (kept < keep) starts[kept++] = out;
            ++fields;
        } else {
            copy[out++] = c;
        }
    }
    copy[out] = '\0';
    m_fieldCount = fields;
    m_quoteOpen = quoted;
    const size_t cells = formatRow ? kept : keep;
    if (cells) {
        if (m_stored) {
            m_cells = static_cast<Variant*>(m_table->TakeMade(cells * sizeof(Variant)));
            for (size_t i = 0; i < cells; ++i) ::new (&m_cells[i]) Variant();
        } else {
            m_cells = new Variant[cells];
        }
        m_size = static_cast<int>(cells);
    }
    for (size_t i = 0; i < kept; ++i) m_cells[i].SetString(copy + starts[i]);
}

// --- tables

static_assert(alignof(CsvRow) >= 2 && sizeof(uintptr_t) == sizeof(CsvRow*), "a row's address is even");

Csv::Csv() : m_formatRow(nullptr), m_resourceSize(0) {}

Csv::Csv(const std::string& path) : ResourceObject<ICsvScript>("", path), m_formatRow(nullptr), m_resourceSize(0) {}

Csv::~Csv() { Clear(); }

void Csv::Clear() {
    if (m_formatRow) m_formatRow->Release();
    m_formatRow = nullptr;
    for (size_t i = 0; i < m_count; ++i)
        if (!(m_rows[i] & 1)) reinterpret_cast<CsvRow*>(m_rows[i])->Release();
    std::free(m_rows);
    m_rows = nullptr;
    m_count = m_room = 0;
    m_madeBlocks.clear();
    m_madeBlocks.shrink_to_fit();
    m_madeNext = nullptr;
    m_madeLeft = 0;
    m_long.clear();
    m_long.shrink_to_fit();
    std::free(m_text);
    m_text = nullptr;
}

ICsvRow* Csv::GetData(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_count) return nullptr;
    const uintptr_t entry = __atomic_load_n(&m_rows[row], __ATOMIC_ACQUIRE);
    return entry & 1 ? Make(row) : reinterpret_cast<CsvRow*>(entry);
}

CsvRow* Csv::Make(int row) {
    std::lock_guard<std::mutex> lock(m_making);
    uintptr_t& slot = m_rows[row];
    const uintptr_t entry = __atomic_load_n(&slot, __ATOMIC_RELAXED);
    if (!(entry & 1)) return reinterpret_cast<CsvRow*>(entry);
    const size_t at = entry >> 1;
    char* line = at & kLong ? m_long[at & ~kLong].get() : m_text + at;
    const size_t length = std::strlen(line);
    static_assert(sizeof(TxtRow) == sizeof(CsvRow), "a made row of either kind takes the same room");
    void* room = TakeMade(sizeof(CsvRow));
    CsvRow* made;
    if (m_tab) made = ::new (room) TxtRow(this, line, length, CsvRow::InPlace());
    else made = ::new (room) CsvRow(this, line, length, ',', CsvRow::InPlace());
    __atomic_store_n(&slot, reinterpret_cast<uintptr_t>(made), __ATOMIC_RELEASE);
    return made;
}

void Csv::AddRow(size_t text) {
    if (m_count == m_room) {
        const size_t room = m_room ? m_room * 2 : 256;
        uintptr_t* grown = static_cast<uintptr_t*>(std::realloc(m_rows, room * sizeof(uintptr_t)));
        if (!grown) throw std::bad_alloc();
        m_rows = grown;
        m_room = room;
    }
    m_rows[m_count++] = (uintptr_t(text) << 1) | 1;
}

void* Csv::TakeMade(size_t size) {
    static_assert(alignof(CsvRow) <= 8 && alignof(Variant) <= 8, "the store aligns to 8 bytes");
    size = (size + 7) & ~size_t(7);
    if (size > m_madeLeft) {
        const size_t block = size > (size_t(64) << 10) ? size : size_t(64) << 10;
        m_madeBlocks.emplace_back(new char[block]);
        m_madeNext = m_madeBlocks.back().get();
        m_madeLeft = block;
    }
    void* p = m_madeNext;
    m_madeNext += size;
    m_madeLeft -= size;
    return p;
}

int Csv::GetColCount() { return m_formatRow ? m_formatRow->Size() : 0; }

IFileStreamPtr Csv::LoadScript(const char* path) {
    IIoServer* io = GetIOServer();
    if (!path || !io) return IFileStreamPtr();
    IFileStreamPtr stream = io->OpenFile(XFS::NormalizePath(path), FILE_FLAG_READ, false);
    if (stream) {
        const int64_t length = stream->GetLength();
        m_resourceSize = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    }
    return stream;
}

template <class Row>
bool Csv::Build(IFileStreamPtr stream) {
    Clear();
    m_malformed = false;
    m_tab = std::is_same<Row, TxtRow>::value;
    if (!stream) return false;
    // The rest of the stream into one block, sized from its length (a length that is
    // wrong only costs a regrowth; the first block is bounded).
    const int64_t length = stream->GetLength(), at = stream->GetPosition();
    size_t room = length > at ? static_cast<size_t>(length - at) : 0;
    room = (room < (size_t(256) << 20) ? room : size_t(256) << 20) + 1;
    size_t size = 0;
    m_text = static_cast<char*>(std::malloc(room));
    if (!m_text) throw std::bad_alloc();
    for (;;) {
        if (size == room) {
            room = room < (size_t(1) << 20) ? size_t(1) << 20 : room * 2;
            char* grown = static_cast<char*>(std::realloc(m_text, room));
            if (!grown) throw std::bad_alloc();
            m_text = grown;
        }
        const size_t ask = room - size < (size_t(1) << 30) ? room - size : size_t(1) << 30;
        const unsigned long got = stream->Read(m_text + size, static_cast<unsigned long>(ask));
        if (got == 0) break;
        size += got;
    }
    size_t pos = 0;  // the next byte to read
    struct LeaveStream {  // right after the last byte taken
        IFileStream* in;
        const size_t& pos;
        size_t size;
        ~LeaveStream() {
            if (pos < size) in->Seek(-static_cast<int64_t>(size - pos));
        }
    } leave{stream.get(), pos, size};

    std::vector<char> buffer(kLineBufferSize, '\0');
    bool cut = false;
    int breaks = 0;
    {
        BlockBytes in(m_text, size);
        const bool got = ReadLine(buffer.data(), kLineBufferSize, in, cut, breaks) != nullptr;
        pos = in.Taken();
        if (!got) {
            Clear();
            return false;
        }
    }
    int line = 1;  // physical line where the stored line starts
    auto check = [&](bool quoteOpen) {
        if (g_pTrace && quoteOpen && !cut)
            g_pTrace->TraceErrorLn("%s line %d: a quote is not closed before the line ends", GetName(), line);
        if (g_pTrace && cut)
            g_pTrace->TraceErrorLn("%s line %d: longer than %d bytes, the rest is read as the next row", GetName(),
                                   line, kLineBufferSize - 1);
        line += breaks;
        if (!cut) ++line;
    };
    m_formatRow = new Row(this, buffer.data(), true);
    if (m_formatRow->FieldCount() > CsvRow::kMaxFormatFields && g_pTrace)
        g_pTrace->TraceErrorLn("%s line 1: the format row has %d fields, the first %d are kept", GetName(),
                               m_formatRow->FieldCount(), CsvRow::kMaxFormatFields);
    if (m_formatRow->QuoteOpen()) {
        // The quote swallowed the lines that should have been rows: nothing of it is a table.
        if (g_pTrace) {
            if (cut) g_pTrace->TraceErrorLn("%s line 1: a quote is not closed before the line ends", GetName());
            check(true);
            g_pTrace->TraceErrorLn("%s: not loaded, its format row ends inside quotes", GetName());
        }
        Clear();
        m_malformed = true;
        return false;
    }
    check(false);
    // Each data row's stored line is written over the bytes it was read from, ended by a
    // zero; its cells are made when the row is first asked for.
    const size_t first = pos, limit = static_cast<size_t>(kLineBufferSize - 1);
    size_t out = pos;
    while (pos < size) {
        const LineInMemory stored = ScanLine(m_text, size, pos, out, limit);
        if (stored.stored == 0) break;  // an empty line ends the table
        cut = stored.cut;
        breaks = stored.breaks;
        const char* text = m_text + out;
        if (out + stored.length < pos || pos == size) {  // the block has a byte beyond its end
            m_text[out + stored.length] = '\0';
            AddRow(out);
            out += stored.length + 1;
        } else {
            // No byte left behind it for the zero: the row keeps a copy of its own.
            std::unique_ptr<char[]> copy(new char[stored.length + 1]);
            std::memcpy(copy.get(), text, stored.length);
            copy[stored.length] = '\0';
            text = copy.get();
            m_long.push_back(std::move(copy));
            AddRow(kLong | (m_long.size() - 1));
        }
        check(!stored.plain && QuoteOpenIn(text, stored.length));
        if (m_count == 256 && pos > first) {
            // The rows so far tell how many the rest holds.
            const double more = double(size - pos) / (double(pos - first) / 256.0) * 1.05;
            if (more < 1e8) {
                const size_t room = m_count + static_cast<size_t>(more);
                if (uintptr_t* grown = static_cast<uintptr_t*>(std::realloc(m_rows, room * sizeof(uintptr_t)))) {
                    m_rows = grown;
                    m_room = room;
                }
            }
        }
    }
    if (out < size && size - out > (size_t(64) << 10)) {
        // Give back what the rows do not use (a table that ended early, shrunk lines).
        if (char* shrunk = static_cast<char*>(std::realloc(m_text, out ? out : 1))) m_text = shrunk;
    }
    return true;
}

bool Csv::LoadScript(IFileStreamPtr stream) { return Build<CsvRow>(stream); }

bool Txt::LoadScript(IFileStreamPtr stream) { return Build<TxtRow>(stream); }

bool Csv::Open(bool packaged) {
    ResourceLoadReq request;
    request.resource = m_self;
    request.context.reset(new CSVAsyncContext(packaged, GetName()));
    SetResourceState(RS_QUEUED);
    ResourceLoadThread::GetInstance()->AddLoadRequest(request);
    return true;
}

bool Csv::__AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    boost::shared_ptr<CSVAsyncContext> csv = boost::dynamic_pointer_cast<CSVAsyncContext>(context);
    if (!csv) return false;
    csv->stream = LoadScript(csv->path.c_str());
    if (!csv->stream) {
        if (g_pTrace) g_pTrace->TraceErrorLn("csv read error %s", csv->path);
        return false;
    }
    SetResourceState(RS_IN_MEMORY);
    return true;
}

bool Csv::__AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) {
    if (GetResourceState() == RS_READY) return true;
    boost::shared_ptr<CSVAsyncContext> csv = boost::dynamic_pointer_cast<CSVAsyncContext>(context);
    const bool ok = csv && LoadScript(csv->stream);
    // A broken table is not handed out as a ready one; an empty first line still is.
    if (!m_malformed) SetResourceState(RS_READY);
    return ok;
}
