/*
 * Normalises an entry name and refuses one that is rooted, names a drive or does not resolve below
 * the destination.
 */
#include "FileSystem/ArchiveEntryPath.h"

#include "RelativePath.h"

bool MakeSafeEntryPath(const std::string& name, std::string& out) {
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    // Separators are unified by now, so this test also catches a leading backslash.
    if (!path.empty() && path[0] == '/') return false;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return false;

    std::string result;
    if (!ResolveRelativePath(path, result)) return false;
    if (!result.empty() && path.back() == '/') result += '/';
    out = result;
    return true;
}
