#pragma once
// Resolves "." and ".." in a relative path whose separators are '/' or '\'.
#include <string>
#include <vector>

// out: the parts joined with '/', empty parts and "." dropped. False (out untouched)
// when a ".." would climb above the path's start.
inline bool ResolveRelativePath(const std::string& relative, std::string& out) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += '/';
        joined += parts[i];
    }
    out.swap(joined);
    return true;
}
