/*
 * Starts a JVM inside the process and talks to the Recorder Java class through JNI. Each Recorder
 * function hands a lambda to WithRecorder, which finds the method, runs the lambda and cleans up;
 * the lambda makes the call and copies any result out. When the class or method is missing the
 * lambda does not run, and the caller's starting value, such as an empty list, is the answer.
 */
#include "Java/JavaVm.h"

#include "Java/JniHelper.h"

namespace java {
namespace {

const char kRecorderClass[] = "com/tessel/lib/Recorder";

// Calls a static method of the recorder; false when it is missing or threw.
template <typename F>
bool WithRecorder(const char* method, const char* signature, F call) {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, kRecorderClass, method, signature)) return false;
    call(info);
    // Checked here for all the lambdas, so they can return early after a throw and leave the
    // exception to be cleared below.
    const bool threw = info.env->ExceptionCheck();
    if (threw) info.env->ExceptionClear();
    info.env->DeleteLocalRef(info.classID);
    return !threw;
}

}  // namespace

JavaVM* CreateJavaVM(const std::string& classPath, const std::vector<std::string>& options, std::string* why) {
    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + classPath);
    texts.insert(texts.end(), options.begin(), options.end());
    // The options point into the strings of texts, so that list must be complete by now: growing
    // it later could move them.
    std::vector<JavaVMOption> opts(texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        opts[k].optionString = const_cast<char*>(texts[k].c_str());
        opts[k].extraInfo = nullptr;
    }
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = jint(opts.size());
    args.options = opts.data();
    // An option the JVM does not know makes the creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint r = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (r != JNI_OK) {
        if (why) *why = "JNI_CreateJavaVM answered " + std::to_string(r);
        return nullptr;
    }
    return vm;
}

std::vector<std::string> TakeStandInCalls() {
    std::vector<std::string> out;
    WithRecorder("take", "()[Ljava/lang/String;", [&](JniMethodInfo& info) {
        jobjectArray calls = static_cast<jobjectArray>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
        // After a throw there is no array to read, and further JNI calls would have to wait until
        // the exception is cleared.
        if (info.env->ExceptionCheck() || !calls) return;
        const jsize n = info.env->GetArrayLength(calls);
        for (jsize k = 0; k < n; ++k) {
            jstring s = static_cast<jstring>(info.env->GetObjectArrayElement(calls, k));
            out.push_back(JniHelper::jstring2string(info.env, s));
            // Dropped inside the loop, so a long list does not pile up local references.
            info.env->DeleteLocalRef(s);
        }
        info.env->DeleteLocalRef(calls);
    });
    return out;
}

void SetStandInAnswer(const std::string& key, const std::string& value) {
    WithRecorder("answer", "(Ljava/lang/String;Ljava/lang/String;)V", [&](JniMethodInfo& info) {
        jstring k = JniHelper::newStringUTF(info.env, key.c_str());
        jstring v = JniHelper::newStringUTF(info.env, value.c_str());
        info.env->CallStaticVoidMethod(info.classID, info.methodID, k, v);
        // Reached even when the Java method threw; JNI allows DeleteLocalRef while an exception is
        // pending.
        info.env->DeleteLocalRef(k);
        info.env->DeleteLocalRef(v);
    });
}

void ClearStandInAnswers() {
    WithRecorder("clearAnswers", "()V",
                 [&](JniMethodInfo& info) { info.env->CallStaticVoidMethod(info.classID, info.methodID); });
}

int LiveStandInTexts() {
    // Stays -1 when the lookup fails, which keeps that apart from a count of 0.
    int live = -1;
    WithRecorder("liveTexts", "()I", [&](JniMethodInfo& info) {
        live = info.env->CallStaticIntMethod(info.classID, info.methodID);
    });
    return live;
}

std::string StandInClassPath(bool full) { return full ? BRISK_JAVA_FULL_CLASSES : BRISK_JAVA_REDUCED_CLASSES; }

}  // namespace java
