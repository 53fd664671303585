#pragma once
// The audio bridge's Java side: the calling thread's environment (attached when needed),
// one cached instance of the engine's Java helper class, and the two queries the app
// added to that class. Log lines go to the Android log with the tag "brisk".
#include <jni.h>

#include "Java/JniHelper.h"

// The engine's Java helper class.
extern const char kEngineHelperClass[];

// The calling thread's environment, or null (see the log). A thread attached here is
// detached when it ends.
JNIEnv* GetAudioBridgeEnv();
// Makes the cached helper instance; false only without an environment.
bool initAudioBridgeJNI();
// The class of the cached instance (a local reference), or null.
jclass GetAudioBridgeClass(JNIEnv* env);
// Environment, class and static method of the helper class; false when one is missing.
bool GetAudioBridgeStaticMethod(java::JniMethodInfo& info, const char* method, const char* signature);

// The device's network kind: 0 none, 1 Wi-Fi, 2 mobile data; 0 without the Java side.
int GetNetWorkStatus();
// Asks the Java side to copy an asset into the buffer. The buffer's address travels as a
// 32-bit int: an address that does not fit is refused (false).
bool GetAssetsFileData(void* buffer, const char* path);
