#pragma once
// Loads the sample object script and table through the resource manager and traces them.
#include <string>

// samples: the assets folder; writable: the writable folder (ends with '/').
// Answers how many of the two samples loaded.
int LoadSampleData(const std::string& samples, const std::string& writable);
