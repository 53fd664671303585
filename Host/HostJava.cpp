#include "HostJava.h"

#include <sys/statvfs.h>

#include <cstdint>

#include "AudioBridge.h"
#include "Client.h"
#include "IRenderSystem.h"
#include "Java/JavaVm.h"
#include "JavaEntries.h"

bool StartHostJava(std::string* why) {
    JavaVM* vm = java::CreateJavaVM(java::StandInClassPath(true), {"-Xrs"}, why);
    if (!vm) return false;
    JNI_OnLoad(vm, nullptr);
    JNIEnv* env = java::JniHelper::getEnv();
    const bool bound =
        env &&
        java::RegisterNative(env, "com/tessel/lib/SDKManager", "NotifySDKMessage",
                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                             reinterpret_cast<void*>(&Java_com_tessel_lib_SDKManager_NotifySDKMessage)) &&
        java::RegisterNative(env, "engine/lib/EngineRenderer", "nativeInit", "(II)V",
                             reinterpret_cast<void*>(&Java_engine_lib_EngineRenderer_nativeInit)) &&
        java::RegisterNative(env, "com/tessel/lib/Helper", "nativeSetScreenParams", "(IIF)V",
                             reinterpret_cast<void*>(&Java_com_tessel_lib_Helper_nativeSetScreenParams));
    if (!bound) {
        *why = "the native methods of the Java stand-in classes could not be bound";
        return false;
    }
    if (!initAudioBridgeJNI()) {
        *why = "the audio bridge found no Java environment";
        return false;
    }
    return true;
}

void AnswerStorageQueries(const std::string& storageDir) {
    java::SetStandInAnswer("Helper.GetExtStorageDir", storageDir);
    struct statvfs st;
    if (statvfs(storageDir.c_str(), &st) == 0) {
        const int64_t unit = static_cast<int64_t>(st.f_frsize);
        java::SetStandInAnswer("Helper.GetExtStorageTotalSize", std::to_string(static_cast<int64_t>(st.f_blocks) * unit));
        java::SetStandInAnswer("Helper.GetExtStorageAvailSize", std::to_string(static_cast<int64_t>(st.f_bavail) * unit));
    }
    InstallDeviceStorage();
}
