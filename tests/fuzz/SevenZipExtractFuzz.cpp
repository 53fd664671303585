// Any bytes as a 7z archive in a scratch folder: extraction writes only inside the
// destination and answers 0 or 1.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine/FileUtils.h"
#include "FileSystem/Extract7zPack.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once per process; the process id keeps fuzzers running side by side out of each other's
    // folder.
    static const std::string dir = [] {
        const std::string d = "/tmp/brisk-fuzz-7z-" + std::to_string(getpid()) + "/";
        fs::create_directories(d);
        engine::FileUtils::getInstance()->setWritablePath(d);
        return d;
    }();
    const std::string path = dir + "in.7z";
    const std::string out = dir + "out";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int rc = Extract7zPack(path.c_str(), out.c_str(), nullptr, nullptr);
    if (rc != 0 && rc != 1) std::abort();
    std::error_code ec;
    const std::string root = fs::weakly_canonical(out, ec).string();
    // If extraction left no out folder, the iterator sets ec and the loop is skipped.
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Links and ".." are resolved first, so an entry that is a symbolic link to a place
        // elsewhere fails the prefix test.
        const std::string p = fs::weakly_canonical(it->path(), ec).string();
        if (p.compare(0, root.size(), root) != 0) std::abort();
    }
    // Clears the output so that the next input is not judged by files left from this one.
    fs::remove_all(out, ec);
    std::remove(path.c_str());
    return 0;
}
