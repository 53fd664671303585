/*
 * Reads and writes ETF texture containers: a header with kind, inner file type and GL format, then
 * a record that depends on the kind, then the texture data. Reading parses the header into
 * m_header, handles the record and passes the rest to the loader that LoaderFor selects.
 * CreateTextureSpriteFromMemory does the same first and then cuts its sprite with the m_npotHeader
 * or m_plist left by that parse. The Write methods build the same layouts from source files and
 * use no member state.
 */
#include "texture/EtfFile.h"

#include <cstring>

#include "DataStream.h"
#include "Engine/GeometryFromString.h"
#include "Engine/PlistReader.h"
#include "Engine/SpriteFrame.h"
#include "FileSystem/IIoServer.h"
#include "IBasicService.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "resource/ResourceMgr.h"

namespace {

// The loader for a GL format code and inner file type.
enum enLoader { LOADER_NONE, LOADER_DDS, LOADER_KTX, LOADER_PVR, LOADER_ETC1_PAIR };

// The DXT formats ignore the inner type. For the others it decides: kETC1_RGB with ITFT_KTX goes
// to the KTX loader, and with any other inner type it is read as a colour and alpha pair.
enLoader LoaderFor(int32_t glFormat, int32_t innerType) {
    switch (glFormat) {
    case texfmt::kDXT1_RGB:
    case texfmt::kDXT1_RGBA:
    case texfmt::kDXT3:
    case texfmt::kDXT5:
        return LOADER_DDS;
    case texfmt::kATC_RGBA_Interpolated:
    case texfmt::kATC_RGB:
    case texfmt::kATC_RGBA_Explicit:
        return innerType == ITFT_DDS ? LOADER_DDS : LOADER_KTX;
    case texfmt::kPVRTC_4BPP_RGBA:
    case texfmt::kPVRTC_2BPP_RGBA:
        return innerType == ITFT_PVR ? LOADER_PVR : LOADER_KTX;
    case texfmt::kETC1_RGB:
    case texfmt::kETC1_WithAlpha:
        return innerType == ITFT_KTX ? LOADER_KTX : LOADER_ETC1_PAIR;
    default:
        return LOADER_NONE;
    }
}

IIoServer* IoServer() { return __g_pRenderBasicService ? __g_pRenderBasicService->GetIOServer() : nullptr; }

// A source file read whole; false when it does not open or reads short.
bool ReadWhole(IIoServer* io, const std::string& path, std::vector<char>* bytes) {
    IFileStreamPtr in = io->OpenFile(path, FILE_FLAG_READ, false);
    if (!in) return false;
    const int64_t length = in->GetLength();
    // Sizes are stored as 32-bit signed numbers in the container, so a longer file could not be
    // described.
    if (length < 0 || length > INT32_MAX) return false;
    bytes->resize(size_t(length));
    // An empty file counts as read; the caller gets an empty vector.
    if (length == 0) return true;
    return int64_t(in->Read(bytes->data(), (unsigned long)length)) == length;
}

bool WriteHeader(IFileStream* out, int32_t kind, int32_t innerType, int32_t glFormat) {
    const stETFHeader header = {kind, innerType, glFormat};
    return out->Write(&header, sizeof header);
}

bool WriteInt(IFileStream* out, int32_t v) { return out->Write(&v, sizeof v); }

bool WriteBytes(IFileStream* out, const std::vector<char>& bytes) {
    // Nothing to write is a success, and the stream is not called with the possibly null pointer
    // of an empty vector.
    return bytes.empty() || out->Write(bytes.data(), bytes.size());
}

}  // namespace

// Zeroed so that the header fields have defined values before the first load.
EtfFile::EtfFile() {
    std::memset(&m_header, 0, sizeof m_header);
    std::memset(&m_npotHeader, 0, sizeof m_npotHeader);
}

// Each call overwrites m_header, so the object describes the container read last. The data is read
// in place through the stream, and what follows the header and record goes to the loader as one
// block.
tagTexture2DGroup EtfFile::CreateTextureFromMemory(void* data, int32_t size) {
    if (!data || size <= 0) return tagTexture2DGroup();
    basic_buffer in(data, size_t(size));
    in >> m_header;
    if (in.fail()) {
        // Shorter than the header: reads as kind 0.
        std::memset(&m_header, 0, sizeof m_header);
        return tagTexture2DGroup();
    }
    switch (m_header.kind) {
    // The record only describes the used area; the texture is still made whole, and
    // CreateTextureSpriteFromMemory does the cutting.
    case ETF_NPOT:
        in >> m_npotHeader;
        if (in.fail()) return tagTexture2DGroup();
        return CreateTextureFromMemory(m_header.glFormat, in.current(), int32_t(in.avail_size()));
    case ETF_PLIST:
        return CreatePListTextureFromMemory(in.current(), int32_t(in.avail_size()));
    case ETF_SINGLE:
        return CreateTextureFromMemory(m_header.glFormat, in.current(), int32_t(in.avail_size()));
    default:
        return tagTexture2DGroup();
    }
}

// The block starts with the list's length. With a length of 300 the list takes bytes 4 to 303 and
// the texture starts at byte 304. The parsed list stays in m_plist for the sprite to be made from
// it.
tagTexture2DGroup EtfFile::CreatePListTextureFromMemory(void* data, int32_t size) {
    if (!data || size <= 0) return tagTexture2DGroup();
    basic_buffer in(data, size_t(size));
    int32_t length = 0;
    in >> length;
    // A length that is negative or runs past the block is refused before any byte of the list is
    // copied.
    if (in.fail() || length < 0 || uint64_t(length) > in.avail_size()) return tagTexture2DGroup();
    m_plistHeader.length = length;
    m_plistHeader.data.assign(in.current(), in.current() + length);
    in.skip(size_t(length));
    m_plist = engine::ReadPlistFromBytes(m_plistHeader.data.data(), m_plistHeader.data.size());
    if (!m_plist) return tagTexture2DGroup();
    return CreateTextureFromMemory(m_header.glFormat, in.current(), int32_t(in.avail_size()));
}

// Needs m_header to be filled, because the inner type comes from there and not from a parameter.
// An empty colour texture in the result means failure.
tagTexture2DGroup EtfFile::CreateTextureFromMemory(int32_t glFormat, void* data, int32_t size) {
    tagTexture2DGroup group;
    switch (LoaderFor(glFormat, m_header.innerType)) {
    case LOADER_DDS:
        group.color = ResourceMgr::CreateDDSTextureFromMemory(data, size);
        break;
    case LOADER_KTX:
        group.color = ResourceMgr::CreateKtxTextureFromMemory(data, size);
        break;
    case LOADER_PVR:
        group.color = ResourceMgr::CreatePVRTextureFromMemory(data, size);
        break;
    case LOADER_ETC1_PAIR:
        group = ResourceMgr::CreateEtc1TextureFromMemory(glFormat, data, size);
        break;
    case LOADER_NONE:
        if (g_pTrace) g_pTrace->TraceErrorLn("unknown texture format %d", glFormat);
        return group;
    }
    // Only the ETC1 pair loader can fill the alpha texture, so null entries are skipped. Both
    // textures are given the size of the whole data block.
    for (EngineTexture* tex : {group.color.Get(), group.alpha.Get()}) {
        if (!tex) continue;
        tex->setFormatCode(glFormat);
        tex->setMemorySize(size);
    }
    return group;
}

// The texture has to be made first: that call sets m_header.kind, which the switch below relies
// on, along with the record for the kind.
EngineObjectPtr<EngineSprite> EtfFile::CreateTextureSpriteFromMemory(void* data, int32_t size) {
    tagTexture2DGroup group = CreateTextureFromMemory(data, size);
    if (!group.color) return EngineObjectPtr<EngineSprite>();
    engine::AutoreleaseScope scope;
    switch (m_header.kind) {
    case ETF_NPOT: {
        const stNPotFileHeader& r = m_npotHeader;
        // Cuts the used area out of a padded texture: a record with x 0, y 0, width 100 and height
        // 60 over a 128x64 texture gives a 100x60 sprite.
        EngineSpriteFrame* frame = EngineSpriteFrame::create(
            group.color.Get(), engine::Rect(float(r.x), float(r.y), float(r.width), float(r.height)), false,
            engine::Vec2(0, 0), engine::Size(float(r.width), float(r.height)));
        if (!frame) return EngineObjectPtr<EngineSprite>();
        return EngineObjectPtr<EngineSprite>(EngineSprite::createWithSpriteFrame(frame));
    }
    case ETF_PLIST: {
        EngineDictionary* frames = m_plist.Get() ? m_plist->getDictionary("frames") : nullptr;
        if (!frames || frames->count() == 0) return EngineObjectPtr<EngineSprite>();
        // The sprite shows only the first entry of the list, even if the sheet has more frames.
        EngineDictionary* first = frames->entries().front().second.asDictionary();
        if (!first) return EngineObjectPtr<EngineSprite>();
        // Unlike the frames made in ResourceMgr::OnTextureLoaded, this one takes over "offset" and
        // "sourceSize", so a trimmed picture keeps its place within its original size.
        EngineSpriteFrame* frame = EngineSpriteFrame::create(
            group.color.Get(), engine::RectFromString(first->getString("frame")), first->getBool("rotated"),
            engine::PointFromString(first->getString("offset")),
            engine::SizeFromString(first->getString("sourceSize")));
        if (!frame) return EngineObjectPtr<EngineSprite>();
        EngineSprite* sprite = EngineSprite::createWithSpriteFrame(frame);
        if (group.alpha.Get()) sprite->setAlphaTexture(group.alpha.Get());
        return EngineObjectPtr<EngineSprite>(sprite);
    }
    case ETF_SINGLE:
        return EngineObjectPtr<EngineSprite>(EngineSprite::createWithTexture(group.color.Get()));
    default:
        return EngineObjectPtr<EngineSprite>();
    }
}

// The source is read completely before the destination is opened for writing, so a source that
// cannot be read leaves the destination alone. The other two writers keep this order too.
bool EtfFile::WriteSingleTextureFile(const std::string& dst, const std::string& src, enInnerTextureFileType type,
                                     int32_t glFormat) {
    IIoServer* io = IoServer();
    std::vector<char> source;
    if (!io || !ReadWhole(io, src, &source)) return false;
    IFileStreamPtr out = io->OpenFile(dst, FILE_FLAG_WRITE, false);
    return out && WriteHeader(out.get(), ETF_SINGLE, type, glFormat) && WriteBytes(out.get(), source);
}

bool EtfFile::WriteNPotFile(const std::string& dst, const std::string& src, int32_t size0, int32_t size1,
                            int32_t width, int32_t height, enInnerTextureFileType type, int32_t glFormat) {
    IIoServer* io = IoServer();
    std::vector<char> source;
    if (!io || !ReadWhole(io, src, &source)) return false;
    IFileStreamPtr out = io->OpenFile(dst, FILE_FLAG_WRITE, false);
    // The caller's four numbers come first and the last two fields are zero. The record must
    // follow the header directly, where the reader expects it.
    const stNPotFileHeader record = {size0, size1, width, height, 0, 0};
    return out && WriteHeader(out.get(), ETF_NPOT, type, glFormat) && out->Write(&record, sizeof record) &&
           WriteBytes(out.get(), source);
}

// After the header come the list's length, the list and the texture. With an alpha file, both
// textures get a size word in front: a list of 300 bytes and two textures of 1000 give 4 + 300 + 4
// + 1000 + 4 + 1000 = 2312 bytes; without alpha it is 1304.
bool EtfFile::WritePListFile(const std::string& dst, const std::string& plist, const std::string& texture,
                             enInnerTextureFileType type, int32_t glFormat, const std::string& alpha) {
    IIoServer* io = IoServer();
    std::vector<char> plistBytes, textureBytes, alphaBytes;
    if (!io || !ReadWhole(io, plist, &plistBytes) || !ReadWhole(io, texture, &textureBytes)) return false;
    const bool withAlpha = !alpha.empty();
    if (withAlpha && !ReadWhole(io, alpha, &alphaBytes)) return false;
    IFileStreamPtr out = io->OpenFile(dst, FILE_FLAG_WRITE, false);
    if (!out || !WriteHeader(out.get(), ETF_PLIST, type, glFormat)) return false;
    if (!WriteInt(out.get(), int32_t(plistBytes.size())) || !WriteBytes(out.get(), plistBytes)) return false;
    // The size words make the layout that ParseEtc1Pair reads, where each size covers the 16-byte
    // PKM header and its blocks. A single texture has none, since its loader takes the rest of the
    // file.
    if (withAlpha && !WriteInt(out.get(), int32_t(textureBytes.size()))) return false;
    if (!WriteBytes(out.get(), textureBytes)) return false;
    if (withAlpha && (!WriteInt(out.get(), int32_t(alphaBytes.size())) || !WriteBytes(out.get(), alphaBytes)))
        return false;
    return true;
}
