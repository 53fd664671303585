// The resource manager's texture factories: file data (with the ".etf" sibling), the
// route by path, the ETC1 pair, KTX, DDS and PVR.
#include <cstring>

#include <boost/algorithm/string/predicate.hpp>

#include "DataStream.h"
#include "Engine/Image.h"
#include "Engine/PvrImage.h"
#include "Engine/Texture.h"
#include "FileSystem/IIoServer.h"
#include "FileSystem/XCEFile.h"
#include "IBasicService.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "dds/XDDS.h"
#include "resource/ResourceMgr.h"
#include "texture/Etc1Pair.h"
#include "texture/EtfFile.h"
#include "texture/KtxFile.h"

namespace {

enum enRoute { ROUTE_IMAGE, ROUTE_PVR, ROUTE_ETF };

// imageFormat matters only for ROUTE_IMAGE, where it is handed to the image decoder; the PVR and
// ETF routes ignore it.
struct RouteEntry {
    const char* substring;
    enRoute route;
    int imageFormat;
};

// The first substring found anywhere in the path decides.
const RouteEntry kRoutes[] = {
    {".png", ROUTE_IMAGE, 1}, {".tspng", ROUTE_IMAGE, 1}, {".jpg", ROUTE_IMAGE, 0},
    {".pkm", ROUTE_IMAGE, 5}, {".ktx", ROUTE_IMAGE, 6},   {".pvr", ROUTE_PVR, 0},
    {".dds", ROUTE_IMAGE, 7}, {".etf", ROUTE_ETF, 0},
};
// Passed to the decoder when no substring matches; such a path still takes the image route.
const int kUnknownImageFormat = 9;

// Acts on the texture bound to target on the active unit, so callers must have theirs bound. A
// mipmap filter on a texture without its mip chain would leave it incomplete, hence the choice by
// mipmapped.
void SetTextureParameters(GLenum target, bool mipmapped) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Wraps a GL texture; on refusal the GL texture is deleted.
EngineObjectPtr<EngineTexture> WrapName(GLuint name, int tag, int w, int h) {
    // The returned pointer is built before the scope closes, so it already holds the texture when
    // the scope lets go of it.
    engine::AutoreleaseScope scope;
    EngineTexture* tex = EngineTexture::create();
    if (!tex->initWithName(name, tag, w, h, engine::Size(float(w), float(h)))) {
        glDeleteTextures(1, &name);
        return EngineObjectPtr<EngineTexture>();
    }
    return EngineObjectPtr<EngineTexture>(tex);
}

// One ETC1 texture on a texture unit.
GLuint UploadEtc1(GLenum unit, const Etc1Part& part) {
    // The unit stays active and the texture bound on return; the caller has to switch back.
    glActiveTexture(unit);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    SetTextureParameters(GL_TEXTURE_2D, false);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // ETC1 stores 4x4 blocks, so the upload takes the padded size: a picture 30 pixels wide needs
    // 8 blocks, or 32 pixels. The picture's own size goes to WrapName later.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, part.header.getPaddedWidth(),
                           part.header.getPaddedHeight(), 0, part.size, part.data);
    return name;
}

}  // namespace

// path is also an output: when the ".etf" sibling exists it is left naming that file, so that a
// caller passing it on to CreateTextureFromMemory gets the container route. Otherwise the asked
// path is put back. An empty pointer means failure.
XBufferPtr ResourceMgr::GetTextureFileData(std::string& path, bool packaged) {
    static const char kSignature[] = "XBufferPtr ResourceMgr::GetTextureFileData(String&, bool)";
    IIoServer* io = __g_pRenderBasicService ? __g_pRenderBasicService->GetIOServer() : nullptr;
    if (!io) {
        if (g_pTrace) g_pTrace->TraceErrorLn("%s fail to open %s", kSignature, path);
        return XBufferPtr();
    }
    const std::string asked = path;
    path = StringUtil::ChangeFileExtension(path, ".etf");
    if (io->ExistFileX(path, packaged)) return XCEFileReader::Open(path, packaged);
    path = asked;

    IFileStreamPtr stream = io->OpenFile(path, FILE_FLAG_READ, packaged);
    if (!stream) {
        if (g_pTrace) g_pTrace->TraceErrorLn("%s fail to open %s", kSignature, path);
        return XBufferPtr();
    }
    const int64_t length = stream->GetLength();
    // The buffer's size is a 32-bit count.
    if (length < 0 || length > INT32_MAX) {
        if (g_pTrace) g_pTrace->TraceErrorLn("pic read error %s", path);
        return XBufferPtr();
    }
    XBufferPtr buffer(new XNetBuffer<7>());
    buffer->Resize(length);
    // An empty file skips the read and yields an empty buffer, not a failure.
    const unsigned long read = length > 0 ? stream->Read(buffer->GetBuffer(), (unsigned long)length) : 0;
    // A short read is refused, so a partly filled buffer never reaches a decoder.
    if (int64_t(read) != length) {
        if (g_pTrace) g_pTrace->TraceErrorLn("pic read error %s", path);
        return XBufferPtr();
    }
    return buffer;
}

tagTexture2DGroup ResourceMgr::CreateTextureFromMemory(const std::string& path, void* data, int32_t size) {
    tagTexture2DGroup group;
    // Bad arguments return an empty group without a trace; a size of 0 goes on to its route.
    if (!data || size < 0) return group;
    enRoute route = ROUTE_IMAGE;
    int format = kUnknownImageFormat;
    // Table order decides, not the position in the path: "a.ktx.png" takes the ".png" row because
    // that row comes first.
    for (const RouteEntry& r : kRoutes) {
        if (path.find(r.substring) != std::string::npos) {
            route = r.route;
            format = r.imageFormat;
            break;
        }
    }
    // Whatever the route, a file that does not decode is named: everything drawn with its
    // texture would otherwise show nothing without a word.
    auto undecodable = [&]() {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to decode texture %s (%d bytes)", path, size);
    };
    if (route == ROUTE_PVR) {
        group.color = CreatePVRTextureFromMemory(data, size);
        if (!group.color) undecodable();
        return group;
    }
    // The only route here whose group can carry an alpha texture; the others fill color alone.
    if (route == ROUTE_ETF) {
        EtfFile etf;
        group = etf.CreateTextureFromMemory(data, size);
        if (!group.color) undecodable();
        return group;
    }
    engine::AutoreleaseScope scope;  // the decoded pixels go as soon as they are uploaded
    engine::Image* image = engine::Image::create();
    if (!image->initWithData(data, size_t(size), format, 0, 0, 8, true)) {
        undecodable();
        return group;
    }
    EngineTexture* tex = EngineTexture::create();
    if (!tex->initWithImage(*image)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to init image %s", path);
        return group;
    }
    // Must happen while the scope is open, so that the group holds the texture before the scope
    // releases it.
    group.color.Reset(tex);
    return group;
}

EngineObjectPtr<EngineSprite> ResourceMgr::CreateTextureSpriteFromMemory(const std::string& path, void* data,
                                                                         int32_t size) {
    // A texture group has no field for what the container records besides textures, such as an
    // image's place inside its texture, so EtfFile builds the sprite itself.
    if (boost::algorithm::iends_with(path, ".etf")) {
        EtfFile etf;
        return etf.CreateTextureSpriteFromMemory(data, size);
    }
    tagTexture2DGroup group = CreateTextureFromMemory(path, data, size);
    if (!group.color) return EngineObjectPtr<EngineSprite>();
    engine::AutoreleaseScope scope;
    EngineSprite* sprite = EngineSprite::create();
    sprite->setTexture(group.color.Get());
    if (group.alpha.Get()) sprite->setAlphaTexture(group.alpha.Get());
    // For textures made by WrapName this is the picture's size, so ETC1 block padding stays
    // outside the sprite's rectangle.
    const engine::Size& content = group.color->contentSize();
    sprite->setTextureRect(engine::Rect(0, 0, content.width, content.height));
    return EngineObjectPtr<EngineSprite>(sprite);
}

tagTexture2DGroup ResourceMgr::CreateEtc1TextureFromMemory(int32_t glFormat, void* data, int32_t size) {
    tagTexture2DGroup group;
    // Both parts are checked against their headers and the data before any upload.
    Etc1Pair pair;
    if (!ParseEtc1Pair(data, size, &pair)) return group;

    // Both parts are uploaded whatever the format code; the alpha one is dropped below if it is
    // not wanted.
    const GLuint color = UploadEtc1(GL_TEXTURE0, pair.color);
    const GLuint alpha = UploadEtc1(GL_TEXTURE1, pair.alpha);
    // UploadEtc1 left unit 1 active, and later binds would land there without this.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color);

    // Every code other than kETC1_RGB counts as having a separate alpha.
    const int tag = glFormat == texfmt::kETC1_RGB ? TPT_ETC1 : TPT_ETC1_WITH_ALPHA;
    group.color = WrapName(color, tag, pair.color.header.getWidth(), pair.color.header.getHeight());
    if (tag == TPT_ETC1_WITH_ALPHA && group.color.Get()) {
        group.alpha = WrapName(alpha, tag, pair.alpha.header.getWidth(), pair.alpha.header.getHeight());
        // Colour without its alpha would draw as an opaque picture, so the whole group is given
        // up; WrapName has already deleted the alpha name.
        if (!group.alpha) return tagTexture2DGroup();
    } else {
        // Reached for plain ETC1 and also when wrapping the colour failed. In both cases nothing
        // has taken over the alpha name, so it is deleted here.
        GLuint unused = alpha;
        glDeleteTextures(1, &unused);
    }
    return group;
}

EngineObjectPtr<EngineTexture> ResourceMgr::CreateKtxTextureFromMemory(void* data, int32_t size) {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    GLenum glError = GL_NO_ERROR;
    bool mipmapped = false;
    KtxInfo info;
    // A negative size becomes 0, since a plain cast to size_t would make it huge; the parser then
    // answers KTX_UNEXPECTED_END_OF_FILE.
    const enKtxResult result =
        LoadKtxTexture(data, size > 0 ? size_t(size) : 0, &name, &target, &info, &mipmapped, &glError);
    if (result != KTX_SUCCESS) {
        // err_num is nonzero only with KTX_GL_ERROR (3); parse failures leave it at GL_NO_ERROR.
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to load ktx error:%d err_num:%d", int(result), int(glError));
        return EngineObjectPtr<EngineTexture>();
    }
    SetTextureParameters(target, mipmapped);
    return WrapName(name, TPT_KTX, int(info.width), int(info.height));
}

EngineObjectPtr<EngineTexture> ResourceMgr::CreateDDSTextureFromMemory(void* data, int32_t size) {
    XDDS dds;
    GLuint name = 0;
    if (!dds.CreateTextureFromMemory(data, size, &name)) return EngineObjectPtr<EngineTexture>();
    // Depends on the new texture still being bound after the DDS upload. A level count of 0 or 1
    // gets plain linear filtering.
    SetTextureParameters(GL_TEXTURE_2D, dds.GetMipMapLevels() >= 2);
    return WrapName(name, TPT_DDS, dds.GetWidth(), dds.GetHeight());
}

// Fails silently; CreateTextureFromMemory traces the path when it gets an empty pointer back.
EngineObjectPtr<EngineTexture> ResourceMgr::CreatePVRTextureFromMemory(void* data, int32_t size) {
    if (!data || size <= 0) return EngineObjectPtr<EngineTexture>();
    // Keeps the decoded PVR data alive until initWithPvr has used it, then lets it go on return.
    engine::AutoreleaseScope scope;
    engine::PvrImage* pvr = engine::PvrImage::create();
    if (!pvr->initWithData(data, size_t(size))) return EngineObjectPtr<EngineTexture>();
    EngineTexture* tex = EngineTexture::create();
    if (!tex->initWithPvr(*pvr)) return EngineObjectPtr<EngineTexture>();
    return EngineObjectPtr<EngineTexture>(tex);
}
