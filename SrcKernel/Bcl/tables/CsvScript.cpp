#include "tables/CsvScript.h"

#include <climits>
#include <cstring>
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

// --- rows

CsvRow::CsvRow() : m_table(nullptr), m_line(nullptr), m_fieldCount(0) {}

CsvRow::CsvRow(Csv* table) : m_table(table), m_line(nullptr), m_fieldCount(0) {
    if (table) m_cells.resize(static_cast<size_t>(table->GetColCount()));
}

CsvRow::CsvRow(Csv* table, char* line, bool formatRow) : CsvRow(table, line, formatRow, ',') {}

CsvRow::CsvRow(Csv* table, char* line, bool formatRow, char separator)
    : m_table(table), m_line(nullptr), m_fieldCount(0) {
    if (!line) throw "null";
    Parse(line, formatRow, separator);
}

CsvRow::~CsvRow() {
    m_cells.clear();
    if (m_line) XFree(m_line, 0);
}

Variant& CsvRow::GetData(int column) {
    static Variant empty;
    if (column < 0 || static_cast<size_t>(column) >= m_cells.size()) return empty;
    return m_cells[static_cast<size_t>(column)];
}

void CsvRow::Parse(const char* line, bool formatRow, char separator) {
    const size_t length = std::strlen(line);
    m_line = static_cast<char*>(XMalloc(static_cast<long>(length) + 1, 0));
    if (!m_line) throw std::bad_alloc();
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
            std::memcpy(m_line + out, line + i, k - i);
            out += k - i;
            i = k;
            if (i == length) break;
        }
        const char c = line[i];
        if (c == kQuote) {
            if (i + 1 < length && line[i + 1] == kQuote) {
                m_line[out++] = kQuote;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == separator && !quoted) {
            m_line[out++] = '\0';
            if (kept < keep) starts[kept++] = out;
            ++fields;
        } else {
            m_line[out++] = c;
        }
    }
    m_line[out] = '\0';
    m_fieldCount = fields;
    m_quoteOpen = quoted;
    m_cells.resize(formatRow ? kept : keep);
    for (size_t i = 0; i < kept; ++i) m_cells[i].SetString(m_line + starts[i]);
}

// --- tables

Csv::Csv() : m_formatRow(nullptr), m_resourceSize(0) {}

Csv::Csv(const std::string& path) : ResourceObject<ICsvScript>("", path), m_formatRow(nullptr), m_resourceSize(0) {}

Csv::~Csv() { Clear(); }

void Csv::Clear() {
    if (m_formatRow) m_formatRow->Release();
    m_formatRow = nullptr;
    for (CsvRow* row : m_rows) row->Release();
    m_rows.clear();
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
    check(m_formatRow);
    while (ReadLine(buffer.data(), kLineBufferSize, in, cut, breaks)) {
        m_rows.push_back(new Row(this, buffer.data(), false));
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
    SetResourceState(RS_READY);
    return ok;
}
