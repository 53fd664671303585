/*
 * Calls static methods of a Java helper class from native code. initAudioBridgeJNI creates one
 * helper object and keeps it as a global reference; later calls get the class from that object, so
 * they also work on threads where FindClass would not see the application's classes.
 * GetAudioBridgeStaticMethod gathers environment, class and method id for a call, and its users
 * then make the call, clear any Java exception and release the class reference. Until the helper
 * exists, these calls fail with 0 or false.
 */
#include "AudioBridge.h"

#include <atomic>
#include <cstdint>

#include "Android/AndroidLog.h"

const char kEngineHelperClass[] = "engine/lib/EngineHelper";

namespace {

const char kTag[] = "brisk";
std::atomic<jobject> g_helper{nullptr};  // a global reference, kept for the process

}  // namespace

// A JNIEnv belongs to one thread, so it is fetched for each use and must not be stored or passed
// to another thread. A thread unknown to the VM is attached first.
JNIEnv* GetAudioBridgeEnv() {
    JavaVM* vm = java::JniHelper::getJavaVM();
    if (!vm) {
        AndroidLogWrite(ALOG_DEBUG, kTag, "Failed to get the environment: no Java VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (r == JNI_OK) return env;
    if (r == JNI_EDETACHED) {
        env = java::JniHelper::attachCurrentThread();
        if (!env) AndroidLogWrite(ALOG_DEBUG, kTag, "Failed to get the environment using AttachCurrentThread()");
        return env;
    }
    if (r == JNI_EVERSION) AndroidLogWrite(ALOG_DEBUG, kTag, "JNI interface version 1.4 not supported");
    AndroidLogWrite(ALOG_DEBUG, kTag, "Failed to get the environment using GetEnv()");
    return nullptr;
}

// The result says whether an environment was available; it is also true when the helper class is
// absent or cannot be constructed.
bool initAudioBridgeJNI() {
    JNIEnv* env = GetAudioBridgeEnv();
    if (!env) return false;
    if (g_helper.load()) return true;
    jclass cls = env->FindClass(kEngineHelperClass);
    if (!cls) {
        // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until
        // it is cleared.
        env->ExceptionClear();
        return true;
    }
    jmethodID ctor = env->GetMethodID(cls, "<init>", "()V");
    jobject instance = ctor ? env->NewObject(cls, ctor) : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (instance) {
        jobject global = env->NewGlobalRef(instance);
        jobject none = nullptr;
        // Two threads may get here together. The first stores its reference; the other finds
        // g_helper no longer null and deletes its own, so one helper remains.
        if (!g_helper.compare_exchange_strong(none, global)) env->DeleteGlobalRef(global);
        env->DeleteLocalRef(instance);
    }
    env->DeleteLocalRef(cls);
    return true;
}

// Returns a new local reference, which the caller has to delete.
jclass GetAudioBridgeClass(JNIEnv* env) {
    jobject helper = g_helper.load();
    if (!env || !helper) {
        AndroidLogPrint(ALOG_DEBUG, kTag, "Failed to find class of %s", kEngineHelperClass);
        return nullptr;
    }
    return env->GetObjectClass(helper);
}

bool GetAudioBridgeStaticMethod(java::JniMethodInfo& info, const char* method, const char* signature) {
    info = java::JniMethodInfo();
    JNIEnv* env = GetAudioBridgeEnv();
    if (!env) return false;
    jclass cls = GetAudioBridgeClass(env);
    if (!cls) return false;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        AndroidLogPrint(ALOG_DEBUG, kTag, "Failed to find static method id of %s", method);
        return false;
    }
    // On success the caller takes over info.classID and must delete that local reference after the
    // call. On failure info stays empty.
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

// 0 stands for a failed call as well as for a 0 returned by Java.
int GetNetWorkStatus() {
    java::JniMethodInfo info;
    if (!GetAudioBridgeStaticMethod(info, "checkNetWorkState", "()I")) return 0;
    jint kind = info.env->CallStaticIntMethod(info.classID, info.methodID);
    if (info.env->ExceptionCheck()) {
        info.env->ExceptionClear();
        kind = 0;
    }
    info.env->DeleteLocalRef(info.classID);
    return kind;
}

bool GetAssetsFileData(void* buffer, const char* path) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
    if (!path) return false;
    // The Java method takes the address as a 32-bit int, so a buffer above 4 GB is refused here
    // instead of being passed on cut short.
    if (address > UINT32_MAX) {
        AndroidLogWrite(ALOG_DEBUG, kTag, "getAssetsFileData: the buffer address does not fit in an int");
        return false;
    }
    java::JniMethodInfo info;
    if (!GetAudioBridgeStaticMethod(info, "getAssetsFileData", "(Ljava/lang/String;I)Z")) return false;
    jstring text = java::JniHelper::newStringUTF(info.env, path);
    jboolean ok = info.env->CallStaticBooleanMethod(info.classID, info.methodID, text,
                                                    static_cast<jint>(static_cast<uint32_t>(address)));
    if (info.env->ExceptionCheck()) {
        info.env->ExceptionClear();
        ok = JNI_FALSE;
    }
    if (text) info.env->DeleteLocalRef(text);
    info.env->DeleteLocalRef(info.classID);
    return ok != JNI_FALSE;
}
