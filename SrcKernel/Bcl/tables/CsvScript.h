#pragma once
// CSV (comma) and TXT (tab) tables: the line reader, the row parsers and the tables as
// loadable resources. Line 1 is the format row, which fixes the column count; the first
// empty line ends the table.
#include <string>
#include <vector>

#include "FileSystem/IFileStream.h"
#include "memory/PoolObject.h"
#include "tables/ICsvScript.h"

class Csv;

// The table-wide store of a loaded table: its rows, their cells and their copies of their
// lines, cut from a few large blocks instead of three allocations per row.
class CsvRowStore {
public:
    CsvRowStore() = default;
    ~CsvRowStore() { Clear(); }
    CsvRowStore(const CsvRowStore&) = delete;
    CsvRowStore& operator=(const CsvRowStore&) = delete;

    // size bytes aligned for any row or cell; throws std::bad_alloc.
    void* Take(size_t size);
    // Room for up to most bytes at the end of the store; Commit keeps the first used.
    char* Reserve(size_t most);
    void Commit(size_t used) { Take(used); }
    void Clear();

private:
    std::vector<char*> m_blocks;
    char* m_next = nullptr;
    size_t m_left = 0;
    size_t m_blockSize = 0;
};

// Reads the next line of a table into buffer (at most size - 1 bytes and a zero); null
// when nothing was stored (an empty line or the end of the stream). Quotes keep
// separators and line feeds inside a field; carriage returns are dropped.
const char* GetCSVLine(char* buffer, int size, IFileStreamPtr stream);

class CsvRow : public ICsvRow, public PoolObject<0> {
public:
    // Fields beyond this many are dropped from a format row.
    static constexpr int kMaxFormatFields = 256;

    CsvRow();
    explicit CsvRow(Csv* table);
    // Throws the text "null" for a null line.
    CsvRow(Csv* table, char* line, bool formatRow);
    virtual ~CsvRow();

    Variant& operator[](int column) override { return GetData(column); }
    // Destroys a row of its own; a row of a table's store goes with its table.
    virtual void Release() {
        if (m_stored) this->~CsvRow();
        else delete this;
    }
    virtual int Size() const { return m_size; }
    virtual Variant& GetData(int column);

    // Fields the parsed line held (may exceed Size()).
    int FieldCount() const { return m_fieldCount; }
    // True when the line ended inside quotes.
    bool QuoteOpen() const { return m_quoteOpen; }

protected:
    CsvRow(Csv* table, char* line, bool formatRow, char separator);
    // A data row of length bytes of line, its cells and copy taken from store.
    CsvRow(Csv* table, const char* line, size_t length, char separator, CsvRowStore& store);
    // A data row over a parsed copy in store: kept field starts, cells taken after the row.
    CsvRow(Csv* table, char* copy, const size_t* starts, size_t kept, int fields, CsvRowStore& store);

private:
    void Parse(const char* line, size_t length, bool formatRow, char separator, CsvRowStore* store);
    void Adopt(char* copy, const size_t* starts, size_t kept, size_t cells, CsvRowStore* store);

    Variant* m_cells = nullptr;
    Csv* m_table;
    char* m_line;
    int m_size = 0;
    int m_fieldCount;
    bool m_quoteOpen = false;
    bool m_stored = false;  // cells and copy belong to the table's store

    friend class Csv;
};

class TxtRow : public CsvRow {
public:
    TxtRow() {}
    explicit TxtRow(Csv* table) : CsvRow(table) {}
    TxtRow(Csv* table, char* line, bool formatRow) : CsvRow(table, line, formatRow, '\t') {}
    TxtRow(Csv* table, const char* line, size_t length, char, CsvRowStore& store)
        : CsvRow(table, line, length, '\t', store) {}
    TxtRow(Csv* table, char* copy, const size_t* starts, size_t kept, int fields, CsvRowStore& store)
        : CsvRow(table, copy, starts, kept, fields, store) {}
    ~TxtRow() override {}
};

// The load context of a table: the stream opened by the first step.
class CSVAsyncContext : public ResourceAsyncContext {
public:
    CSVAsyncContext(bool packaged, const std::string& path) : ResourceAsyncContext(packaged, path) {}
    IFileStreamPtr stream;
};

class Csv : public ResourceObject<ICsvScript> {
public:
    // Bytes of the line buffer; a stored line holds one less.
    static constexpr int kLineBufferSize = 16384;

    Csv();
    explicit Csv(const std::string& path);
    ~Csv() override;

    int Bound() const override { return static_cast<int>(m_rows.size()); }
    ICsvRow* GetData(int row) override;
    ICsvRow* operator[](int row) override { return GetData(row); }

    using ResourceObject<ICsvScript>::Open;
    bool Open(bool packaged) override;
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    int GetResourceSize() override { return m_resourceSize; }
    enResourceType GetResourceType() override { return RT_CSV; }

    virtual IFileStreamPtr LoadScript(const char* path);
    virtual bool LoadScript(IFileStreamPtr stream);
    virtual int GetColCount();
    virtual ICsvRow* GetFormatRow() { return m_formatRow; }
    virtual ICsvRow* GetCommentRow() { return GetData(0); }

protected:
    template <class Row>
    bool Build(IFileStreamPtr stream);
    void Clear();

private:
    std::vector<CsvRow*> m_rows;
    CsvRow* m_formatRow;
    int m_resourceSize;
    CsvRowStore m_store;
    bool m_malformed = false;  // the last load failed on a broken table, not an empty one
};

class Txt : public Csv {
public:
    Txt() {}
    explicit Txt(const std::string& path) : Csv(path) {}

    enResourceType GetResourceType() override { return RT_TXT; }
    using Csv::LoadScript;
    bool LoadScript(IFileStreamPtr stream) override;
};
