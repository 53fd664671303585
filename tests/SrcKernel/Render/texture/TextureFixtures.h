#pragma once
// Shared by the texture and picture tests: a fresh writable folder reached through the
// render layer's IO server, and texture files built byte by byte (PNG and JPEG through
// libpng and libjpeg, PKM/ETC1 pairs, DDS, KTX, ETF containers wrapped in XCE).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "BasicService.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "FileSystem/XCEFile.h"
#include "IRenderSystem.h"
#include "Platform/GlTestSupport.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "support/ImageEncoders.h"

namespace texfix {

typedef std::string Bytes;

inline void Put32(Bytes& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
inline void PutBE16(Bytes& b, int v) {
    b += char((v >> 8) & 0xFF);
    b += char(v & 0xFF);
}

// A PNG or JPEG of w x h pixels of one colour.
inline Bytes Png(int w, int h, gltest::Rgba c) {
    testimage::Bytes px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(c.r);
        px[i + 1] = uint8_t(c.g);
        px[i + 2] = uint8_t(c.b);
        px[i + 3] = uint8_t(c.a);
    }
    const testimage::Bytes png = testimage::EncodePng(w, h, px);
    return Bytes(png.begin(), png.end());
}
inline Bytes Jpeg(int w, int h, gltest::Rgba c) {
    const testimage::Bytes jpg = testimage::EncodeJpeg(w, h, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
    return Bytes(jpg.begin(), jpg.end());
}

// One ETC1 block (individual mode, table 0, every pixel index 0) whose pixels decode to
// the 4-bit base colour expanded, plus 2 on each channel.
inline Bytes Etc1Block(int r4, int g4, int b4) {
    Bytes b;
    b += char((r4 << 4) | r4);
    b += char((g4 << 4) | g4);
    b += char((b4 << 4) | b4);
    b += char(0);
    b.append(4, '\0');
    return b;
}

// A PKM file: header and blocks of one colour for a padded pw x ph image of w x h.
inline Bytes Pkm(int pw, int ph, int w, int h, const Bytes& block) {
    Bytes b = "PKM 10";
    b += char(0);
    b += char(0);
    PutBE16(b, pw);
    PutBE16(b, ph);
    PutBE16(b, w);
    PutBE16(b, h);
    for (int i = 0; i < (pw / 4) * (ph / 4); ++i) b += block;
    return b;
}

// The ETC1 pair: each PKM file preceded by its length.
inline Bytes Etc1PairBytes(const Bytes& colorPkm, const Bytes& alphaPkm) {
    Bytes b;
    Put32(b, uint32_t(colorPkm.size()));
    b += colorPkm;
    Put32(b, uint32_t(alphaPkm.size()));
    b += alphaPkm;
    return b;
}

// A DDS file: magic, 124-byte description with the size, mip count, flags and FourCC,
// then the given level bytes.
inline Bytes Dds(int w, int h, int mips, const char* fourCC, const Bytes& levels, bool hasFourCC = true) {
    Bytes b = "DDS ";
    Bytes desc(124, '\0');
    auto set = [&](size_t off, uint32_t v) { std::memcpy(&desc[off], &v, 4); };
    set(0, 124);
    set(8, uint32_t(h));
    set(12, uint32_t(w));
    set(24, uint32_t(mips));
    set(76, hasFourCC ? 4u : 0x40u);
    std::memcpy(&desc[80], fourCC, 4);
    return b + desc + levels;
}

// A KTX 1.1 file with the given fields and level images (each preceded by its size
// and padded to 4 bytes); swapped writes every header word big-endian.
inline Bytes Ktx(uint32_t glType, uint32_t glFormat, uint32_t internalFormat, uint32_t w, uint32_t h,
                 const std::vector<Bytes>& levels, const Bytes& keyValues = Bytes(), bool swapped = false) {
    const unsigned char id[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes b(reinterpret_cast<const char*>(id), 12);
    auto word = [&](uint32_t v) { Put32(b, swapped ? __builtin_bswap32(v) : v); };
    word(0x04030201);
    word(glType);
    word(1);  // type size
    word(glFormat);
    word(internalFormat);
    word(glFormat ? glFormat : internalFormat);
    word(w);
    word(h);
    word(0);
    word(0);
    word(1);
    word(uint32_t(levels.size()));
    word(uint32_t(keyValues.size()));
    b += keyValues;
    for (const Bytes& level : levels) {
        word(uint32_t(level.size()));
        b += level;
        while (b.size() % 4) b += '\0';
    }
    return b;
}

// The bare ".etf" content: header, record, texture data.
inline Bytes Etf(int32_t kind, int32_t innerType, int32_t glFormat, const Bytes& record, const Bytes& data) {
    Bytes b;
    Put32(b, uint32_t(kind));
    Put32(b, uint32_t(innerType));
    Put32(b, uint32_t(glFormat));
    return b + record + data;
}

inline Bytes NPotRecord(int w, int h, int x = 0, int y = 0) {
    Bytes b;
    for (int v : {64, 64, w, h, x, y}) Put32(b, uint32_t(v));
    return b;
}

inline Bytes PlistRecord(const std::string& plist) {
    Bytes b;
    Put32(b, uint32_t(plist.size()));
    return b + plist;
}

// A sprite-sheet property list with one frame.
inline std::string OneFramePlist(const std::string& name, const std::string& frame, bool rotated = false) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>" + name + "</key><dict><key>frame</key><string>" + frame +
           "</string><key>offset</key><string>{0,0}</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") +
           "<key>sourceSize</key><string>{4,4}</string></dict></dict>"
           "<key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
}

// A GL test with a fresh writable folder that the render layer's IO server reads.
class TextureFileTest : public gltest::GlTest {
protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        if (IsSkipped()) return;
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        m_root = gltest::TempPath(std::string("tex-") + std::to_string(getpid()) + "-" + info->test_suite_name() +
                                  "-" + info->name());
        boost::filesystem::remove_all(m_root);
        boost::filesystem::create_directories(m_root + "/write");
        boost::filesystem::create_directories(m_root + "/assets");
        engine::FileUtils::getInstance()->setWritablePath(m_root + "/write/");
        engine::FileUtils::getInstance()->setAssetsRoot(m_root + "/assets/");
        g_useSimulateDirectory = true;
        if (!__g_pBasicService) CreateBasicService(10, false, false);
        if (!__g_pBasicService->GetIOServer()) __g_pBasicService->CreateIOServer();
        m_savedService = __g_pRenderBasicService;
        __g_pRenderBasicService = __g_pBasicService;
        trace.Clear();
    }

    void TearDown() override {
        if (!IsSkipped()) {
            __g_pRenderBasicService = m_savedService;
            boost::system::error_code ec;
            boost::filesystem::remove_all(m_root, ec);
        }
        gltest::GlTest::TearDown();
    }

    // Writes a game file (unpackaged) under the writable folder.
    void WriteGameFile(const std::string& path, const Bytes& bytes) {
        const std::string full = m_root + "/write/" + path;
        boost::filesystem::create_directories(boost::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    }
    // Writes an ".etf" game file: the content inside a stored XCE container.
    void WriteEtf(const std::string& path, const Bytes& content) {
        XBufferPtr data(new XNetBuffer<7>());
        data->Resize(int64_t(content.size()));
        if (!content.empty()) std::memcpy(data->GetBuffer(), content.data(), content.size());
        const std::string full = m_root + "/write/" + path;
        boost::filesystem::create_directories(boost::filesystem::path(full).parent_path());
        ASSERT_TRUE(XCEFileWriter::GenerateXCEFile(full, data, ""));
    }

    bool Traced(int level, const std::string& text) {
        for (const auto& l : trace.Lines())
            if (l.first == level && l.second == text) return true;
        return false;
    }
    bool TracedError(const std::string& text) { return Traced(TL_ERROR, text); }

    RecordingTrace trace;
    std::string m_root;

private:
    IBasicService* m_savedService = nullptr;
};

}  // namespace texfix
