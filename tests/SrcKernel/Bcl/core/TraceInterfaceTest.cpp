/*
 * Checks how the Trace methods of ITrace turn their arguments into a level and a text. The small
 * ITrace below implements the queue call by storing both, so each test can compare what arrives
 * there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ITrace.h"

namespace {

// Records what reaches the queue.
class RecordingTrace : public ITrace {
public:
    void Release() override {}
    void SetTraceSink(ITraceSink*) override {}
    void SetShowTraceLevel(long) override {}
    long GetShowTraceLevel() override { return TL_NORMAL; }
    bool PutToTraceQueue(enTraceLevel level, const XStringData& text) override {
        // Copies the characters, so the record does not depend on how long the caller's text
        // lives.
        lines.emplace_back(level, std::string(text.data()));
        return true;
    }
    std::vector<std::pair<int, std::string>> lines;
};

// Without further arguments the text is not treated as a format, so percent signs are harmless in
// it. The numbers 10, 20 and 30 are the debug, normal and error levels.
TEST(TraceInterface, PlainFormsQueueTextUnchangedAtTheirLevel) {
    RecordingTrace t;
    t.TraceDebugLn("a %d");
    t.TraceLn("b %s");
    t.TraceErrorLn(std::string("c"));
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0], std::make_pair(10, std::string("a %d")));
    EXPECT_EQ(t.lines[1], std::make_pair(20, std::string("b %s")));
    EXPECT_EQ(t.lines[2], std::make_pair(30, std::string("c")));
}

TEST(TraceInterface, TemplatesFormatEachValueByItsType) {
    RecordingTrace t;
    char name[8] = "abc";
    // 2.25 lies exactly between 2.2 and 2.3 and is printed as 2.2, since the tie goes to the even
    // digit.
    t.TraceLn("%s=%d (%s) %.1f", name, -7, std::string("x"), 2.25f);
    t.TraceErrorLn("%d items", 3u);
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0].second, "abc=-7 (x) 2.2");
    EXPECT_EQ(t.lines[1], std::make_pair(30, std::string("3 items")));
}

// A wrong number of arguments or a broken format throws out of the trace call itself, so a
// caller's format must match its arguments.
TEST(TraceInterface, FormatErrorsReachTheCallerAndQueueNothing) {
    RecordingTrace t;
    EXPECT_THROW(t.TraceLn("%d", 1, 2), boost::io::too_many_args);
    EXPECT_THROW(t.TraceLn("%d %d", 1), boost::io::too_few_args);
    EXPECT_THROW(t.TraceErrorLn("%", 1), boost::io::bad_format_string);
    EXPECT_TRUE(t.lines.empty());
}

}  // namespace
