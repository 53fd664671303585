// Any game path resolves inside its folder (writable directory or assets), or not at all.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <boost/filesystem/path.hpp>

#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"

namespace {

// The trailing slash matters: without it, "/fuzz/writer" would pass as being inside.
const std::string kWritable = "/fuzz/write/";

bool BeginsWithIC(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// Works on the text alone, without touching the disk: "/fuzz/write/../x" becomes "/fuzz/x".
std::string Normal(const std::string& p) { return boost::filesystem::path(p).lexically_normal().generic_string(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::FileUtils::getInstance()->setWritablePath(kWritable);
        return true;
    }();
    (void)ready;
    const std::string path(reinterpret_cast<const char*>(data), size);
    // A NUL would cut the path short wherever it is handled as a C string, so such inputs are
    // skipped.
    if (path.find('\0') != std::string::npos) return 0;

    const std::string unpackaged = XGetFullPath(path, false);
    if (!unpackaged.empty()) {
        // "/fuzz/write" itself, or anything below it.
        const std::string n = Normal(unpackaged) + "/";
        if (!BeginsWithIC(n, kWritable)) std::abort();
        // Resolving must be stable: a resolved path given back comes out unchanged.
        if (XGetFullPath(unpackaged, false) != unpackaged) std::abort();
    }

    const std::string packaged = XGetFullPath(path, true);
    if (!packaged.empty() && !BeginsWithIC(packaged, "/data/data")) {
        if (!BeginsWithIC(packaged, "assets/")) std::abort();
        std::string rest = packaged.substr(7);
        // Leading slashes go first, because a rooted "/../x" would not begin with "../" and would
        // slip past the check below.
        rest.erase(0, rest.find_first_not_of('/'));
        rest = Normal(rest);
        if (rest == ".." || rest.compare(0, 3, "../") == 0) std::abort();
    }
    return 0;
}
