#pragma once
// Static calls into the app's Java side (class com/tessel/lib/Helper and its SDK classes).
#include <string>

class Helper {
public:
    // Path of the device's external storage; empty when the Java method is missing.
    static std::string GetExtStorageDir();
    // The app's Android package name, from the engine.
    static std::string GetPackageName();
    // Total and free bytes of the external storage; 0 when the Java method is missing.
    static long long GetExtStorageTotalSize();
    static long long GetExtStorageAvailSize();

private:
    Helper() = delete;
};
