/*
 * Checks the XCE container by building its bytes by hand and comparing them with what
 * XCEFileWriter produces and XCEFileReader accepts. A container is a header of four 32-bit
 * little-endian words (header size, payload size, compression flag, unpacked size) followed by the
 * payload, stored under flag 0 or LZMA-packed under flag 1. Most tests run on a MemoryStream,
 * while the path forms use real files and need the hub's IO server to exist first. Refusals are
 * checked by the empty result and, where a RecordingTrace is in place, by the trace text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ArchiveFixtures.h"
#include "FileSystem/XCEFile.h"
#include "IBasicService.h"
#include "FileSystem/XZip.h"
#include "MemoryStream.h"
#include "support/RecordingTrace.h"

namespace {

// Writes the low byte first whatever the host's byte order: 5000 is 0x1388 and becomes 88 13 00
// 00.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// headerSize counts the whole header, its own four bytes included, so the plain form is 16. The
// signed fields go through uint32_t, which turns -1 into FF FF FF FF.
std::string Header(uint32_t headerSize, uint32_t dataSize, int32_t flag, int32_t size) {
    return U32(headerSize) + U32(dataSize) + U32(static_cast<uint32_t>(flag)) +
           U32(static_cast<uint32_t>(size));
}

XBufferPtr Buffer(const std::string& bytes) {
    XBufferPtr b(new XNetBuffer<7>());
    b->SetData(bytes.data(), static_cast<int32_t>(bytes.size()));
    return b;
}

// Takes the length from the buffer, so zero bytes inside the data do not cut the result short.
std::string Bytes(const XBufferPtr& b) { return std::string(b->GetBuffer(), b->GetDataSize()); }

XBufferPtr Read(const std::string& file) {
    return XCEFileReader::Open(std::make_shared<MemoryStream>(file), false);
}

// len goes in as the room available and comes back as the bytes used, hence the resize. EXPECT is
// used because gtest's ASSERT macros return without a value and do not compile in a function that
// returns a string.
std::string Lzma(const std::string& in) {
    std::string out(2 * in.size() + 5, '\0');
    int32_t len = static_cast<int32_t>(out.size());
    EXPECT_TRUE(XZip::SZCompress(in.data(), static_cast<int32_t>(in.size()), &out[0], len));
    out.resize(static_cast<size_t>(len));
    return out;
}

// Start of the trace lines from the reader's stream form; the path form has its own prefix, with
// const String& in the signature.
const std::string kStream = "static XBufferPtr XCEFileReader::Open(IFileStreamPtr, bool)";

TEST(XceFile, WriterStoresByteExactly) {
    // All three modes must give the same bytes: when packing gains nothing, the writer falls back
    // to flag 0 and the plain data.
    for (const char* mode : {"", "raw", "7z"}) {  // "7z" cannot shrink three bytes
        auto out = std::make_shared<MemoryStream>();
        ASSERT_TRUE(XCEFileWriter::GenerateXCEFile(out, Buffer("abc"), mode)) << mode;
        EXPECT_EQ(out->data, Header(16, 3, 0, 3) + "abc") << mode;
        EXPECT_EQ(out->flushes, 1);
    }
}

TEST(XceFile, LzmaRoundTripThroughWriterAndReader) {
    std::string text;
    // Only 17 different words repeat, so the text packs well and the writer keeps the LZMA form.
    for (int i = 0; i < 2000; ++i) text += "tile " + std::to_string(i % 17) + ";";
    auto out = std::make_shared<MemoryStream>();
    ASSERT_TRUE(XCEFileWriter::GenerateXCEFile(out, Buffer(text), "7z"));
    // Stops the test before the fixed offsets below are read from an output that is too short.
    ASSERT_GT(out->data.size(), 21u);
    EXPECT_EQ(out->data.substr(0, 4), U32(16));
    // The second word counts the packed payload alone, so it equals the file length less the
    // 16-byte header. The fourth word holds the length before packing.
    EXPECT_EQ(out->data.substr(4, 4), U32(static_cast<uint32_t>(out->data.size() - 16)));
    EXPECT_EQ(out->data.substr(8, 8), U32(1) + U32(static_cast<uint32_t>(text.size())));
    EXPECT_LT(out->data.size(), text.size());

    XBufferPtr back = Read(out->data);
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(back), text);
}

TEST(XceFile, ReaderTakesStoredPayloadsAndSkipsLongerHeaders) {
    XBufferPtr empty = Read(Header(16, 0, 0, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetDataSize(), 0);

    // A header size of 24 means eight bytes follow the four known words; the reader must skip them
    // and start the payload after "skipskip".
    XBufferPtr longer = Read(Header(24, 4, 0, 4) + "skipskip" + "data");
    ASSERT_TRUE(longer);
    EXPECT_EQ(Bytes(longer), "data");

    // The container may start inside a stream.
    auto s = std::make_shared<MemoryStream>("xyz" + Header(16, 2, 0, 99) + "ok");
    // Reading has to begin at the current position, past "xyz". The unpacked size of 99 does not
    // matter here: under flag 0 the payload size of 2 decides the length.
    s->pos = 3;
    XBufferPtr inner = XCEFileReader::Open(s, true);
    ASSERT_TRUE(inner);
    EXPECT_EQ(Bytes(inner), "ok");
}

// file holds the complete container bytes, and line is the text expected after kStream.
struct BadCase {
    const char* what;
    std::string file;
    std::string line;
};

TEST(XceFile, ReaderRefusesEachMalformedStepWithItsLine) {
    // Unpacks to exactly 300 bytes, so a declared size of 301 asks for one byte more than the
    // stream can give.
    const std::string packed = Lzma(std::string(300, 'z'));
    // Each input is shaped to reach one particular step. The 5000-byte header comes with a file of
    // 8 + 4992 = 5000 bytes, so the lengths agree and the upper limit is what refuses it. The
    // 12-byte header with one payload byte matches its 13-byte file, but leaves 4 bytes where flag
    // and size need 8. "Trailing bytes" declares 16 + 3 = 19 bytes in a file of 20.
    const BadCase cases[] = {
        {"short file", std::string(7, '\0'), " Left data size < 8"},
        {"header size 7", U32(7) + U32(0) + "pad", " Header size from file too low"},
        {"trailing bytes", Header(16, 3, 0, 3) + "abcd", " Header size from file too low"},
        {"header beyond file", Header(40, 0, 0, 0), " Header size from file too low"},
        {"header above 4104", U32(5000) + U32(0) + std::string(4992, '\0'),
         " Header size from file too large [mem.xce]"},
        {"cut payload", Header(16, 10, 0, 10) + "abc", " Read data, return error size [mem.xce]"},
        {"no flag in header", U32(12) + U32(1) + U32(0) + "x", " Read header data error [mem.xce]"},
        {"flag 2", Header(16, 1, 2, 1) + "x", " Compress flag error, flag: 2"},
        {"lzma of 5 bytes", Header(16, 5, 1, 10) + "12345", " decompress data fail [mem.xce]"},
        {"size beyond the stream", Header(16, uint32_t(packed.size()), 1, 301) + packed, " decompress data fail [mem.xce]"},
        {"negative size", Header(16, uint32_t(packed.size()), 1, -1) + packed, " decompress data fail [mem.xce]"},
        {"huge size", Header(16, uint32_t(packed.size()), 1, INT32_MAX) + packed, " decompress data fail [mem.xce]"},
    };
    for (const BadCase& c : cases) {
        RecordingTrace trace;
        EXPECT_FALSE(Read(c.file)) << c.what;
        // One refusal must give one line, with no follow-up errors from later steps. The assertion
        // also protects the access to lines[0].
        ASSERT_EQ(trace.lines.size(), 1u) << c.what;
        EXPECT_EQ(trace.lines[0], std::make_pair(int(TL_ERROR), kStream + c.line)) << c.what;
    }
    RecordingTrace trace;
    EXPECT_FALSE(XCEFileReader::Open(IFileStreamPtr(), false));
    EXPECT_TRUE(trace.Has(TL_ERROR, kStream + " File stream invalid"));
}

TEST(XceFile, WriterFailures) {
    EXPECT_FALSE(XCEFileWriter::GenerateXCEFile(IFileStreamPtr(), Buffer("abc"), ""));
    EXPECT_FALSE(XCEFileWriter::GenerateXCEFile(std::make_shared<MemoryStream>(), XBufferPtr(), ""));
    // Empty data: the header goes out, then the empty block write fails.
    auto out = std::make_shared<MemoryStream>();
    EXPECT_FALSE(XCEFileWriter::GenerateXCEFile(out, Buffer(""), "7z"));
    // The 16 header bytes stay in the stream although the call fails, so a false result does not
    // mean that nothing was written.
    EXPECT_EQ(out->data, Header(16, 0, 0, 0));
    auto failing = std::make_shared<MemoryStream>();
    failing->failWrites = true;
    EXPECT_FALSE(XCEFileWriter::GenerateXCEFile(failing, Buffer("abc"), ""));
}

TEST(XceFile, PathFormsOpenThroughTheHubsIoServer) {
    const std::string dir = FreshTempDir("xce_paths");
    // Reuses a hub that already exists and creates one otherwise, so the test can run alone or
    // after others in the same process. The IO server below is handled the same way.
    IBasicService* hub = __g_pBasicService ? __g_pBasicService : CreateBasicService(10, false, false);
    ASSERT_TRUE(hub);
    ASSERT_TRUE(hub->GetIOServer() || hub->CreateIOServer());

    RecordingTrace trace;
    EXPECT_FALSE(XCEFileReader::Open(dir + "/none.xce", false));
    EXPECT_TRUE(trace.Has(TL_ERROR, "static XBufferPtr XCEFileReader::Open(const String&, bool) fail to open " +
                                        dir + "/none.xce"));

    std::string text;
    for (int i = 0; i < 500; ++i) text += "frame " + std::to_string(i % 9) + "\n";
    FILE* f = std::fopen((dir + "/in.bin").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // The output path comes first and the input path second; the input is read whole and packed
    // like a buffer.
    ASSERT_TRUE(XCEFileWriter::GenerateXCEFile(dir + "/out.xce", dir + "/in.bin", "7z"));
    XBufferPtr back = XCEFileReader::Open(dir + "/out.xce", false);
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(back), text);
    EXPECT_LT(ReadWhole(dir + "/out.xce").size(), text.size());

    ASSERT_TRUE(XCEFileWriter::GenerateXCEFile(dir + "/stored.xce", Buffer("abc"), ""));
    EXPECT_EQ(ReadWhole(dir + "/stored.xce"), Header(16, 3, 0, 3) + "abc");
    // A missing input file must make the call fail.
    EXPECT_FALSE(XCEFileWriter::GenerateXCEFile(dir + "/x.xce", dir + "/missing.bin", "7z"));
}

TEST(XceFile, PathFormRefusesAnInputTooLongForABuffer) {
    const std::string dir = FreshTempDir("xce_huge");
    IBasicService* hub = __g_pBasicService ? __g_pBasicService : CreateBasicService(10, false, false);
    ASSERT_TRUE(hub);
    ASSERT_TRUE(hub->GetIOServer() || hub->CreateIOServer());
    // A sparse 3 GB file: its length is past what a buffer holds, its bytes take no room.
    const std::string huge = dir + "/huge.bin";
    // The file has to exist before truncate can extend it.
    FILE* f = std::fopen(huge.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
    // 3LL << 30 is 3221225472, above the int32_t maximum of 2147483647 that buffer lengths are
    // held in. The LL suffix matters, since 3 << 30 does not fit in an int.
    ASSERT_EQ(0, truncate(huge.c_str(), 3LL << 30));

    RecordingTrace trace;
    EXPECT_FALSE(XCEFileWriter::GenerateXCEFile(dir + "/huge.xce", huge, "7z"));
    // The refusal must name the input file, not the output.
    EXPECT_TRUE(trace.Has(TL_ERROR, "pic read error " + huge));
}

}  // namespace
