#pragma once
// The native entry points the app's Java side calls (the screen-parameter entry is the
// render system's, Java_com_tessel_lib_Helper_nativeSetScreenParams).
#include <jni.h>

// Binds the native methods of the Java classes to the entries above, as the Java side's
// library load does (for a process that starts its own JVM); false when one is missing.
bool RegisterJavaEntries(JNIEnv* env);

extern "C" {
// Stores the VM in the engine's JNI helper; answers JNI 1.4.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
// The engine's renderer start: creates the client and launches it on the first call,
// writes "resume" afterwards.
JNIEXPORT void JNICALL Java_engine_lib_EngineRenderer_nativeInit(JNIEnv* env, jclass cls, jint width, jint height);
// One SDK message, handed to the script entry "NotifySDKMessage" on the main loop.
JNIEXPORT void JNICALL Java_com_tessel_lib_SDKManager_NotifySDKMessage(JNIEnv* env, jclass cls, jstring a, jstring b,
                                                                        jstring c);
}
