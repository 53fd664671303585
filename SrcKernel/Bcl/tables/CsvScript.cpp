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

bool ReadByte(IFileStream* stream, char& c) { return stream->Read(&c, 1) == 1; }

}  // namespace

namespace {

// GetCSVLine; cut tells whether the line went on past the buffer.
const char* ReadLine(char* buffer, int size, IFileStream* in, bool& cut) {
    cut = false;
    if (!buffer || size < 1) return nullptr;
    buffer[0] = '\0';
    if (!in || size < 3) return nullptr;
    const int limit = size - 1;
    int stored = 0;
    bool quoted = false;
    bool ended = false;
    char c;
    while (stored < limit && ReadByte(in, c)) {
        if (c == '\r') continue;
        if (c == kQuote) {
            char next;
            if (!ReadByte(in, next)) {
                buffer[stored++] = c;
                ended = true;
                break;
            }
            if (next == kQuote) {
                if (stored + 2 > limit) {
                    // No room for both: the pair starts the next line.
                    in->Seek(-2);
                    cut = true;
                    ended = true;
                    break;
                }
                buffer[stored++] = c;
                buffer[stored++] = next;
            } else {
                buffer[stored++] = c;
                quoted = !quoted;
                in->Seek(-1);
            }
            continue;
        }
        if (c == '\n' && !quoted) {
            ended = true;
            break;
        }
        buffer[stored++] = c;
    }
    if (!ended && stored == limit) {
        // A full buffer: the line break right behind it still belongs to this line.
        int skipped = 0;
        bool more = false;
        while ((more = ReadByte(in, c)) && c == '\r') ++skipped;
        if (more && !(c == '\n' && !quoted)) {
            in->Seek(-(skipped + 1));
            cut = true;
        }
    }
    buffer[stored] = '\0';
    return stored ? buffer : nullptr;
}

}  // namespace

const char* GetCSVLine(char* buffer, int size, IFileStreamPtr stream) {
    bool cut;
    return ReadLine(buffer, size, stream.get(), cut);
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
    std::vector<size_t> starts;
    starts.reserve(keep < 64 ? keep : 64);
    if (keep) starts.push_back(0);
    int fields = 1;
    bool quoted = false;
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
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
            if (starts.size() < keep) starts.push_back(out);
            ++fields;
        } else {
            m_line[out++] = c;
        }
    }
    m_line[out] = '\0';
    m_fieldCount = fields;
    m_quoteOpen = quoted;
    m_cells.resize(formatRow ? starts.size() : keep);
    for (size_t i = 0; i < starts.size(); ++i) m_cells[i].SetString(m_line + starts[i]);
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
    if (!ReadLine(buffer.data(), kLineBufferSize, stream.get(), cut)) return false;
    int line = 1;  // physical line where the stored line starts
    auto check = [&](CsvRow* row) {
        if (g_pTrace && row->QuoteOpen() && !cut)
            g_pTrace->TraceErrorLn("%s line %d: a quote is not closed before the line ends", GetName(), line);
        if (g_pTrace && cut)
            g_pTrace->TraceErrorLn("%s line %d: longer than %d bytes, the rest is read as the next row", GetName(),
                                   line, kLineBufferSize - 1);
        for (const char* p = buffer.data(); *p; ++p)
            if (*p == '\n') ++line;
        if (!cut) ++line;
    };
    m_formatRow = new Row(this, buffer.data(), true);
    if (m_formatRow->FieldCount() > CsvRow::kMaxFormatFields && g_pTrace)
        g_pTrace->TraceErrorLn("%s line 1: the format row has %d fields, the first %d are kept", GetName(),
                               m_formatRow->FieldCount(), CsvRow::kMaxFormatFields);
    check(m_formatRow);
    while (ReadLine(buffer.data(), kLineBufferSize, stream.get(), cut)) {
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
