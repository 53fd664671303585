/*
 * Checks the loading of comma and tab separated tables through Csv and Txt. The first line is the
 * format row and sets the column count; the lines after it are data rows, up to an empty line or
 * the end of the stream. Fixed cases cover quoting, line length limits and broken format rows, and
 * random texts are compared with a second reading made line by line with GetCSVLine and the row
 * classes. Other tests load tables as resources from files, check where the stream is left, and
 * read rows from several threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/script/TraceLines.h"
#include "SrcKernel/Bcl/script/MemStream.h"
#include "SrcKernel/Bcl/script/OpenNow.h"
#include "tables/CsvScript.h"

namespace {

typedef std::vector<std::vector<std::string>> Rows;

// Every data row as texts; an empty cell (type 0) reads "<none>".
Rows Cells(Csv& t) {
    Rows rows;
    for (int r = 0; r < t.Bound(); ++r) {
        CsvRow* row = static_cast<CsvRow*>(t.GetData(r));
        std::vector<std::string> cells;
        for (int c = 0; c < row->Size(); ++c) {
            Variant& v = (*row)[c];
            cells.push_back(v.GetType() == Variant::enType_EMPTY ? "<none>" : static_cast<std::string>(v));
        }
        rows.push_back(cells);
    }
    return rows;
}

struct TableCase {
    const char* name;
    bool tab;
    std::string text;
    int columns;
    Rows rows;
};

// The format row fixes the width: with two columns "1,2,3,4" loses its last two fields and "5"
// gets an empty cell. Carriage returns are dropped, so "\r\n" alone is an empty line and ends the
// table, while a line of two spaces is a row. Inside an open quote separators and line breaks are
// text, which is why the last case yields "open,x" with its line break.
const TableCase kCases[] = {
    {"quoted_separator", false, "a,b,c\nx,\"1,2\",y\n", 3, {{"x", "1,2", "y"}}},
    {"doubled_quotes", false, "a,b,c\na,\"\",b\nq\"\"q,\"say \"\"hi\"\"\",z\n", 3, {{"a", "\"", "b"}, {"q\"q", "say \"hi\"", "z"}}},
    {"line_break_in_quotes", false, "a,b,c\nx,\"line1\nline2\",y\n", 3, {{"x", "line1\nline2", "y"}}},
    {"carriage_returns_dropped", false, "a,b\r\n\"x\r\ny\",z\r\n", 2, {{"x\ny", "z"}}},
    {"extra_and_missing_fields", false, "a,b\n1,2,3,4\n5\n", 2, {{"1", "2"}, {"5", "<none>"}}},
    {"empty_line_ends_table", false, "a\n0\n1\n2\n3\n4\n5\n\n6\n", 1, {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}}},
    {"crlf_empty_line_ends_table", false, "a\r\n0\r\n\r\n1\r\n", 1, {{"0"}}},
    {"blank_line_is_a_row", false, "a,b\n  \n", 2, {{"  ", "<none>"}}},
    {"no_final_break", false, "a,b\n1,2", 2, {{"1", "2"}}},
    {"format_row_only", false, "a,b\n", 2, {}},
    {"bom_is_first_cell_text", false, "\xEF\xBB\xBF" "a,b\n1,2\n", 2, {{"1", "2"}}},
    {"tab_separated", true, "a\tb\tc\nx\t\"1\t2\"\t1,2\n", 3, {{"x", "1\t2", "1,2"}}},
    {"unclosed_quote_runs_to_the_end", false, "a,b\n\"open,x\n", 2, {{"open,x\n", "<none>"}}},
};

// Found by the test library through the namespace of TableCase, so it must stay beside the type.
// Failures then show the case name instead of raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class CsvParse : public ::testing::TestWithParam<TableCase> {};

}  // namespace

TEST_P(CsvParse, RowsAndCells) {
    const TableCase& c = GetParam();
    Csv csv("t.csv");
    Txt txt("t.txt");
    Csv& table = c.tab ? txt : csv;
    ASSERT_TRUE(table.LoadScript(MemStream(c.text)));
    EXPECT_EQ(c.columns, table.GetColCount());
    EXPECT_EQ(c.rows, Cells(table));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CsvParse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& i) { return std::string(i.param.name); });

TEST(CsvTable, RowAndCellBounds) {
    Csv table("t.csv");
    ASSERT_TRUE(table.LoadScript(MemStream("\xEF\xBB\xBF" "id,name\n")));
    // The byte order mark is not skipped. Code that looks up a column by name sees it in the first
    // name.
    EXPECT_EQ("\xEF\xBB\xBF" "id", static_cast<std::string>((*table.GetFormatRow())[0]));
    // This table has no line after its format row, so there is no comment row and Bound is 0.
    EXPECT_EQ(nullptr, table.GetCommentRow());
    EXPECT_EQ(nullptr, table.GetData(-1));
    EXPECT_EQ(nullptr, table.GetData(table.Bound()));
    // Cell indexes outside the row, here 2 and -1 in a row of two, give an empty value, whereas
    // GetData answers a bad row index with null.
    EXPECT_EQ(Variant::enType_EMPTY, (*table.GetFormatRow())[2].GetType());
    EXPECT_EQ(Variant::enType_EMPTY, (*table.GetFormatRow())[-1].GetType());

    Csv empty("e.csv");
    // An empty first line ends the table before it has a format row, so the load fails and "id" is
    // not used in its place.
    EXPECT_FALSE(empty.LoadScript(MemStream("\nid\n")));
    EXPECT_EQ(0, empty.GetColCount());
    EXPECT_EQ(0, empty.Bound());

    // A row built without a line takes its width from the table and has only empty cells.
    CsvRow blank(&table);
    EXPECT_EQ(2, blank.Size());
    EXPECT_EQ(Variant::enType_EMPTY, blank[1].GetType());
    // The exception is a plain C string, so a handler for std::exception would miss it.
    try {
        CsvRow bad(&table, nullptr, false);
        ADD_FAILURE() << "a null line must throw";
    } catch (const char* what) {
        EXPECT_STREQ("null", what);
    }
}

TEST(CsvTable, WideFormatRowAndWideDataRowStayBounded) {
    RecordingTrace trace;
    std::string format, wide;
    for (int i = 0; i < 300; ++i) format += (i ? ",f" : "f") + std::to_string(i);
    for (int i = 0; i < 5000; ++i) wide += std::to_string(i) + ",";
    Csv table("wide.csv");
    ASSERT_TRUE(table.LoadScript(MemStream(format + "\n" + wide + "\n")));
    EXPECT_EQ(CsvRow::kMaxFormatFields, table.GetColCount());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "wide.csv line 1: the format row has 300 fields, the first 256 are kept"));
    ICsvRow* row = table.GetData(0);
    ASSERT_NE(nullptr, row);
    // Each field holds its own index, so 255 in the last kept cell shows that nothing was shifted.
    // The remaining fields of the 5000 are dropped.
    EXPECT_EQ(255, static_cast<int>((*row)[255]));
    EXPECT_EQ(256, static_cast<CsvRow*>(row)->Size());
}

TEST(CsvTable, LongLinesSplitAtTheBufferLimit) {
    char buffer[Csv::kLineBufferSize];
    const std::string longLine(20000, 'a');
    IFileStreamPtr in = MemStream(longLine + "\nb\n");
    ASSERT_NE(nullptr, GetCSVLine(buffer, sizeof buffer, in));
    // One byte of the buffer is kept for the final 0, so a piece holds at most 16383 bytes. The
    // rest, 20000 - 16383 = 3617 bytes, comes with the next call and nothing is lost.
    EXPECT_EQ(std::string(16383, 'a'), buffer);
    ASSERT_NE(nullptr, GetCSVLine(buffer, sizeof buffer, in));
    EXPECT_EQ(std::string(20000 - 16383, 'a'), buffer);
    ASSERT_NE(nullptr, GetCSVLine(buffer, sizeof buffer, in));
    EXPECT_STREQ("b", buffer);
    EXPECT_EQ(nullptr, GetCSVLine(buffer, sizeof buffer, in));

    RecordingTrace trace;
    Csv table("long.csv");
    ASSERT_TRUE(table.LoadScript(MemStream("a\nx,\"two\nlines\"\n" + longLine + "\n\"open\n")));
    // The quoted line, two pieces of the long line and the open quote make four rows.
    EXPECT_EQ(4, table.Bound());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "long.csv line 4: longer than 16383 bytes, the rest is read as the next row"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "long.csv line 5: a quote is not closed before the line ends"));

    // A line that fills the buffer exactly keeps its line break: the table goes on.
    trace.Clear();
    Csv exact("exact.csv");
    ASSERT_TRUE(exact.LoadScript(MemStream("a\n" + std::string(16383, 'e') + "\r\nb\n")));
    EXPECT_EQ(2, exact.Bound());
    EXPECT_TRUE(trace.Lines().empty());

    // A doubled quote that would take the last free byte moves whole to the next line.
    char small[8];
    in = MemStream("abcdef\"\"x\n");
    // Seven bytes are usable and six are taken. Splitting the pair would turn an escaped quote
    // into two single ones and change how the rest is read.
    ASSERT_NE(nullptr, GetCSVLine(small, sizeof small, in));
    EXPECT_STREQ("abcdef", small);
    ASSERT_NE(nullptr, GetCSVLine(small, sizeof small, in));
    EXPECT_STREQ("\"\"x", small);
    in = MemStream("abcdef\"x\"\n");
    // A single quote needs only the seventh byte, so it stays on this line.
    ASSERT_NE(nullptr, GetCSVLine(small, sizeof small, in));
    EXPECT_STREQ("abcdef\"", small);
}

namespace {

class CsvResourceTest : public FileTest {
protected:
    template <class T>
    static boost::shared_ptr<T> Load(const std::string& path) {
        return OpenNow(new T(path));
    }
};

}  // namespace

TEST_F(CsvResourceTest, LoadsThroughTheTwoSteps) {
    WriteFile(writable + "cfg/a.txt", "id\tname\n#\tcomment\n1\tone\n");
    // The name is relative and uses a backslash, yet it must find the file written under the
    // writable folder.
    boost::shared_ptr<Txt> txt = Load<Txt>("cfg\\a.txt");
    EXPECT_EQ(RS_READY, txt->GetResourceState());
    EXPECT_EQ(RT_TXT, txt->GetResourceType());
    EXPECT_EQ(2, txt->Bound());
    // The comment line is data row 0, so the first real record has index 1.
    EXPECT_EQ("one", static_cast<std::string>((*(*txt)[1])[1]));
    EXPECT_EQ(static_cast<int>(ReadFile(writable + "cfg/a.txt").size()), txt->GetResourceSize());

    // A file that cannot be read leaves the resource queued, with its type already set.
    boost::shared_ptr<Csv> missing = Load<Csv>("cfg/none.csv");
    EXPECT_EQ(RS_QUEUED, missing->GetResourceState());
    EXPECT_EQ(RT_CSV, missing->GetResourceType());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "csv read error cfg/none.csv"));

    // LoadScript returns false for a table with an empty first line, yet as a resource it becomes
    // ready, with no columns and no rows. Being ready does not prove that there is data.
    WriteFile(writable + "cfg/empty.csv", "\n1,2\n");
    boost::shared_ptr<Csv> empty = Load<Csv>("cfg/empty.csv");
    EXPECT_EQ(RS_READY, empty->GetResourceState());
    EXPECT_EQ(0, empty->GetColCount());
    EXPECT_EQ(0, empty->Bound());
}

TEST_F(CsvResourceTest, SampleTableParses) {
    const char* source = std::getenv("BRISK_SOURCE_DIR");
    // Fatal, because building a std::string from a null pointer below is undefined.
    ASSERT_NE(nullptr, source);
    Txt table("Sample.txt");
    ASSERT_TRUE(table.LoadScript(MemStream(ReadFile(std::string(source) + "/samples/Data/Configs/Sample.txt"))));
    EXPECT_EQ(4, table.GetColCount());
    ASSERT_EQ(4, table.Bound());
    EXPECT_EQ("Old \"Grey\" Bear", static_cast<std::string>((*table[3])[1]));
    // A cell can be read as a list of numbers, negative ones included.
    EXPECT_EQ((std::vector<long>{0, -8, 4, -6}), static_cast<std::vector<long>>((*table[1])[3]));
}

TEST(CsvTable, FormatRowEndingInsideQuotesFailsTheLoad) {
    // The quote would swallow every following line into the format row.
    RecordingTrace trace;
    Csv table("open.csv");
    EXPECT_FALSE(table.LoadScript(MemStream("id,\"name\n#,c\n1,one\n2,two\n")));
    EXPECT_EQ(0, table.GetColCount());
    EXPECT_EQ(0, table.Bound());
    EXPECT_EQ(nullptr, table.GetFormatRow());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "open.csv line 1: a quote is not closed before the line ends"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "open.csv: not loaded, its format row ends inside quotes"));

    // The same table with the quote closed loads.
    Csv fixed("fixed.csv");
    EXPECT_TRUE(fixed.LoadScript(MemStream("id,\"name\"\n#,c\n1,one\n2,two\n")));
    // The "#" line counts as a data row, so there are three.
    EXPECT_EQ(3, fixed.Bound());
}

TEST_F(CsvResourceTest, BrokenTableIsNotReady) {
    // A resource that is not ready is answered as missing by the resource manager.
    WriteFile(writable + "cfg/open.txt", "id\t\"name\n#\tc\n1\tone\n");
    boost::shared_ptr<Txt> open = Load<Txt>("cfg/open.txt");
    EXPECT_NE(RS_READY, open->GetResourceState());
    EXPECT_EQ(0, open->Bound());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "cfg/open.txt: not loaded, its format row ends inside quotes"));
}

namespace {

// The table as the line reader and the row parsers give it, one line at a time.
template <class Row>
Rows ReferenceRows(const std::string& text, Csv& shape, bool& formatOpen) {
    Rows rows;
    std::vector<char> buffer(Csv::kLineBufferSize);
    IFileStreamPtr in = MemStream(text);
    formatOpen = false;
    if (!GetCSVLine(buffer.data(), Csv::kLineBufferSize, in)) return rows;
    // The format row has no table to follow, hence the null; the last argument marks it as the
    // format row.
    Row format(nullptr, buffer.data(), true);
    formatOpen = format.QuoteOpen();
    // A null answer ends the table, so the loop stops at the same place as LoadScript should.
    while (GetCSVLine(buffer.data(), Csv::kLineBufferSize, in)) {
        Row row(&shape, buffer.data(), false);
        std::vector<std::string> cells;
        for (int c = 0; c < row.Size(); ++c) {
            Variant& v = row[c];
            cells.push_back(v.GetType() == Variant::enType_EMPTY ? "<none>" : static_cast<std::string>(v));
        }
        rows.push_back(cells);
    }
    return rows;
}

template <class Table, class Row>
void CheckAgainstReference(const std::string& text, const std::string& what) {
    // Loaded before ReferenceRows runs, since the table also serves as its shape.
    Table table("r");
    const bool ok = table.LoadScript(MemStream(text));
    bool formatOpen = false;
    const Rows reference = ReferenceRows<Row>(text, table, formatOpen);
    // An open format row fails the whole load, so only the failure is checked and the rows are not
    // compared.
    if (formatOpen) {
        EXPECT_FALSE(ok) << what;
        return;
    }
    EXPECT_EQ(reference, Cells(table)) << what;
}

}  // namespace

TEST(CsvTable, LoadMatchesTheLineReaderAndRowParser) {
    // Random tables of separators, quotes, line breaks, carriage returns and zero bytes,
    // some longer than a read block or a line buffer.
    const char alphabet[] = {'a', 'b', ',', '\t', '"', '"', '\n', '\n', '\r', '\0', ' '};
    // The seed is fixed, so a failing round gives the same text on the next run. Changing the
    // order of calls to next changes the texts of all later rounds.
    unsigned seed = 12345;
    // The unsigned arithmetic may wrap. The upper bits are used because the low bits of such a
    // generator repeat quickly; the results run from 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 300; ++round) {
        // Rounds 0 to 279 stay below 200 bytes, and the last 20 have 60000 to 79999, enough to
        // pass several line buffers.
        const size_t length = round < 280 ? next() % 200 : 60000 + next() % 20000;
        std::string text = "a,b,c\ta\n";
        const bool plain = round % 3 == 0;  // mostly letters: long rows across blocks
        for (size_t i = 0; i < length; ++i)
            text += plain && next() % 8 ? 'x' : alphabet[next() % sizeof alphabet];
        // Each of three tries has a one in four chance of inserting up to 19999 letters, more than
        // the 16383 bytes a line can hold. The place may also be inside the format row, the very
        // start or the very end.
        for (int i = 0; i < 3; ++i)
            if (next() % 4 == 0) text.insert(next() % (text.size() + 1), std::string(next() % 20000, 'y'));
        CheckAgainstReference<Csv, CsvRow>(text, "csv round " + std::to_string(round));
        CheckAgainstReference<Txt, TxtRow>(text, "txt round " + std::to_string(round));
    }
}

namespace {

// A stream over some bytes that tells a wrong length.
class WrongLengthStream : public XMemFile {
public:
    // The base class gets the true size, so reads deliver the real bytes and only GetLength
    // answers wrongly.
    WrongLengthStream(const std::string& bytes, int64_t length)
        : XMemFile(Copy(bytes), static_cast<uint32_t>(bytes.size()), "wrong", FILE_FLAG_READ), m_length(length) {}
    int64_t GetLength() override { return m_length; }

private:
    // Static because it runs while the base class is being built, before this object exists.
    static unsigned char* Copy(const std::string& bytes) {
        unsigned char* data = new unsigned char[bytes.size() ? bytes.size() : 1];
        std::memcpy(data, bytes.data(), bytes.size());
        return data;
    }
    int64_t m_length;
};

}  // namespace

TEST(CsvTable, StreamLengthOnlySizesTheFirstRead) {
    std::string text = "id,name\n";
    for (int i = 0; i < 5000; ++i) text += std::to_string(i) + ",\"n " + std::to_string(i) + "\"\n";
    // Three lengths are too small and one is three times too large. All 5000 rows must arrive each
    // time, so the end of the data has to come from reading and not from GetLength.
    for (const int64_t length : {int64_t(0), int64_t(10), int64_t(text.size() / 2), int64_t(text.size()) * 3}) {
        Csv table("t.csv");
        ASSERT_TRUE(table.LoadScript(IFileStreamPtr(new WrongLengthStream(text, length)))) << length;
        ASSERT_EQ(5000, table.Bound()) << length;
        EXPECT_EQ("n 4999", static_cast<std::string>((*table[4999])[1])) << length;
    }
}

TEST(CsvTable, StreamIsLeftRightAfterTheTable) {
    const std::string rest = "after,the\r\ntable\n";
    // Each text ends with the empty line that closes the table, so its size is where the stream
    // must stand afterwards: 9 bytes for the first case. The last case has no data rows but still
    // loads.
    struct Case {
        std::string table;
        int rows;
    } cases[] = {{"a,b\n1,2\n\n", 1}, {"a,b\r\n1,2\r\n\r\n", 1}, {"a\n\n", 0}};
    for (const Case& c : cases) {
        IFileStreamPtr in = MemStream(c.table + rest);
        Csv table("t.csv");
        ASSERT_TRUE(table.LoadScript(in)) << c.table;
        EXPECT_EQ(c.rows, table.Bound()) << c.table;
        // A loader that reads ahead in blocks has to move the stream back to this point, or the
        // next reader would lose its start.
        EXPECT_EQ(static_cast<int64_t>(c.table.size()), in->GetPosition()) << c.table;
        // What follows reads as a table of its own.
        Csv next("n.csv");
        ASSERT_TRUE(next.LoadScript(in));
        ASSERT_EQ(1, next.Bound());
        EXPECT_EQ("table", static_cast<std::string>((*next[0])[0]));
    }
}

TEST(CsvTable, RowsAndCellsStayPutOnceRead) {
    Txt table("t.txt");
    ASSERT_TRUE(table.LoadScript(MemStream("id\tname\n#\tc\n1\t\"one\"\"1\"\n2\ttwo\n")));
    // Row and cell are held across the reads below, as callers may do; neither may be moved or
    // built again.
    ICsvRow* row = table.GetData(1);
    ASSERT_NE(nullptr, row);
    // A reference into the row, not a copy, so the change below is made in the table.
    Variant& name = (*row)[1];
    EXPECT_EQ("one\"1", static_cast<std::string>(name));
    name.SetStringCopy("changed");
    // Reading the other rows must not displace the one already held.
    for (int r = 0; r < table.Bound(); ++r) ASSERT_NE(nullptr, table.GetData(r));
    EXPECT_EQ(row, table.GetData(1));
    EXPECT_EQ(&name, &(*table.GetData(1))[1]);
    // The changed text is still there, so the row was not parsed again from the source line.
    EXPECT_EQ("changed", (*table[1])[1].GetString());
    EXPECT_EQ("two", static_cast<std::string>((*table[2])[1]));
    EXPECT_NE(nullptr, dynamic_cast<TxtRow*>(table.GetData(2)));
}

TEST(CsvTable, RowsFirstReadOnManyThreadsAreOneRow) {
    std::string text = "id,name\n";
    // The comma inside the quotes makes sure that a row is only right if the quotes were followed.
    for (int i = 0; i < 2000; ++i) text += std::to_string(i) + ",\"name, " + std::to_string(i) + "\"\n";
    Csv table("t.csv");
    ASSERT_TRUE(table.LoadScript(MemStream(text)));
    const int rows = table.Bound();
    std::vector<std::vector<ICsvRow*>> seen(4, std::vector<ICsvRow*>(static_cast<size_t>(rows)));
    // One counter and one list per thread, so the threads share only the table. The counts are
    // checked after the join.
    std::vector<int> wrong(seen.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < rows; ++r) {
                ICsvRow* row = table.GetData(r);
                seen[t][static_cast<size_t>(r)] = row;
                if (static_cast<std::string>((*row)[1]) != "name, " + std::to_string(r)) ++wrong[t];
            }
        });
    for (std::thread& t : threads) t.join();
    for (size_t t = 0; t < seen.size(); ++t) {
        EXPECT_EQ(0, wrong[t]);
        // Equal texts would not be enough: the threads must have received the same row objects, or
        // a change made through one pointer would be missing from the other.
        EXPECT_EQ(seen[0], seen[t]);
    }
}
