#pragma once
// The engine's JNI helper over the process's Java virtual machine: the stored JavaVM*,
// the calling thread's environment, static-method lookup and Java string conversion.
// A thread that a lookup attaches to the VM is detached again when it ends.
#include <jni.h>

#include <string>

namespace java {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference: the caller deletes it
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's environment, attaching the thread when needed; null without
    // a VM or when attaching fails.
    static JNIEnv* getEnv();
    // Attaches the calling thread (which GetEnv found detached); it is detached when the
    // thread ends. Answers the environment or null.
    static JNIEnv* attachCurrentThread();

    // Environment, class and static method id; false (nothing left to delete) when the
    // VM, the class or the method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);

    // The UTF-8 text of a Java string (characters outside the basic plane as four-byte
    // sequences); empty for null.
    static std::string jstring2string(JNIEnv* env, jstring text);
    // A Java string of a UTF-8 text through NewStringUTF: four-byte sequences become the
    // surrogate pairs the JVM's modified UTF-8 expects, and bytes that are not UTF-8
    // become U+FFFD. Null for a null text or when the JVM has no memory left.
    static jstring newStringUTF(JNIEnv* env, const char* text);
};

}  // namespace java
