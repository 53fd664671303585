#include "JavaEntries.h"

#include <string>

#include "Android/AndroidLog.h"
#include "AudioBridge.h"
#include "Client.h"
#include "Engine/Director.h"
#include "Java/JniHelper.h"

namespace {
const char kTag[] = "brisk";
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    java::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_engine_lib_EngineRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    if (engine::Director::getInstance()->getOpenGLView()) {
        AndroidLogWrite(ALOG_DEBUG, kTag, "resume");
        return;
    }
    AndroidLogWrite(ALOG_DEBUG, kTag, "nativeinit");
    const std::string line = "nativeinit ok. window width " + std::to_string(width) + ", window height " +
                             std::to_string(height);
    AndroidLogWrite(ALOG_DEBUG, kTag, line.c_str());
    Client* client = Client::GetInstance();
    if (!initAudioBridgeJNI()) AndroidLogWrite(ALOG_DEBUG, kTag, "initAudioBridgeJNI failed");
    client->OnLaunch();
}

JNIEXPORT void JNICALL Java_com_tessel_lib_SDKManager_NotifySDKMessage(JNIEnv* env, jclass, jstring a, jstring b,
                                                                        jstring c) {
    const std::string ta = java::JniHelper::jstring2string(env, a);
    const std::string tb = java::JniHelper::jstring2string(env, b);
    const std::string tc = java::JniHelper::jstring2string(env, c);
    Client::GetInstance()->NotifySDKMessage(ta.c_str(), tb.c_str(), tc.c_str());
}
