/*
 * Tests a table of C++ handlers that stand for static Java methods, found by class path, name and
 * signature together. A call looks up its handler, runs it on a list of variant values and returns
 * a variant, which the As functions turn into plain types. Calls and failed lookups also leave
 * entries in a record. Table and record are global, so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include "Java/JavaStatic.h"

namespace {

class JavaStaticTest : public ::testing::Test {
protected:
    void TearDown() override {
        java::ClearStaticMethods();
        java::ClearCallRecord();
    }
};

}  // namespace

TEST_F(JavaStaticTest, RegisteredMethodsAnswerAndEveryCallIsRecorded) {
    java::RegisterStaticMethod("com/x/A", "concat", "(Ljava/lang/String;I)Ljava/lang/String;",
                               [](const java::JavaArgs& args) {
                                   return java::JavaValue(java::AsString(args.at(0)) +
                                                          std::to_string(java::AsInt(args.at(1))));
                               });
    ASSERT_TRUE(java::FindStaticMethod("com/x/A", "concat", "(Ljava/lang/String;I)Ljava/lang/String;"));
    const java::JavaValue r = java::CallStaticMethod("com/x/A", "concat", "(Ljava/lang/String;I)Ljava/lang/String;",
                                                     {std::string("n"), int32_t(7)});
    EXPECT_EQ("n7", java::AsString(r));

    // The signature is part of the name: another overload is not found.
    EXPECT_FALSE(java::FindStaticMethod("com/x/A", "concat", "()V"));
    EXPECT_FALSE(java::FindStaticMethod("com/x/B", "concat", "(Ljava/lang/String;I)Ljava/lang/String;"));

    // Four operations came before but only three entries are expected: the successful lookup
    // leaves none, while the call and the two failed lookups leave one each, in order.
    const std::vector<java::JavaCallRecord> record = java::GetCallRecord();
    ASSERT_EQ(3u, record.size());
    EXPECT_EQ("concat", record[0].method);
    EXPECT_TRUE(record[0].found);
    ASSERT_EQ(2u, record[0].args.size());
    EXPECT_EQ("n", java::AsString(record[0].args[0]));
    EXPECT_FALSE(record[1].found);
    EXPECT_EQ("()V", record[1].signature);
    EXPECT_EQ("com/x/B", record[2].classPath);

    java::ClearCallRecord();
    EXPECT_TRUE(java::GetCallRecord().empty());
}

TEST_F(JavaStaticTest, MissingMethodsAnswerVoidAndResultsConvertSafely) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(java::CallStaticMethod("c", "m", "()J", {})));
    java::RegisterStaticMethod("c", "m", "()J", [](const java::JavaArgs&) { return java::JavaValue(int64_t(5)); });
    EXPECT_EQ(5, java::AsLong(java::CallStaticMethod("c", "m", "()J", {})));
    java::UnregisterStaticMethod("c", "m", "()J");
    EXPECT_FALSE(java::FindStaticMethod("c", "m", "()J"));

    // A value of another kind gives the empty result.
    EXPECT_EQ("", java::AsString(java::JavaValue(int32_t(1))));
    // Conversion goes by the kind of value held and does not parse: the text "1" is not the number
    // 1.
    EXPECT_EQ(0, java::AsInt(java::JavaValue(std::string("1"))));
    EXPECT_FALSE(java::AsBool(java::JavaValue()));
    // A 32-bit value is accepted where a 64-bit one is asked for.
    EXPECT_EQ(3, java::AsLong(java::JavaValue(int32_t(3))));
}

TEST_F(JavaStaticTest, HandlersMayCallTheJavaSideThemselves) {
    java::RegisterStaticMethod("c", "inner", "()I", [](const java::JavaArgs&) { return java::JavaValue(int32_t(2)); });
    java::RegisterStaticMethod("c", "outer", "()I", [](const java::JavaArgs&) {
        // Changes the table while a handler from it is running, so a call must not hold a lock or
        // rely on a table position across the handler.
        java::RegisterStaticMethod("c", "later", "()V", nullptr);
        return java::JavaValue(java::AsInt(java::CallStaticMethod("c", "inner", "()I", {})) + 1);
    });
    // The outer handler adds 1 to the inner one's 2.
    EXPECT_EQ(3, java::AsInt(java::CallStaticMethod("c", "outer", "()I", {})));
    EXPECT_TRUE(java::FindStaticMethod("c", "later", "()V"));
    // An entry with a null handler counts as found, yet calling it answers void like a missing
    // method.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(java::CallStaticMethod("c", "later", "()V", {})));
}
