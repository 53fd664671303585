#pragma once
// The updater's file helpers: files written whole, and stage folders moved into place.
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "FileSystem/XZip.h"

namespace update_disk {

// Flushes a file, or a folder's entries, to the disk.
bool SyncPath(const boost::filesystem::path& path);

// Writes bytes as a new file beside path, flushes it and renames it over path, so a crash
// leaves either the old file or the new one.
bool WriteFileWhole(const std::string& path, const std::string& bytes);

// Moves every file under stage to the same place under target, replacing what is there,
// each flushed to the disk first; the named entries of the stage go last, in their order.
// Folders of the stage are made under target too.
bool MoveStageInto(const boost::filesystem::path& stage, const boost::filesystem::path& target,
                   const std::vector<std::string>& last);

// Unpacks the zip package into the folder dest whole or not at all. The entries' declared
// sizes, summed, are checked before the first byte is written against the update
// settings' bound and the free space of dest's disk; then the package is unpacked into
// the stage folder ".patch_stage" in dest and moved into place once every entry came out
// whole. A refused package leaves nothing in dest; each refusal is traced with its entry.
bool UnpackWhole(const std::string& package, const std::string& dest, UnzipProgressCallback callback, void* user);

}  // namespace update_disk
