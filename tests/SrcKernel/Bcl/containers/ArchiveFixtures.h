#pragma once
// Archives made by the tests: zip through python3's zipfile, 7z through libarchive's writer.
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> EntryList;  // name, content

// A per-test folder below BRISK_TEST_TMP, emptied first; ends without '/'.
std::string FreshTempDir(const std::string& name);

// A name ending in '/' is a folder entry.
void MakeZip(const std::string& path, const EntryList& entries);
void Make7z(const std::string& path, const EntryList& entries);

std::string ReadWhole(const std::string& path);
bool PathExists(const std::string& path);
