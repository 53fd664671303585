// Any bytes as a pack archive file: opening, listing and reading every entry stay
// inside the file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Engine/FileUtils.h"
#include "FileSystem/XPackArchive.h"

namespace {

void Walk(XPackArchive& pack, const std::string& dir, int depth) {
    if (depth > 8) return;
    for (const std::string& f : pack.ListFiles(dir, std::string())) {
        IFileStreamPtr s = pack.OpenFile(f, 0);
        if (!s) continue;
        char block[512];
        while (s->Read(block, sizeof(block)) > 0) {
        }
    }
    for (const std::string& d : pack.ListDirectories(dir)) Walk(pack, d, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The archive is a game path: it lives in the writable directory.
    static const std::string dir = [] {
        const std::string d = "/tmp/brisk-fuzz-pack-" + std::to_string(getpid()) + "/";
        mkdir(d.c_str(), 0700);
        engine::FileUtils::getInstance()->setWritablePath(d);
        return d;
    }();
    static const std::string path = dir + "fuzz.kcpx";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        XPackArchive pack;
        if (pack.Create(path)) {
            Walk(pack, "/", 0);
            pack.GetXpkState();
        }
    }
    std::remove(path.c_str());
    return 0;
}
