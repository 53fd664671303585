#pragma once
// Loads the sample object script and table through the resource manager and traces them.
#include <string>

// The first start's copy of the packaged data: samples/Data into the writable folder
// (which ends with '/'), where tables and pictures are read.
bool CopyPackagedData(const std::string& samples, const std::string& writable);

// Answers how many of the two samples loaded.
int LoadSampleData();
