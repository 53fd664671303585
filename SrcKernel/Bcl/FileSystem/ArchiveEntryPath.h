#pragma once
// Names of archive entries as they may be written below a destination folder.
#include <string>

// Turns an entry name into a relative path below its destination: '\\' and '/' are
// both separators, "." parts are dropped and ".." parts are resolved. Answers false
// (out untouched) when the name is absolute, starts with a drive, or has a ".." that
// would leave the folder. A trailing separator is kept (folder entries).
bool MakeSafeEntryPath(const std::string& name, std::string& out);
