#include "HostJava.h"

#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>

#include "AudioBridge.h"
#include "Client.h"
#include "Java/JavaVm.h"
#include "JavaEntries.h"

bool StartHostJava(std::string* why) {
    // With -Xrs the JVM leaves signals such as SIGINT and SIGTERM to the process.
    JavaVM* vm = java::CreateJavaVM(java::StandInClassPath(true), {"-Xrs"}, why);
    if (!vm) return false;
    // Called by hand where loading the library from Java would call it, and before the environment
    // is first asked for.
    JNI_OnLoad(vm, nullptr);
    const bool bound = RegisterJavaEntries(java::JniHelper::getEnv());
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
        // Block counts are in units of f_frsize: 1,000,000 blocks of 4096 bytes are 4,096,000,000,
        // too much for 32 bits. If statvfs fails, only the folder is answered.
        const int64_t unit = static_cast<int64_t>(st.f_frsize);
        java::SetStandInAnswer("Helper.GetExtStorageTotalSize", std::to_string(static_cast<int64_t>(st.f_blocks) * unit));
        java::SetStandInAnswer("Helper.GetExtStorageAvailSize", std::to_string(static_cast<int64_t>(st.f_bavail) * unit));
    }
    InstallDeviceStorage();
}

bool AnswerAppPackage(const std::string& packageFile) {
    std::error_code ec;
    if (packageFile.empty() || !std::filesystem::is_regular_file(packageFile, ec)) return false;
    java::SetStandInAnswer("EngineHelper.getApkPath", std::filesystem::absolute(packageFile, ec).string());
    return !ec;
}
