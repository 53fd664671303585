#pragma once
// Writers of CSV and TXT tables with a fixed number of columns per row. Each column
// written is followed by the separator, or by a line feed after the row's last column.
#include <cstdio>
#include <string>
#include <vector>

#include "XGeometry.h"

class CsvWriter {
public:
    explicit CsvWriter(int columns);
    virtual ~CsvWriter();

    virtual bool Open(const std::string& path);
    virtual void Close();
    virtual void WriteUtf8Flag();
    virtual void NewRow() { m_column = 0; }
    virtual void WriteCol(long value);
    virtual void WriteCol(bool value);
    virtual void WriteCol(double value);
    virtual void WriteCol(float value);
    virtual void WriteCol(const std::string& text) { WriteCol(text.c_str()); }
    // Quoted when the text holds a line feed or the separator; quotes are doubled.
    virtual void WriteCol(const char* text);
    virtual void WriteCol(const std::vector<long>& values);
    virtual void WriteCol(const std::vector<std::string>& texts);
    virtual void WriteCol(const std::vector<XPoint>& points);
    virtual void WriteCol(const XPoint& point);
    // The text as it is: no quotes, no doubling.
    virtual void WriteString(const char* text);

protected:
    CsvWriter(int columns, char separator);
    void Put(const std::string& bytes);
    void EndColumn();
    static std::string Quoted(const char* text, char separator);

    FILE* m_file;
    int m_columns;
    int m_column;
    char m_separator;
};

class TxtWriter : public CsvWriter {
public:
    explicit TxtWriter(int columns) : CsvWriter(columns, '\t') {}

    using CsvWriter::WriteCol;
    // Each text followed by ',', without quotes.
    void WriteCol(const std::vector<std::string>& texts) override;
};
