/*
 * Checks that Helper gets storage facts by calling static methods of a Java class, and the package
 * name from the engine's FileUtils. Tests register lambdas under a class, name and signature, then
 * compare the results, the call record and the captured Android log. All of this state is shared
 * by the process, so TearDown clears it for the next test.
 */
#include <gtest/gtest.h>

#include "Android/AndroidLog.h"
#include "Engine/FileUtils.h"
#include "Helper.h"
#include "Java/JavaStatic.h"

namespace {

const char kHelper[] = "com/tessel/lib/Helper";

class HelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        AndroidLogSetCapture(true);
        AndroidLogClearCapture();
    }
    void TearDown() override {
        AndroidLogSetCapture(false);
        AndroidLogClearCapture();
        java::ClearStaticMethods();
        java::ClearCallRecord();
        // One test changes this name and expects this value at its start, so it is put back after
        // each test.
        engine::FileUtils::getInstance()->setPackageName("com.example.game");
    }
};

// The Android log lines written with the tag "Helper", at debug priority.
std::vector<std::string> Lines() {
    // The priority is checked for every captured entry, including those with other tags, before
    // the tag filter applies.
    std::vector<std::string> out;
    for (const AndroidLogEntry& e : AndroidLogCaptured()) {
        EXPECT_EQ(ALOG_DEBUG, e.prio);
        if (e.tag == "Helper") out.push_back(e.text);
    }
    return out;
}

}  // namespace

TEST_F(HelperTest, StorageQueriesCallTheJavaHelperClass) {
    java::RegisterStaticMethod(kHelper, "GetExtStorageDir", "()Ljava/lang/String;",
                               [](const java::JavaArgs&) { return java::JavaValue(std::string("/mnt/sdcard")); });
    // "()J" is the JNI signature for no arguments and a 64-bit result. 5 << 32 is 21474836480,
    // whose low 32 bits are zero, so a result cut to 32 bits would come out as 0.
    java::RegisterStaticMethod(kHelper, "GetExtStorageTotalSize", "()J",
                               [](const java::JavaArgs&) { return java::JavaValue(int64_t(5) << 32); });
    java::RegisterStaticMethod(kHelper, "GetExtStorageAvailSize", "()J",
                               [](const java::JavaArgs&) { return java::JavaValue(int64_t(77)); });
    EXPECT_EQ("/mnt/sdcard", Helper::GetExtStorageDir());
    EXPECT_EQ(int64_t(5) << 32, Helper::GetExtStorageTotalSize());
    EXPECT_EQ(77, Helper::GetExtStorageAvailSize());

    // The record also keeps lookups that found no method, so only the calls that reached a lambda
    // are counted.
    std::vector<java::JavaCallRecord> calls;
    for (const java::JavaCallRecord& r : java::GetCallRecord())
        if (r.found) calls.push_back(r);
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(kHelper, calls[0].classPath);
    EXPECT_TRUE(calls[0].args.empty());
    // The directory query writes no line when it succeeds; the two size queries do, in call order.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"call GetExtStorageTotalSize", "call GetExtStorageAvailSize"}));
}

TEST_F(HelperTest, MissingJavaMethodsGiveEmptyResults) {
    // Nothing is registered in this test, so each lookup misses. The caller gets an empty string
    // or 0 and has only the log to tell a miss from a real zero.
    EXPECT_EQ("", Helper::GetExtStorageDir());
    EXPECT_EQ(0, Helper::GetExtStorageTotalSize());
    EXPECT_EQ(0, Helper::GetExtStorageAvailSize());
    for (const java::JavaCallRecord& r : java::GetCallRecord()) EXPECT_FALSE(r.found) << r.method;
    // The miss is logged; the "call ..." line is not.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"function GetExtStorageDir not found",
                                                 "function GetExtStorageTotalSize not found",
                                                 "function GetExtStorageAvailSize not found"}));
}

TEST_F(HelperTest, PackageNameComesFromTheEngine) {
    EXPECT_EQ("com.example.game", Helper::GetPackageName());
    engine::FileUtils::getInstance()->setPackageName("org.sample.app");
    EXPECT_EQ("org.sample.app", Helper::GetPackageName());
}
