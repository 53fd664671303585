#pragma once
// The host's answers to the Java side's static methods.
#include <string>

// GetExtStorageDir/TotalSize/AvailSize, answered for the file system of storageDir.
void AnswerStorageQueries(const std::string& storageDir);
