// Decompression speed of our wrappers next to the same libraries called directly.
#include <benchmark/benchmark.h>
#include <unzip.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include "LzmaDec.h"
}

#include "Engine/FileUtils.h"
#include "FileSystem/StdFileObject.h"
#include "FileSystem/Unzipper.h"
#include "FileSystem/XCEFile.h"
#include "FileSystem/XZip.h"

namespace {

// Measures how fast a fixed 10 MB text is unpacked from a bare LZMA buffer, an XCE file and a zip,
// with one benchmark through the project's classes and one straight on the LZMA SDK or minizip for
// each format. The packed inputs are built on first use, kept in function-local statics and
// fetched before the timing loop, so packing is not measured. Rates count unpacked bytes, which
// makes the two sides of a pair comparable. The file-based pairs also time their disk access.
const size_t kSize = 10 * 1024 * 1024;

// Text-like data that compresses a few times over.
std::string Payload() {
    std::string s(kSize, '\0');
    // The fixed seed yields the same text in each run, so packed sizes and timings stay comparable
    // between runs.
    uint32_t x = 12345;
    const char* words[] = {"sprite ", "frame ", "texture ", "map ", "hero ", "\n", "42 ", "effect "};
    size_t i = 0;
    while (i < kSize) {
        // Bits 16 to 18 of the generator pick one of the eight words, so the index cannot leave
        // the table. The first step gives x = 3554416254; shifted right by 16 that is 54236, whose
        // low three bits are 4, so the text starts with "hero ". The inner loop also checks i,
        // which cuts the last word off at exactly kSize.
        x = x * 1103515245u + 12345u;
        const char* w = words[(x >> 16) & 7];
        for (; *w && i < kSize; ++w) s[i++] = *w;
    }
    return s;
}

const std::vector<char>& LzmaPacked() {
    static std::vector<char> packed = [] {
        const std::string in = Payload();
        std::vector<char> out(2 * in.size() + 5);
        // Goes in as the room in out and comes back as the packed size, which the resize below
        // trims to. The result is 5 property bytes followed by the LZMA stream, the layout
        // BM_LzmaDirect relies on.
        int32_t len = static_cast<int32_t>(out.size());
        if (!XZip::SZCompress(in.data(), static_cast<int32_t>(in.size()), out.data(), len)) std::abort();
        out.resize(static_cast<size_t>(len));
        return out;
    }();
    return packed;
}

void BM_LzmaWrapper(benchmark::State& state) {
    const std::vector<char>& packed = LzmaPacked();
    std::vector<char> out(kSize);
    for (auto _ : state) {
        int32_t len = static_cast<int32_t>(kSize);
        if (!XZip::SZDecompress(packed.data(), static_cast<int32_t>(packed.size()), out.data(), len))
            state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_LzmaWrapper)->Unit(benchmark::kMillisecond);

// Callbacks for the LZMA SDK, whose first argument is the allocator object; malloc and free need
// no state, so it is ignored.
void* Alloc(void*, size_t n) { return std::malloc(n); }
void Free(void*, void* p) { std::free(p); }

void BM_LzmaDirect(benchmark::State& state) {
    const std::vector<char>& packed = LzmaPacked();
    std::vector<char> out(kSize);
    ISzAlloc alloc = {Alloc, Free};
    for (auto _ : state) {
        // LzmaDecode overwrites both lengths with what it produced and consumed, so they must be
        // set again on each pass. The input length leaves out the 5 property bytes, which are
        // passed separately.
        SizeT outLen = kSize;
        SizeT inLen = packed.size() - 5;
        ELzmaStatus status;
        if (LzmaDecode(reinterpret_cast<Byte*>(out.data()), &outLen,
                       reinterpret_cast<const Byte*>(packed.data()) + 5, &inLen,
                       reinterpret_cast<const Byte*>(packed.data()), 5, LZMA_FINISH_ANY, &status,
                       &alloc) != SZ_OK)
            state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_LzmaDirect)->Unit(benchmark::kMillisecond);

// Declared ahead of its definition because XcePath calls it.
std::string BenchDir();

// A 10 MB LZMA container on disk.
const std::string& XcePath() {
    static std::string path = [] {
        const std::string in = Payload();
        XBufferPtr data(new XNetBuffer<7>());
        data->SetData(in.data(), static_cast<int32_t>(in.size()));
        // BenchDir also sets the writable directory, so it has to run before the stream opens the
        // path.
        const std::string p = BenchDir() + "/payload.xce";
        IFileStreamPtr out(new StdFileObject());
        if (!static_cast<StdFileObject*>(out.get())->Open(p, FILE_FLAG_WRITE, false) ||
            !XCEFileWriter::GenerateXCEFile(out, data, "7z"))
            std::abort();
        return p;
    }();
    return path;
}

void BM_XceReader(benchmark::State& state) {
    const std::string path = XcePath();
    for (auto _ : state) {
        IFileStreamPtr in(new StdFileObject());
        static_cast<StdFileObject*>(in.get())->Open(path, FILE_FLAG_READ, false);
        XBufferPtr out = XCEFileReader::Open(in, false);
        // A wrong unpacked size counts as a failure too, not just a null buffer.
        if (!out || out->GetDataSize() != static_cast<int32_t>(kSize)) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_XceReader)->Unit(benchmark::kMillisecond);

void BM_XceDirect(benchmark::State& state) {
    const std::string path = XcePath();
    ISzAlloc alloc = {Alloc, Free};
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        unsigned char header[16];
        if (std::fread(header, 1, 16, f) != 16) std::abort();
        // Header bytes 4 to 7 hold the packed size, lowest byte first: 00 01 00 00 means 256. The
        // cast keeps a top byte of 128 or more from being shifted into the sign bit of an int. The
        // size includes the 5 property bytes, hence the subtraction below.
        const uint32_t dataSize = header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24;
        std::vector<Byte> packed(dataSize);
        if (std::fread(packed.data(), 1, dataSize, f) != dataSize) std::abort();
        std::fclose(f);
        // Allocated and zeroed inside the loop, so this cost is part of the timing, unlike in
        // BM_LzmaDirect, which reuses one buffer.
        std::vector<Byte> out(kSize);
        SizeT outLen = kSize;
        SizeT inLen = dataSize - 5;
        ELzmaStatus status;
        if (LzmaDecode(out.data(), &outLen, packed.data() + 5, &inLen, packed.data(), 5, LZMA_FINISH_ANY,
                       &status, &alloc) != SZ_OK)
            state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_XceDirect)->Unit(benchmark::kMillisecond);

std::string BenchDir() {
    const std::string dir = (boost::filesystem::temp_directory_path() / "brisk-container-bench").string();
    // Does nothing when the directory already exists, so repeated calls are harmless.
    boost::filesystem::create_directories(dir);
    // Unpackaged game paths resolve below the writable directory: the bench folder is it.
    engine::FileUtils::getInstance()->setWritablePath(dir + "/");
    return dir;
}

const std::string& ZipPath() {
    static std::string path = [] {
        const std::string dir = BenchDir();
        const std::string data = dir + "/payload.bin";
        FILE* f = std::fopen(data.c_str(), "wb");
        const std::string in = Payload();
        std::fwrite(in.data(), 1, in.size(), f);
        // Closing flushes the data to disk before the Python process reads it.
        std::fclose(f);
        const std::string zip = dir + "/payload.zip";
        // zipfile stores entries uncompressed by default, so ZIP_DEFLATED is needed to have
        // something to inflate. The second argument of write names the entry without its
        // directories.
        const std::string cmd = "/usr/bin/python3 -c \"import zipfile; z = zipfile.ZipFile('" + zip +
                                "', 'w', zipfile.ZIP_DEFLATED); z.write('" + data +
                                "', 'payload.bin'); z.close()\"";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return zip;
    }();
    return path;
}

void BM_ZipWrapper(benchmark::State& state) {
    const std::string zip = ZipPath();
    const std::string out = BenchDir() + "/out-wrapper";
    for (auto _ : state) {
        if (!XZip::Unzip(zip.c_str(), nullptr, false, out.c_str(), nullptr, nullptr))
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ZipWrapper)->Unit(benchmark::kMillisecond);

void BM_ZipDirect(benchmark::State& state) {
    const std::string zip = ZipPath();
    const std::string out = BenchDir() + "/out-direct";
    // fopen does not create missing directories, so this one must exist before the loop.
    boost::filesystem::create_directories(out);
    for (auto _ : state) {
        unzFile z = unzOpen64(zip.c_str());
        // Only the first entry is unpacked, which is enough because ZipPath puts a single file in
        // the archive.
        unzGoToFirstFile(z);
        unzOpenCurrentFile(z);
        FILE* f = std::fopen((out + "/payload.bin").c_str(), "wb");
        char block[2048];
        // Bytes delivered by the last read: 0 at the end of the entry and negative on an error,
        // and either ends the loop. With 2048-byte blocks the payload takes at least 5120 reads.
        int n;
        while ((n = unzReadCurrentFile(z, block, sizeof(block))) > 0) std::fwrite(block, 1, n, f);
        std::fclose(f);
        unzCloseCurrentFile(z);
        unzClose(z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ZipDirect)->Unit(benchmark::kMillisecond);

}  // namespace
