#pragma once
// The test process's one Java VM over the stand-in classes, started with -Xcheck:jni
// (wrong-thread use, bad references and unchecked exceptions end the process or warn).
#include <gtest/gtest.h>

#include <cstdio>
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
