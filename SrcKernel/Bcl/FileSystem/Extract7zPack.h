#pragma once
// 7z extraction below a destination folder (exported with C linkage).
#include <cstdint>

#include "FileSystem/XZip.h"

extern "C" {

// Progress of 7z extraction: (entry name in UTF-8, is-folder flag, entries done, total, user).
typedef void (*Extract7zProgressCallback)(const char* name, bool isFolder, int done, int total,
                                          void* user);

// 1 when every entry was extracted, 0 otherwise.
__attribute__((visibility("default"))) int Extract7zPack(const char* archivePath,
                                                         const char* destDir,
                                                         Extract7zProgressCallback callback,
                                                         void* user);
}

// Fills n bytes with zero.
void XZeroMemory(void* p, unsigned long n);

// Context of Extrac7zCallback: the user data and a zip-style progress callback.
struct SExtract7zContext {
    void* user;
    UnzipProgressCallback callback;
};

// Adapts a 7z-style progress report to the zip-style callback; answers 1.
int Extrac7zCallback(const char* name, int done, int total, void* context);
