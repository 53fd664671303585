/*
 * Connects the Java side to the client: the load hook stores the VM, the renderer hook launches
 * the client once, and the SDK hook turns three Java strings into one message for it.
 * RegisterJavaEntries binds native methods explicitly, one per class. Only the SDK hook copes with
 * a client that is gone, by logging and dropping the message.
 */
#include "JavaEntries.h"

#include <string>

#include "Android/AndroidLog.h"
#include "AudioBridge.h"
#include "Client.h"
#include "Engine/Director.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "Java/JniHelper.h"

namespace {
const char kTag[] = "brisk";
}

bool RegisterJavaEntries(JNIEnv* env) {
    // Signatures are in JNI notation: (IIF)V takes two ints and a float and returns nothing. One
    // that differs from the Java declaration does not bind.
    struct Entry {
        const char* cls;
        JNINativeMethod method;
    } entries[] = {
        {"com/tessel/lib/SDKManager",
         {const_cast<char*>("NotifySDKMessage"),
          const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
          reinterpret_cast<void*>(&Java_com_tessel_lib_SDKManager_NotifySDKMessage)}},
        {"engine/lib/EngineRenderer",
         {const_cast<char*>("nativeInit"), const_cast<char*>("(II)V"),
          reinterpret_cast<void*>(&Java_engine_lib_EngineRenderer_nativeInit)}},
        {"com/tessel/lib/Helper",
         {const_cast<char*>("nativeSetScreenParams"), const_cast<char*>("(IIF)V"),
          reinterpret_cast<void*>(&Java_com_tessel_lib_Helper_nativeSetScreenParams)}},
    };
    // A null env gives false; otherwise each entry is tried, even after one has failed.
    bool all = env != nullptr;
    for (Entry& e : entries) {
        if (!env) break;
        jclass cls = env->FindClass(e.cls);
        const bool bound = cls && env->RegisterNatives(cls, &e.method, 1) == JNI_OK;
        // A failed lookup or binding leaves a Java exception pending, which must be cleared before
        // the next FindClass.
        if (!bound) env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
        all = all && bound;
    }
    return all;
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    java::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_engine_lib_EngineRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    // An existing OpenGL view marks an earlier launch; without this return a repeated call would
    // run OnLaunch again.
    if (engine::Director::getInstance()->getOpenGLView()) {
        AndroidLogWrite(ALOG_DEBUG, kTag, "resume");
        return;
    }
    AndroidLogWrite(ALOG_DEBUG, kTag, "nativeinit");
    const std::string line = "nativeinit ok. window width " + std::to_string(width) + ", window height " +
                             std::to_string(height);
    AndroidLogWrite(ALOG_DEBUG, kTag, line.c_str());
    Client* client = Client::GetInstance();
    // A failure here is only logged, and the launch goes on.
    if (!initAudioBridgeJNI()) AndroidLogWrite(ALOG_DEBUG, kTag, "initAudioBridgeJNI failed");
    client->OnLaunch();
}

JNIEXPORT void JNICALL Java_com_tessel_lib_SDKManager_NotifySDKMessage(JNIEnv* env, jclass, jstring a, jstring b,
                                                                        jstring c) {
    // These copies own the text, so the pointers passed below are valid only until this function
    // returns.
    const std::string ta = java::JniHelper::jstring2string(env, a);
    const std::string tb = java::JniHelper::jstring2string(env, b);
    const std::string tc = java::JniHelper::jstring2string(env, c);
    // After the client's exit no client is built on this thread: the message is dropped.
    if (Client::DeliverSDKMessage(ta.c_str(), tb.c_str(), tc.c_str())) return;
    const std::string line = "NotifySDKMessage with no client, dropped: " + ta;
    AndroidLogWrite(ALOG_DEBUG, kTag, line.c_str());
    if (g_pTrace) g_pTrace->TraceErrorLn(XStringData(line));
}
