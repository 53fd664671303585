/*
 * Turns typed values into separated text, one column per call, and appends it to a file. The
 * WriteCol overloads format their value and pass it through WriteString, or through Quoted for
 * plain text; both end in EndColumn, which alone decides between separator and line feed. Open
 * must succeed first, since without a file the bytes are dropped while the column count still
 * advances.
 */
#include "tables/CsvWriter.h"

#include <boost/lexical_cast.hpp>

#include "FileSystem/XFS.h"

CsvWriter::CsvWriter(int columns) : CsvWriter(columns, ',') {}

CsvWriter::CsvWriter(int columns, char separator)
    : m_file(nullptr), m_columns(columns), m_column(0), m_separator(separator) {}

CsvWriter::~CsvWriter() { Close(); }

bool CsvWriter::Open(const std::string& path) {
    Close();
    m_file = XFS::OpenFileX(path, "wt", false);
    m_column = 0;
    return m_file != nullptr;
}

void CsvWriter::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void CsvWriter::Put(const std::string& bytes) {
    if (m_file && !bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), m_file);
}

// With three columns, the first two calls put the separator; the third puts a line feed and resets
// the count to 0.
void CsvWriter::EndColumn() {
    ++m_column;
    if (m_column < m_columns) {
        Put(std::string(1, m_separator));
    } else {
        Put("\n");
        m_column = 0;
    }
}

// Written at the current position and not counted as a column, so call it before the first column.
void CsvWriter::WriteUtf8Flag() { Put("\xEF\xBB\xBF"); }

// Quotes are doubled even when no enclosing quotes are added: a"b becomes a""b, and CsvRow::Parse
// folds such a pair back to one quote inside or outside quotes.
std::string CsvWriter::Quoted(const char* text, char separator) {
    if (!text) return std::string();
    std::string out;
    bool quote = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' || *p == separator) quote = true;
        out += *p;
        if (*p == '"') out += '"';
    }
    return quote ? "\"" + out + "\"" : out;
}

void CsvWriter::WriteCol(const char* text) {
    Put(Quoted(text, m_separator));
    EndColumn();
}

void CsvWriter::WriteString(const char* text) {
    if (text) Put(text);
    EndColumn();
}

void CsvWriter::WriteCol(long value) { WriteString(std::to_string(value).c_str()); }

// The cast selects the long overload; a plain int would be ambiguous between the numeric ones.
void CsvWriter::WriteCol(bool value) { WriteCol(static_cast<long>(value ? 1 : 0)); }

void CsvWriter::WriteCol(double value) { WriteString(boost::lexical_cast<std::string>(value).c_str()); }

void CsvWriter::WriteCol(float value) { WriteCol(static_cast<double>(value)); }

void CsvWriter::WriteCol(const XPoint& point) {
    WriteString((std::to_string(point.x) + "," + std::to_string(point.y) + ",").c_str());
}

// The values 1 and 2 become "1,2," with the quotes, so the list stays one field.
void CsvWriter::WriteCol(const std::vector<long>& values) {
    if (values.empty()) return WriteString("");
    std::string text = "\"";
    for (long v : values) text += std::to_string(v) + ",";
    WriteString((text + "\"").c_str());
}

void CsvWriter::WriteCol(const std::vector<std::string>& texts) {
    if (texts.empty()) return WriteString("");
    std::string text = "\"";
    for (const std::string& t : texts) text += t + ",";
    WriteString((text + "\"").c_str());
}

// Points (1,2) and (3,4) are flattened to "1,2,3,4,".
void CsvWriter::WriteCol(const std::vector<XPoint>& points) {
    std::vector<long> flat;
    flat.reserve(points.size() * 2);
    for (const XPoint& p : points) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    WriteCol(flat);
}

void TxtWriter::WriteCol(const std::vector<std::string>& texts) {
    if (texts.empty()) return WriteString("");
    std::string text;
    for (const std::string& t : texts) text += t + ",";
    WriteString(text.c_str());
}
