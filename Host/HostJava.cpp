#include "HostJava.h"

#include <sys/statvfs.h>

#include <cstdint>

#include "Java/JavaStatic.h"

namespace {
const char kHelperClass[] = "com/tessel/lib/Helper";
}

void AnswerStorageQueries(const std::string& storageDir) {
    java::RegisterStaticMethod(kHelperClass, "GetExtStorageDir", "()Ljava/lang/String;",
                               [storageDir](const java::JavaArgs&) { return java::JavaValue(storageDir); });
    auto bytes = [storageDir](bool freeOnly) {
        struct statvfs st;
        if (statvfs(storageDir.c_str(), &st) != 0) return int64_t(0);
        return static_cast<int64_t>(freeOnly ? st.f_bavail : st.f_blocks) * static_cast<int64_t>(st.f_frsize);
    };
    java::RegisterStaticMethod(kHelperClass, "GetExtStorageTotalSize", "()J",
                               [bytes](const java::JavaArgs&) { return java::JavaValue(bytes(false)); });
    java::RegisterStaticMethod(kHelperClass, "GetExtStorageAvailSize", "()J",
                               [bytes](const java::JavaArgs&) { return java::JavaValue(bytes(true)); });
}
