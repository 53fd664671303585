#include "Helper.h"

#include "Android/AndroidLog.h"
#include "Engine/FileUtils.h"
#include "Java/JavaStatic.h"

namespace {

const char kHelperClass[] = "com/tessel/lib/Helper";
const char kLogTag[] = "Helper";

// Looks the static method up; a miss writes "function <name> not found".
bool FindMethod(const char* classPath, const char* method, const char* signature, const char* missingName) {
    if (java::FindStaticMethod(classPath, method, signature)) return true;
    if (missingName) {
        const std::string line = std::string("function ") + missingName + " not found";
        AndroidLogWrite(ALOG_DEBUG, kLogTag, line.c_str());
    }
    return false;
}

}  // namespace

std::string Helper::GetExtStorageDir() {
    if (!FindMethod(kHelperClass, "GetExtStorageDir", "()Ljava/lang/String;", "GetExtStorageDir")) return std::string();
    return java::AsString(java::CallStaticMethod(kHelperClass, "GetExtStorageDir", "()Ljava/lang/String;", {}));
}

std::string Helper::GetPackageName() { return engine::FileUtils::getInstance()->getPackageName(); }

long long Helper::GetExtStorageTotalSize() {
    if (!FindMethod(kHelperClass, "GetExtStorageTotalSize", "()J", "GetExtStorageTotalSize")) return 0;
    AndroidLogWrite(ALOG_DEBUG, kLogTag, "call GetExtStorageTotalSize");
    return java::AsLong(java::CallStaticMethod(kHelperClass, "GetExtStorageTotalSize", "()J", {}));
}

long long Helper::GetExtStorageAvailSize() {
    if (!FindMethod(kHelperClass, "GetExtStorageAvailSize", "()J", "GetExtStorageAvailSize")) return 0;
    AndroidLogWrite(ALOG_DEBUG, kLogTag, "call GetExtStorageAvailSize");
    return java::AsLong(java::CallStaticMethod(kHelperClass, "GetExtStorageAvailSize", "()J", {}));
}
