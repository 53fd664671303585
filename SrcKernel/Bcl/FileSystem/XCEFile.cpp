/*
 * Reads and writes a container made of a short header and one payload. Reading checks the header
 * sizes against the bytes left in the stream, loads the payload and unpacks it when the flag says
 * so; writing builds the header to match and compresses only on request. The overloads that take
 * paths open their streams through the IO server and end in the stream overloads, which do the
 * format work. Failure shows as an empty buffer or false.
 */
#include "FileSystem/XCEFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "DataStream.h"
#include "FileSystem/IIoServer.h"
#include "IBasicService.h"
#include "FileSystem/XZip.h"
#include "ITrace.h"

namespace {

const char* kOpenStream = "static XBufferPtr XCEFileReader::Open(IFileStreamPtr, bool)";
const uint32_t kMaxHeaderSize = 8 + 4096;

// The service hub's IO server (the render layer's hub is the same object).
IIoServer* HubIoServer() { return __g_pBasicService ? __g_pBasicService->GetIOServer() : nullptr; }

// Without a service hub or IO server this gives an empty pointer, so callers handle it like a file
// that cannot be opened.
IFileStreamPtr OpenThroughIoServer(const std::string& path, enFileFlag flag, bool packaged) {
    IIoServer* io = HubIoServer();
    return io ? io->OpenFile(path, flag, packaged) : IFileStreamPtr();
}

void Fail(const char* suffix) {
    if (g_pTrace) g_pTrace->TraceErrorLn(std::string(kOpenStream) + suffix);
}

template <class A>
void Fail(const char* suffix, const A& a) {
    if (g_pTrace) g_pTrace->TraceErrorLn(std::string(kOpenStream) + suffix, a);
}

}  // namespace

XBufferPtr XCEFileReader::Open(const std::string& path, bool packaged) {
    IFileStreamPtr stream = OpenThroughIoServer(path, enFileFlag(2), packaged);
    if (!stream) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("%s fail to open %s",
                                   "static XBufferPtr XCEFileReader::Open(const String&, bool)", path);
        return XBufferPtr();
    }
    return Open(stream, packaged);
}

XBufferPtr XCEFileReader::Open(IFileStreamPtr stream, bool) {
    if (!stream) {
        Fail(" File stream invalid");
        return XBufferPtr();
    }
    const int64_t left = stream->GetLength() - stream->GetPosition();
    // A position past the end makes left negative and is refused here too, so the unsigned cast
    // below starts from 8 or more.
    if (left <= 7) {
        Fail(" Left data size < %d", 8);
        return XBufferPtr();
    }

    SXCEFileFixedHeader fixed;
    if (stream->Read(&fixed, sizeof(fixed)) < sizeof(fixed)) {
        Fail(" Read fixed header, return error size");
        return XBufferPtr();
    }
    if (fixed.headerSize <= 7) {
        Fail(" Header size from file too low");
        return XBufferPtr();
    }
    // The payload must reach the end of the file (a header beyond it wraps around).
    const uint64_t afterHeader = static_cast<uint64_t>(left) - fixed.headerSize;
    // Together with the second size test below, dataSize must equal afterHeader exactly: 100 bytes
    // left and a 16-byte header accept only 84. A headerSize of 120 wraps afterHeader to 2^64 -
    // 20, above any 32-bit dataSize, and fails here.
    if (fixed.dataSize < afterHeader) {
        Fail(" Header size from file too low");
        return XBufferPtr();
    }
    // rest holds 4096 bytes, so this has to come before the read that fills it.
    if (fixed.headerSize > kMaxHeaderSize) {
        Fail(" Header size from file too large [%s]", stream->GetFileName());
        return XBufferPtr();
    }

    char rest[4096];
    const uint32_t restSize = fixed.headerSize - 8;
    if (restSize && stream->Read(rest, restSize) < restSize) {
        Fail(" Read left header data error [%s]", stream->GetFileName());
        return XBufferPtr();
    }

    // Never allocate more than the file still holds.
    if (fixed.dataSize > afterHeader) {
        Fail(" Read data, return error size [%s]", stream->GetFileName());
        return XBufferPtr();
    }
    XBufferPtr payload(new XNetBuffer<7>());
    payload->Resize(fixed.dataSize);
    if (fixed.dataSize && stream->Read(payload->GetBuffer(), fixed.dataSize) < fixed.dataSize) {
        Fail(" Read data, return error size [%s]", stream->GetFileName());
        return XBufferPtr();
    }

    // The fields are taken in the order SXCEFileHeader lays them out after its fixed part; header
    // bytes beyond them are ignored.
    basic_buffer header(rest, restSize);
    int32_t flag = 0;
    int32_t uncompressedSize = 0;
    header >> flag >> uncompressedSize;
    if (!header.good()) {
        Fail(" Read header data error [%s]", stream->GetFileName());
        return XBufferPtr();
    }

    if (flag == 0) return payload;
    if (flag != 1) {
        Fail(" Compress flag error, flag: %d", flag);
        return XBufferPtr();
    }
    // The size comes from the file, so it is bounded before Resize allocates that much.
    if (uncompressedSize < 0 || uncompressedSize > kMaxUncompressedSize) {
        Fail(" decompress data fail [%s]", stream->GetFileName());
        return XBufferPtr();
    }
    XBufferPtr data(new XNetBuffer<7>());
    data->Resize(uncompressedSize);
    // produced goes in as the room in data and must come back equal to the declared size; a
    // payload that unpacks short is refused.
    int32_t produced = uncompressedSize;
    if (!XZip::SZDecompress(payload->GetBuffer(), payload->GetDataSize(), data->GetBuffer(), produced) ||
        produced != uncompressedSize) {
        Fail(" decompress data fail [%s]", stream->GetFileName());
        return XBufferPtr();
    }
    return data;
}

bool XCEFileWriter::GenerateXCEFile(IFileStreamPtr output, XBufferPtr data, const std::string& mode) {
    if (!output || !data) return false;
    const int32_t n = data->GetDataSize();
    const char* bytes = data->GetBuffer();

    SXCEFileHeader header;
    header.compressFlag = 0;
    header.uncompressedSize = n;
    std::vector<char> packed;
    if (mode == "7z") {
        // Computed in 64 bits because 2 * n + 5 passes INT32_MAX once n exceeds 1073741821; 1000
        // bytes get room for 2005.
        const int64_t capacity = 2 * static_cast<int64_t>(n) + 5;
        packed.resize(static_cast<size_t>(capacity > INT32_MAX ? INT32_MAX : capacity));
        int32_t packedLen = static_cast<int32_t>(packed.size());
        // The compressed form is kept only when it is smaller than the input. Otherwise, or when
        // compression fails, bytes still points at the original data and the flag stays 0.
        if (XZip::SZCompress(bytes, n, packed.data(), packedLen) && packedLen < n) {
            packed.resize(static_cast<size_t>(packedLen));
            header.compressFlag = 1;
            bytes = packed.data();
        }
    }
    const uint32_t blockSize = header.compressFlag ? static_cast<uint32_t>(packed.size())
                                                   : static_cast<uint32_t>(n);
    // 1000 bytes packed to 400 give headerSize 16, dataSize 400 and uncompressedSize 1000, so 416
    // bytes are written.
    header.fixed.headerSize = 16;
    header.fixed.dataSize = blockSize;

    if (!output->Write(&header, sizeof(header))) return false;
    if (!output->Write(bytes, blockSize)) return false;
    output->Flush();
    return true;
}

bool XCEFileWriter::GenerateXCEFile(const std::string& outputPath, XBufferPtr data,
                                    const std::string& mode) {
    IFileStreamPtr output = OpenThroughIoServer(outputPath, enFileFlag(4), false);
    if (!output) return false;
    return GenerateXCEFile(output, data, mode);
}

bool XCEFileWriter::GenerateXCEFile(const std::string& outputPath, const std::string& inputPath,
                                    const std::string& mode) {
    // The input is read in full before the output is opened, so a failed read leaves an existing
    // output file untouched.
    IFileStreamPtr input = OpenThroughIoServer(inputPath, enFileFlag(2), false);
    if (!input) return false;
    const int64_t length = input->GetLength();
    // A length no buffer can hold fails like a short read (the buffer would throw).
    const bool fits = length >= 0 && length <= INT32_MAX;
    XBufferPtr data(new XNetBuffer<7>());
    if (fits) data->Resize(length);
    if (!fits || input->Read(data->GetBuffer(), static_cast<unsigned long>(length)) <
                     static_cast<unsigned long>(length)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("pic read error %s", inputPath);
        return false;
    }
    return GenerateXCEFile(outputPath, data, mode);
}
