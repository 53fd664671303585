/*
 * Tests the wrapper around parsed JSON: XParseJsonString gives an object pointer, or a null one on
 * failure, and the getters take a name and a default. A RecordingTrace is set up before the calls,
 * because part of the contract is what gets traced and at which level. The iterator walks the
 * elements of an object or an array.
 */
#include <gtest/gtest.h>

#include "support/RecordingTrace.h"
#include "json/XJsonObject.h"

namespace {

TEST(JsonObject, GettersAnswerMembersOrDefaults) {
    RecordingTrace trace;
    XJsonObjectPtr o = XParseJsonString(
        R"({"a": 1, "s": "txt", "big": 12345678901, "t": true, "o": {"x": 2}, "l": [1, 2]})");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetInt32Value("a", 7), 1);
    EXPECT_EQ(o->GetInt32Value("b", 7), 7);
    EXPECT_EQ(o->GetTimeValue("a", 0), 1);
    EXPECT_EQ(o->GetStringValue("s", "d"), "txt");
    EXPECT_EQ(o->GetStringValue("a", "d"), "1");  // jsoncpp's conversion
    EXPECT_EQ(o->GetStringValue("none", "d"), "d");
    EXPECT_EQ(o->GetInt64Value("big", 0), 12345678901LL);
    EXPECT_TRUE(o->GetBoolValue("t", false));
    EXPECT_TRUE(o->GetBoolValue("none", true));

    EXPECT_FALSE(o->GetObjectValue("b"));
    XJsonObjectPtr inner = o->GetObjectValue("o");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetInt32Value("x", 0), 2);
    // A missing member is an ordinary case: the default comes back without any trace line.
    EXPECT_TRUE(trace.lines.empty());
}

TEST(JsonObject, ValuesOfAnotherTypeGiveTheDefaultAndATrace) {
    RecordingTrace trace;
    XJsonObjectPtr o = XParseJsonString(R"({"o": {"x": 2}, "big": 12345678901, "l": [1]})");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetStringValue("o", "d"), "d");
    // 12345678901 does not fit into 32 bits, so the default is returned and not a cut-off number.
    EXPECT_EQ(o->GetInt32Value("big", 5), 5);
    EXPECT_TRUE(trace.Has(TL_ERROR, "json value o"));
    // An array has no members by name.
    XJsonObjectPtr list = o->GetObjectValue("l");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetInt32Value("x", 3), 3);
    EXPECT_FALSE(list->GetObjectValue("x"));
}

// The rejected text may hold secrets, so the error line says only that parsing failed, and the
// content appears at debug level. A trailing comma in an array is refused like any other bad
// input.
TEST(JsonObject, ParseFailureTracesWithoutTheTextAtErrorLevel) {
    RecordingTrace trace;
    EXPECT_FALSE(XParseJsonString("{\"password\": \"hunter2\""));
    EXPECT_FALSE(XParseJsonString("not json"));
    EXPECT_FALSE(XParseJsonString("[1, 2,]"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to parse "));
    EXPECT_FALSE(trace.Has(TL_ERROR, "hunter2"));
    EXPECT_FALSE(trace.Has(TL_NORMAL, "hunter2"));
    EXPECT_TRUE(trace.Has(TL_DEBUG, "fail to parse {\"password\": \"hunter2\""));
}

TEST(JsonObject, IteratorWalksEveryElementAndTracesEachAtDebugLevel) {
    RecordingTrace trace;
    XJsonObjectPtr o = XParseJsonString(R"({"a": {"v": 1}, "b": {"v": 2}, "c": {"v": 3}})");
    ASSERT_TRUE(o);
    XJsonObjectIterator it(o);
    // All three lines are there before the first Next, so the tracing happens while the iterator
    // is constructed.
    ASSERT_EQ(trace.lines.size(), 3u);
    for (const auto& l : trace.lines) EXPECT_EQ(l.first, TL_DEBUG);
    int sum = 0, count = 0;
    while (it.HasNext()) {
        XJsonObjectPtr e = it.Next();
        ASSERT_TRUE(e);
        sum += e->GetInt32Value("v", 0);
        ++count;
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sum, 6);
    // Going past the end gives a null pointer, so Next may be called without HasNext if its result
    // is checked.
    EXPECT_FALSE(it.Next());

    XJsonObjectIterator list(XParseJsonString("[10, 20]"));
    EXPECT_TRUE(list.HasNext());
    // The braces matter: with parentheses around XJsonObjectPtr() this would declare a function.
    XJsonObjectIterator none{XJsonObjectPtr()};
    EXPECT_FALSE(none.HasNext());
}

}  // namespace
