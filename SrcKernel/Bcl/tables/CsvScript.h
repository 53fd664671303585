#pragma once
// CSV (comma) and TXT (tab) tables: the line reader, the row parsers and the tables as
// loadable resources. Line 1 is the format row, which fixes the column count; the first
// empty line ends the table.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FileSystem/IFileStream.h"
#include "memory/PoolObject.h"
#include "tables/ICsvScript.h"

class Csv;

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
    // Destroys a row of its own; the memory of a row the table made goes with the table.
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
    // Marks a data row parsed in place: its cells point into line, which stays the
    // table's, and are taken from the table's store.
    struct InPlace {};

    CsvRow(Csv* table, char* line, bool formatRow, char separator);
    CsvRow(Csv* table, char* line, size_t length, char separator, InPlace);

private:
    void Parse(const char* line, size_t length, bool formatRow, char separator, char* copy);

    Variant* m_cells = nullptr;
    Csv* m_table;
    char* m_line;  // the row's own copy, or null
    int m_size = 0;
    int m_fieldCount;
    bool m_quoteOpen = false;
    bool m_stored = false;  // made by the table in its store

    friend class Csv;
};

class TxtRow : public CsvRow {
public:
    TxtRow() {}
    explicit TxtRow(Csv* table) : CsvRow(table) {}
    TxtRow(Csv* table, char* line, bool formatRow) : CsvRow(table, line, formatRow, '\t') {}
    ~TxtRow() override {}

private:
    TxtRow(Csv* table, char* line, size_t length, InPlace) : CsvRow(table, line, length, '\t', InPlace()) {}

    friend class Csv;
};

// The load context of a table: the stream opened by the first step.
class CSVAsyncContext : public ResourceAsyncContext {
public:
    CSVAsyncContext(bool packaged, const std::string& path) : ResourceAsyncContext(packaged, path) {}
    IFileStreamPtr stream;
};

// A loaded table keeps its stream's bytes in one block. A data row and its cells are made
// when the row is first asked for (on any thread) and stay until the table is cleared or
// loaded again.
class Csv : public ResourceObject<ICsvScript> {
public:
    // Bytes of the line buffer; a stored line holds one less.
    static constexpr int kLineBufferSize = 16384;

    Csv();
    explicit Csv(const std::string& path);
    ~Csv() override;

    int Bound() const override { return static_cast<int>(m_count); }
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
    // The row object of a data row, made from its text on first use.
    CsvRow* Make(int row);
    // size bytes of the store of made rows, aligned for a row or a cell (under m_making).
    void* TakeMade(size_t size);

    // Appends a data row's entry (what Make reads); throws std::bad_alloc.
    void AddRow(size_t text);

    static constexpr size_t kLong = size_t(1) << (sizeof(size_t) * 8 - 2);

    // The stream's bytes, rewritten in place at load into one zero-ended text per data row.
    char* m_text = nullptr;
    // Per data row, read and written atomically: its row once made (an even address), else
    // twice the offset of its text in m_text (or kLong plus its index in m_long) plus one.
    uintptr_t* m_rows = nullptr;
    size_t m_count = 0, m_room = 0;
    std::vector<std::unique_ptr<char[]>> m_long;  // texts of rows cut at the line limit
    std::mutex m_making;
    std::vector<std::unique_ptr<char[]>> m_madeBlocks;
    char* m_madeNext = nullptr;
    size_t m_madeLeft = 0;
    bool m_tab = false;  // rows are TxtRow
    CsvRow* m_formatRow;
    int m_resourceSize;
    bool m_malformed = false;  // the last load failed on a broken table, not an empty one

    friend class CsvRow;
};

class Txt : public Csv {
public:
    Txt() {}
    explicit Txt(const std::string& path) : Csv(path) {}

    enResourceType GetResourceType() override { return RT_TXT; }
    using Csv::LoadScript;
    bool LoadScript(IFileStreamPtr stream) override;
};
