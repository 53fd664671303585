/*
 * Checks what TxtWriter and CsvWriter put on disk by comparing whole files with literal text.
 * Columns go out one at a time, and the count given to the constructor decides where a line ends.
 * The CSV test also loads its file back through Csv, so quoting has to survive a round trip.
 */
#include <string>
#include <vector>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "tables/CsvScript.h"
#include "tables/CsvWriter.h"

class CsvWriterTest : public FileTest {};

TEST_F(CsvWriterTest, TxtWriterColumnsAndRowEnds) {
    TxtWriter w(3);
    ASSERT_TRUE(w.Open("out.txt"));
    w.WriteCol("a");
    w.WriteCol(std::vector<long>{1, 2});
    w.WriteCol(XPoint(4, 5));
    w.WriteCol("tab\there");
    w.WriteCol(std::vector<std::string>{"x", "y"});
    w.WriteCol(std::vector<std::string>{});
    w.WriteCol(true);
    // NewRow writes no line end here. It restarts the count, so the third line holds the 1 and
    // three more columns.
    w.NewRow();
    w.WriteCol(0.1);
    w.WriteCol(0.5f);
    w.WriteCol(std::vector<XPoint>{XPoint(1, 2), XPoint(3, 4)});
    w.Close();
    EXPECT_EQ("a\t\"1,2,\"\t4,5,\n"
              "\"tab\there\"\tx,y,\t\n"
              "1\t0.10000000000000001\t0.5\t\"1,2,3,4,\"\n",
              ReadFile(writable + "out.txt"));
}

TEST_F(CsvWriterTest, CsvWriterQuotesAndReadsBack) {
    const std::vector<std::string> texts = {"plain", "say \"hi\"", "a,b", "two\nlines", ""};
    {
        CsvWriter w(static_cast<int>(texts.size()));
        ASSERT_TRUE(w.Open("out.csv"));
        w.WriteUtf8Flag();
        for (size_t i = 0; i < texts.size(); ++i) w.WriteCol("h" + std::to_string(i));
        for (const std::string& t : texts) w.WriteCol(t);
        w.WriteCol(static_cast<const char*>(nullptr));
        w.WriteString("raw \"x\"");
        w.WriteCol(-42L);
        w.WriteCol(std::vector<std::string>{"p", "q"});
        w.WriteCol(std::vector<long>{});
    }
    // Close was not called, so the writer's destructor at the end of the block has to complete the
    // file.
    const std::string bytes = ReadFile(writable + "out.csv");
    EXPECT_EQ("\xEF\xBB\xBF" "h0,h1,h2,h3,h4\n"
              "plain,say \"\"hi\"\",\"a,b\",\"two\nlines\",\n"
              ",raw \"x\",-42,\"p,q,\",\n",
              bytes);

    Csv table("out.csv");
    ASSERT_TRUE(table.LoadScript(table.LoadScript("out.csv")));
    ASSERT_EQ(2, table.Bound());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], static_cast<std::string>((*table.GetData(0))[static_cast<int>(i)]));
}

TEST_F(CsvWriterTest, OpenFailureIsReported) {
    // A plain file named "file" makes "file/under.csv" impossible to open.
    WriteFile(writable + "file", "x");
    CsvWriter w(1);
    EXPECT_FALSE(w.Open("file/under.csv"));
    w.WriteCol("ignored");
    w.Close();
}
