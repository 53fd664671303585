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


// The stream's bytes a block at a time. Back() moves the read position back like a
// seek of the stream; Finish() leaves the stream right after the last byte taken.
class BlockBytes {
public:
    BlockBytes(IFileStream* in, size_t first, size_t most) : m_in(in), m_chunk(first), m_most(most) {}
    ~BlockBytes() { Finish(); }

    bool Get(char& c) {
        if (m_pos == m_end && !Refill()) return false;
        c = m_buf[m_pos++];
        return true;
    }
    // The bytes not yet taken (refilled when none are left; 0 at the end).
    size_t Avail() {
        if (m_pos == m_end && !Refill()) return 0;
        return m_end - m_pos;
    }
    const char* Data() const { return m_buf.data() + m_pos; }
    void Skip(size_t n) { m_pos += n; }
    void Back(size_t n) {
        if (n <= m_pos) {
            m_pos -= n;
            return;
        }
        // Before the block: seek the stream itself and start afresh there.
        m_in->Seek(-static_cast<int64_t>(m_end - m_pos + n));
        m_pos = m_end = 0;
    }
    void Finish() {
        if (m_pos < m_end) m_in->Seek(-static_cast<int64_t>(m_end - m_pos));
        m_pos = m_end = 0;
    }

private:
    bool Refill() {
        if (m_buf.size() < m_chunk) m_buf.resize(m_chunk);
        m_end = m_in->Read(m_buf.data(), static_cast<unsigned long>(m_chunk));
        m_pos = 0;
        if (m_chunk < m_most) m_chunk *= 2;
        return m_end > 0;
    }

    IFileStream* m_in;
    std::vector<char> m_buf;
    size_t m_chunk, m_most;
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

// --- the store

void* CsvRowStore::Take(size_t size) {
    const size_t align = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
    size = (size + align - 1) & ~(align - 1);
    if (size > m_left) {
        // Blocks double from 4 KB to 1 MB, so a small table stays small.
        m_blockSize = m_blockSize ? (m_blockSize < (1u << 20) ? m_blockSize * 2 : m_blockSize) : 4096;
        const size_t bytes = size > m_blockSize ? size : m_blockSize;
        char* block = static_cast<char*>(std::malloc(bytes));
        if (!block) throw std::bad_alloc();
        m_blocks.push_back(block);
        m_next = block;
        m_left = bytes;
    }
    void* p = m_next;
    m_next += size;
    m_left -= size;
    return p;
}

char* CsvRowStore::Reserve(size_t most) {
    if (most > m_left) {
        // Leave the rest of this block: the next one starts with the room asked for.
        m_left = 0;
        char* start = static_cast<char*>(Take(most));
        m_left += static_cast<size_t>(m_next - start);
        m_next = start;
    }
    return m_next;
}

void CsvRowStore::Clear() {
    for (char* block : m_blocks) std::free(block);
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_blockSize = 0;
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
    Parse(line, std::strlen(line), formatRow, separator, nullptr);
}

CsvRow::CsvRow(Csv* table, const char* line, size_t length, char separator, CsvRowStore& store)
    : m_table(table), m_line(nullptr), m_fieldCount(0), m_stored(true) {
    Parse(line, length, false, separator, &store);
}

CsvRow::CsvRow(Csv* table, char* copy, const size_t* starts, size_t kept, int fields, CsvRowStore& store)
    : m_table(table), m_line(nullptr), m_fieldCount(fields), m_stored(true) {
    Adopt(copy, starts, kept, static_cast<size_t>(table->GetColCount()), &store);
}

CsvRow::~CsvRow() {
    if (m_stored) {
        // Only a text copy (set by a caller) owns anything.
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

void CsvRow::Parse(const char* line, size_t length, bool formatRow, char separator, CsvRowStore* store) {
    char* copy;
    if (store) {
        copy = static_cast<char*>(store->Take(length + 1));
    } else {
        copy = m_line = static_cast<char*>(XMalloc(static_cast<long>(length) + 1, 0));
        if (!m_line) throw std::bad_alloc();
    }
    // Only the starts of fields that become cells are kept, so no row can overrun the table.
    const size_t keep = formatRow ? static_cast<size_t>(kMaxFormatFields)
                                  : static_cast<size_t>(m_table ? m_table->GetColCount() : 0);
    size_t starts[kMaxFormatFields];
    size_t kept = 0;
    if (keep) starts[kept++] = 0;
    int fields = 1;
    bool quoted = false;
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        // A run of plain bytes is copied at once.
        size_t k = i;
        while (k < length && line[k] != kQuote && line[k] != separator) ++k;
        if (k > i) {
            std::memcpy(copy + out, line + i, k - i);
            out += k - i;
            i = k;
            if (i == length) break;
        }
        const char c = line[i];
        if (c == kQuote) {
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
    Adopt(copy, starts, kept, formatRow ? kept : keep, store);
}

void CsvRow::Adopt(char* copy, const size_t* starts, size_t kept, size_t cells, CsvRowStore* store) {
    if (cells) {
        m_cells = store ? static_cast<Variant*>(store->Take(cells * sizeof(Variant))) : new Variant[cells];
        if (store)
            for (size_t i = 0; i < cells; ++i) new (&m_cells[i]) Variant();
        m_size = static_cast<int>(cells);
    }
    for (size_t i = 0; i < kept; ++i) m_cells[i].SetString(copy + starts[i]);
}

// --- tables

Csv::Csv() : m_formatRow(nullptr), m_resourceSize(0) {}

Csv::Csv(const std::string& path) : ResourceObject<ICsvScript>("", path), m_formatRow(nullptr), m_resourceSize(0) {}

Csv::~Csv() { Clear(); }

void Csv::Clear() {
    if (m_formatRow) m_formatRow->Release();
    m_formatRow = nullptr;
    for (CsvRow* row : m_rows) {
        if (!row) continue;
        if (row->m_stored) {
            // The store goes whole; only a text copy a caller set in a cell owns anything.
            for (int i = 0; i < row->m_size; ++i)
                if (row->m_cells[i].GetType() == Variant::enType_String) row->m_cells[i].~Variant();
        } else {
            row->Release();
        }
    }
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_store.Clear();
}

ICsvRow* Csv::GetData(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return nullptr;
    return m_rows[static_cast<size_t>(row)];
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
    if (!stream) return false;
    std::vector<char> buffer(kLineBufferSize, '\0');
    bool cut = false;
    BlockBytes in(stream.get(), 64 * 1024, 64 * 1024);
    int breaks = 0;
    if (!ReadLine(buffer.data(), kLineBufferSize, in, cut, breaks)) return false;
    int line = 1;  // physical line where the stored line starts
    auto check = [&](CsvRow* row) {
        if (g_pTrace && row->QuoteOpen() && !cut)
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
            check(m_formatRow);
            g_pTrace->TraceErrorLn("%s: not loaded, its format row ends inside quotes", GetName());
        }
        Clear();
        m_malformed = true;
        return false;
    }
    check(m_formatRow);
    const char separator = std::is_same<Row, TxtRow>::value ? '\t' : ',';
    bool special[256] = {};
    special[static_cast<unsigned char>(separator)] = special[static_cast<unsigned char>(kQuote)] = true;
    special[size_t('\n')] = special[size_t('\r')] = special[0] = true;
    const size_t limit = static_cast<size_t>(kLineBufferSize - 1);
    for (;;) {
        // Most lines lie whole in the block and hold no carriage return or zero byte: then
        // the stored line is the bytes themselves, parsed into the store in the same pass.
        const size_t avail = in.Avail();
        if (avail == 0) break;
        const char* p = in.Data();
        const size_t n = avail < limit ? avail : limit;
        if (p[0] == '\n') {  // an empty line ends the table
            in.Skip(1);
            break;
        }
        char* copy = m_store.Reserve(n + 1);
        const size_t keep = static_cast<size_t>(GetColCount());
        size_t starts[CsvRow::kMaxFormatFields];
        size_t kept = 0;
        if (keep) starts[kept++] = 0;
        int fields = 1, inside = 0;
        bool quoted = false, direct = false;
        size_t k = 0, out = 0;
        while (k < n) {
            const char c = p[k];
            if (!special[static_cast<unsigned char>(c)]) {
                copy[out++] = c;
                ++k;
                continue;
            }
            if (c == separator) {
                if (quoted) {
                    copy[out++] = c;
                } else {
                    copy[out++] = '\0';
                    if (kept < keep) starts[kept++] = out;
                    ++fields;
                }
                ++k;
            } else if (c == kQuote) {
                if (k + 1 >= avail) break;  // the next byte is in the next block
                if (p[k + 1] == kQuote) {
                    if (k + 2 > n) break;
                    copy[out++] = kQuote;
                    k += 2;
                } else {
                    quoted = !quoted;
                    ++k;
                }
            } else if (c == '\n') {
                if (!quoted) {
                    direct = true;
                    break;
                }
                copy[out++] = c;
                ++inside;
                ++k;
            } else {
                break;  // a carriage return or a zero byte
            }
        }
        if (direct) {
            copy[out] = '\0';
            m_store.Commit(out + 1);
            m_rows.push_back(nullptr);
            m_rows.back() = ::new (m_store.Take(sizeof(Row))) Row(this, copy, starts, kept, fields, m_store);
            in.Skip(k + 1);
            cut = false;
            breaks = inside;
            check(m_rows.back());
            if (m_rows.size() == 256) {
                // The rows so far tell how many the rest of the stream holds.
                const int64_t length = stream->GetLength(), at = stream->GetPosition();
                const int64_t done = at - static_cast<int64_t>(in.Avail());
                if (done > 0 && length > done) {
                    const double more = double(length - done) / (double(done) / 257.0) * 1.05;
                    if (more < 1e8) m_rows.reserve(m_rows.size() + static_cast<size_t>(more));
                }
            }
            continue;
        }
        if (!ReadLine(buffer.data(), kLineBufferSize, in, cut, breaks)) break;
        m_rows.push_back(nullptr);
        m_rows.back() = ::new (m_store.Take(sizeof(Row)))
            Row(this, buffer.data(), std::strlen(buffer.data()), separator, m_store);
        check(m_rows.back());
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
