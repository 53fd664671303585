#include <gtest/gtest.h>

#include <thread>

#include "Java/JniCall.h"
#include "Java/JniHelper.h"
#include "support/JavaTestVm.h"

namespace {

class JniHelperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { java::JniHelper::setJavaVM(TestJavaVM(true)); }
    void SetUp() override {
        ASSERT_NE(nullptr, java::JniHelper::getJavaVM());
        // Taking the calls also empties the list, so the result is dropped here just to start from
        // nothing.
        java::TakeStandInCalls();
        java::ClearStandInAnswers();
    }
};

// The number of live Java threads.
int JavaThreadCount() {
    // This is itself a Java call, so the thread that asks is attached and counts too.
    java::StaticCall call("java/lang/Thread", "activeCount", "()I");
    return call.callInt();
}

}  // namespace

TEST_F(JniHelperTest, LookupsAnswerFalseForMissingClassesAndMethodsWithNothingPending) {
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
        bool found;
    } cases[] = {
        {"com/tessel/lib/Helper", "GetExtStorageDir", "()Ljava/lang/String;", true},
        {"com/tessel/lib/Helper", "GetExtStorageDir", "()V", false},  // the signature is part of the name
        {"com/tessel/lib/Helper", "noSuchMethod", "()V", false},
        {"com/tessel/lib/NoSuchClass", "f", "()V", false},
        {"engine/lib/EngineRenderer", "setAnimationInterval", "(D)V", true},
    };
    JNIEnv* env = TestJavaEnv();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.signature);
        java::JniMethodInfo info;
        EXPECT_EQ(c.found, java::JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.signature));
        // A failed JNI lookup leaves a Java exception pending, and most JNI functions must not be
        // called until it is cleared.
        EXPECT_FALSE(env->ExceptionCheck());
        // The class reference is null on every failure, also when the class exists and only the
        // method or signature does not match.
        EXPECT_EQ(c.found, info.classID != nullptr);
        // After a successful lookup the caller owns this local reference.
        if (info.classID) env->DeleteLocalRef(info.classID);
    }
}

TEST_F(JniHelperTest, CallsPassArgumentsInOrderAndConvertResults) {
    {
        java::StaticCall call("com/tessel/lib/UmengSocial", "setPlayerInfo", "(Ljava/lang/String;IILjava/lang/String;)V");
        ASSERT_TRUE(call.found());
        call.callVoid({java::Text("lv"), java::Int(3), java::Int(-4), java::Text(nullptr)});
    }
    // The value is 5 * 2^32, so a result cut to 32 bits would come back as 0.
    java::SetStandInAnswer("Helper.GetExtStorageTotalSize", "21474836480");
    java::SetStandInAnswer("Helper.RequestLogin", "true");
    EXPECT_EQ(21474836480LL, java::StaticCall("com/tessel/lib/Helper", "GetExtStorageTotalSize", "()J").callLong());
    EXPECT_TRUE(java::StaticCall("com/tessel/lib/Helper", "RequestLogin", "()Z").callBool());
    EXPECT_EQ((std::vector<std::string>{"UmengSocial.setPlayerInfo(lv, 3, -4, null)",
                                        "Helper.GetExtStorageTotalSize()", "Helper.RequestLogin()"}),
              java::TakeStandInCalls());
}

TEST_F(JniHelperTest, TextsCrossInBothDirectionsAsUtf8) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},            // CJK
        {"a\xf0\x9f\x98\x80z", "a\xf0\x9f\x98\x80z"},                        // outside the basic plane
        {"bad\xff\xc3(", "bad\xef\xbf\xbd\xef\xbf\xbd("},                    // not UTF-8
        {"\xed\xa0\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},          // an encoded surrogate
        {"", ""},
    };
    // Each text is stored through one call and read back through another. JNI's own UTF functions
    // use a modified form without four-byte sequences, so the emoji needs a real conversion. Bytes
    // that are not UTF-8 become U+FFFD: \xff and the lone \xc3 give one each while "(" survives,
    // and the encoded surrogate gives one for each of its three bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        java::StaticCall set("com/tessel/lib/Helper", "SetPasteboardContext", "(Ljava/lang/String;)V");
        set.callVoid({java::Text(c.in)});
        java::StaticCall get("com/tessel/lib/Helper", "GetPasteboardContext", "()Ljava/lang/String;");
        EXPECT_EQ(c.out, get.callString());
    }
}

TEST_F(JniHelperTest, WorkerThreadsAttachOnDemandAndDetachWhenTheyEnd) {
    const int before = JavaThreadCount();
    int during = 0;
    std::thread worker([&] {
        java::StaticCall call("com/tessel/lib/Helper", "GetExtStorageDir", "()Ljava/lang/String;");
        EXPECT_EQ("/sdcard", call.callString());
        // Counted on the worker after its first call, while it is still attached.
        during = JavaThreadCount();
    });
    // The join must come before both checks: it makes during readable here and lets the worker's
    // end detach it from the VM.
    worker.join();
    EXPECT_EQ(before + 1, during);
    EXPECT_EQ(before, JavaThreadCount());
}

TEST_F(JniHelperTest, CallsLeaveNoTextReferenceBehind) {
    // The test's thread never leaves its native frame: a local reference not deleted
    // keeps its text alive through a collection, which the stand-in counts.
    JNIEnv* env = TestJavaEnv();
    // Later counts are absolute, so the test needs to start with no live text.
    ASSERT_EQ(0, java::LiveStandInTexts());
    {
        java::JniMethodInfo info;
        ASSERT_TRUE(java::JniHelper::getStaticMethodInfo(info, "com/tessel/lib/Helper", "installApp",
                                                         "(Ljava/lang/String;)V"));
        jstring kept = java::JniHelper::newStringUTF(env, "kept");
        env->CallStaticVoidMethod(info.classID, info.methodID, kept);
        EXPECT_EQ(1, java::LiveStandInTexts());  // the detector sees a held reference
        env->DeleteLocalRef(kept);
        env->DeleteLocalRef(info.classID);
    }
    // Covers both directions, the argument text made for a call and the result text returned by
    // one. Twenty rounds make a leak in either add up.
    for (int k = 0; k < 20; ++k) {
        java::StaticCall call("com/tessel/lib/Helper", "SetPasteboardContext", "(Ljava/lang/String;)V");
        call.callVoid({java::Text("x")});
        java::StaticCall get("com/tessel/lib/Helper", "GetPasteboardContext", "()Ljava/lang/String;");
        get.callString();
    }
    java::ClearStandInAnswers();  // the answer map holds the last text itself
    EXPECT_EQ(0, java::LiveStandInTexts());
}

TEST_F(JniHelperTest, WithoutAVmNothingIsFound) {
    // The VM is set only once for the suite, so it is kept here and put back at the end; otherwise
    // the setup of later tests would fail.
    JavaVM* vm = java::JniHelper::getJavaVM();
    java::JniHelper::setJavaVM(nullptr);
    java::JniMethodInfo info;
    EXPECT_FALSE(java::JniHelper::getStaticMethodInfo(info, "com/tessel/lib/Helper", "RequestLogin", "()Z"));
    // Null even though this thread has used the VM before, so no environment from earlier calls
    // may be handed out.
    EXPECT_EQ(nullptr, java::JniHelper::getEnv());
    java::JniHelper::setJavaVM(vm);
}
