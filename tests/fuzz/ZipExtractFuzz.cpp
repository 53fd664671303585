// Any bytes as a zip archive in a scratch folder: listing and extracting every entry
// writes only inside the destination, and a refused entry leaves no file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine/FileUtils.h"
#include "FileSystem/Unzipper.h"
#include "FileSystem/XZip.h"

namespace fs = std::filesystem;

// Each input makes one round trip: saved as in.zip, listed, unpacked into out, the resulting tree
// checked, then both removed so the next input starts afresh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up once per process; the pid in the name keeps parallel fuzzing processes apart.
    static const std::string dir = [] {
        const std::string d = "/tmp/brisk-fuzz-zip-" + std::to_string(getpid()) + "/";
        fs::create_directories(d);
        engine::FileUtils::getInstance()->setWritablePath(d);
        return d;
    }();
    const std::string path = dir + "in.zip";
    const std::string out = dir + "out";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        // The inner scope destroys this reader before XZip opens the same path.
        Unzipper zip(path.c_str());
        const int count = zip.GetFileCount();
        UZ_FileInfo info;
        for (int i = 0; i < count && i < 64; ++i) zip.GetFileInfo(i, info);
    }
    XZip::Unzip(path.c_str(), nullptr, false, out.c_str(), nullptr, nullptr);
    std::error_code ec;
    // Resolved the same way as each entry below, so a link in the path above out cannot make the
    // prefixes differ.
    const std::string root = fs::weakly_canonical(out, ec).string();
    // When out does not exist, ec is set and the loop is skipped.
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Tested on the entry itself, since weakly_canonical would follow the link.
        if (it->is_symlink()) std::abort();  // links are refused
        const std::string p = fs::weakly_canonical(it->path(), ec).string();
        if (p.compare(0, root.size(), root) != 0) std::abort();
    }
    fs::remove_all(out, ec);
    std::remove(path.c_str());
    return 0;
}
