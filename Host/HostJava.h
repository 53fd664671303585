#pragma once
// The host's Java side: a real JVM over the stand-in classes (com/tessel/lib and the SDK
// classes, the engine's Java helper and renderer), loaded as the app's Java side loads
// the library.
#include <string>

// Starts the JVM, calls JNI_OnLoad, binds the native methods and makes the audio
// bridge's helper instance. False with the reason.
bool StartHostJava(std::string* why);
// The stand-in's storage answers for the file system of storageDir, installed for the IO
// server.
void AnswerStorageQueries(const std::string& storageDir);
// The stand-in's answer for the installed app package file (the first start copies the
// app's data out of it); false when there is no such file.
bool AnswerAppPackage(const std::string& packageFile);
