#pragma once
// The test process's one Java VM over the stand-in classes, started with -Xcheck:jni
// (wrong-thread use and bad references end the process), and a capture of what the JVM
// writes to stdout and stderr (-Xcheck:jni's warnings, local reference overflows among
// them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <string>

#include "Java/JavaVm.h"
#include "Java/JniHelper.h"

// Starts the VM on the first call (full: the whole stand-in set, else the older set).
inline JavaVM* TestJavaVM(bool full) {
    static JavaVM* vm = [full] {
        std::string why;
        JavaVM* v = java::CreateJavaVM(java::StandInClassPath(full), {"-Xcheck:jni", "-Xrs"}, &why);
        if (!v) std::fprintf(stderr, "JavaTestVm: %s\n", why.c_str());
        return v;
    }();
    return vm;
}

inline JNIEnv* TestJavaEnv() {
    JavaVM* vm = java::JniHelper::getJavaVM();
    JNIEnv* env = nullptr;
    if (vm) vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    return env;
}

// Runs the work with the process's stdout and stderr going to a file; answers what was
// written.
inline std::string CaptureProcessOutput(const std::function<void()>& work) {
    const char* tmp = std::getenv("BRISK_TEST_TMP");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/jvm-out-" + std::to_string(getpid());
    std::fflush(nullptr);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        path = "/tmp/jvm-out-" + std::to_string(getpid());
        f = std::fopen(path.c_str(), "w");
    }
    if (!f) return "(no capture file)";
    const int out = dup(1), err = dup(2);
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    work();
    std::fflush(nullptr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    std::fclose(f);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return text;
}
