#pragma once
// The JVM of the shell's Java tests: started once per process over the stand-in
// classes, loaded as the Java side loads the library (JNI_OnLoad, the native methods
// bound), with the Android log captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Android/AndroidLog.h"
#include "JavaEntries.h"
#include "support/JavaTestVm.h"

inline JavaVM* LoadTestJavaSide(bool full) {
    static JavaVM* vm = [full] {
        JavaVM* v = TestJavaVM(full);
        if (!v) return v;
        JNI_OnLoad(v, nullptr);
        RegisterJavaEntries(TestJavaEnv());  // the older set has no nativeSetScreenParams
        return v;
    }();
    return vm;
}

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, LoadTestJavaSide(kFullJavaSide));
        java::TakeStandInCalls();
        java::ClearStandInAnswers();
        AndroidLogSetCapture(true);
        AndroidLogClearCapture();
    }
    void TearDown() override {
        AndroidLogSetCapture(false);
        AndroidLogClearCapture();
    }
    // The log lines of one tag since the last call, all at debug priority.
    static std::vector<std::string> Log(const char* tag) {
        std::vector<std::string> out;
        for (const AndroidLogEntry& e : AndroidLogCaptured()) {
            EXPECT_EQ(ALOG_DEBUG, e.prio) << e.text;
            if (e.tag == tag) out.push_back(e.text);
        }
        AndroidLogClearCapture();
        return out;
    }
    static const bool kFullJavaSide;
};
