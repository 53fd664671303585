// Texture files through the resource manager's factories on the headless GL: the route
// by path, the ".etf" sibling, the ETF kinds, the ETC1 pair, DDS and KTX, with their
// trace lines.
#include <gtest/gtest.h>

#include "TextureFixtures.h"
#include "dds/XDDS.h"
#include "resource/ResourceMgr.h"
#include "texture/EtfFile.h"

using namespace texfix;

namespace {

// Feeds texture files built in memory, or written to a scratch folder, to the resource manager's
// factories and checks what comes out: textures, sprites, drawn pixels and trace lines. The cases
// go from the choice of decoder by path, through the ETF container kinds and the ETC1 pair, to DDS
// and KTX uploads and the formats this GL may lack. The tests share one recorded trace, which the
// fixture clears in its set-up; a test that checks several failures in turn clears it again or
// relies on the lines piling up. Refusals are checked two ways: by the exact line they leave, or
// by leaving no line.
const gltest::Rgba kRed{255, 0, 0, 255};
// The block repeats the 4-bit value in both halves of the byte, so 15 becomes 255 and 0 stays 0.
// The decoder then adds 2 and clamps: 255 stays 255, 0 becomes 2.
const Bytes kEtc1Red = Etc1Block(15, 0, 0);      // decodes to (255, 2, 2)
// 8 repeated is 0x88, or 136, and the added 2 gives 138. Used as the alpha image, it makes a
// half-transparent picture that is easy to tell from an opaque one.
const Bytes kEtc1Half = Etc1Block(8, 8, 8);      // decodes to (138, 138, 138)
// The prefix of the traced open failure. TracedError compares whole lines, so this text must match
// the traced signature to the character.
const std::string kFileDataSignature = "XBufferPtr ResourceMgr::GetTextureFileData(String&, bool)";

class TextureFormatsTest : public TextureFileTest {
protected:
    // The bytes come by value, so &bytes[0] is a writable pointer into a private copy and the
    // shared constants stay untouched. Empty input is handed over as a null pointer with size 0.
    tagTexture2DGroup Make(const std::string& path, Bytes bytes) {
        return ResourceMgr::CreateTextureFromMemory(path, bytes.empty() ? nullptr : &bytes[0], int32_t(bytes.size()));
    }
    // Unlike Make, this has no null branch: an empty string would pass a pointer to its terminator
    // with size 0.
    EngineObjectPtr<EngineSprite> Sprite(const std::string& path, Bytes bytes) {
        return ResourceMgr::CreateTextureSpriteFromMemory(path, &bytes[0], int32_t(bytes.size()));
    }
    // Draws the sprite with its bottom-left corner at the frame's origin.
    void DrawAtOrigin(EngineSprite* sprite) {
        // Clearing to opaque black gives the pixels outside the sprite, and the blending of
        // translucent ones, a known background.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // With the anchor at the corner and the position at 0,0, texel offsets from that corner
        // equal frame coordinates, so a 5 pixel wide sprite covers x 0 to 4.
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(0, 0);
        sprite->visit();
        // Has to follow visit(), as the pixel checks after this call are about the frame just
        // drawn.
        Reread();
    }
};

// Pairs path names with data that may not match them, so a result shows whether the name forces a
// decoder or the data is sniffed. A PNG named .jpg fails, while a JPEG named .ktx decodes.
TEST_F(TextureFormatsTest, RouteTableDecidesTheDecoderByTheFirstSubstringFound) {
    const Bytes png = Png(3, 2, kRed), jpeg = Jpeg(8, 8, kRed);
    struct Case {
        const char* path;
        // A reference, so the table doesn't copy the images. The temporary "not an image" lives as
        // long as the array, because brace initialisation of an aggregate extends its lifetime.
        const Bytes& bytes;
        bool decodes;
    } cases[] = {
        {"a.png", png, true},
        {"a.tspng", png, true},
        {"a.jpg", jpeg, true},
        {"a.jpg", png, false},  // code 0 forces the JPEG decoder
        {"a.pkm", png, true},   // codes 5, 6, 7 and 9 sniff the data
        {"a.ktx", jpeg, true},
        {"a.dds", png, true},
        {"plain", png, true},
        {"plain", Bytes("not an image"), false},
        {"icons.png/b.etf", png, true},  // ".png" comes first
        {"a.pvr", png, false},           // the PVR route does not take PNG data
        {"a.etf", png, false},
    };
    for (const Case& c : cases) {
        tagTexture2DGroup g = Make(c.path, c.bytes);
        EXPECT_EQ(!!g.color.Get(), c.decodes) << c.path;
        // A single image file fills only the colour half of the group, and a failed one fills
        // neither.
        EXPECT_FALSE(g.alpha.Get()) << c.path;
    }
    tagTexture2DGroup g = Make("a.png", png);
    ASSERT_TRUE(g.color.Get());
    EXPECT_EQ(g.color->pixelsWide(), 3);
    EXPECT_EQ(g.color->pixelsHigh(), 2);
    // A file that does not decode is named in the trace, by every route.
    for (const Case& c : cases) {
        // Reads the lines left by the first loop, so the trace must not be cleared between the
        // two. The unreadable "plain" case, for example, has to have left "fail to decode texture
        // plain (12 bytes)".
        if (c.decodes) continue;
        EXPECT_TRUE(trace.Has(TL_ERROR, "fail to decode texture " + std::string(c.path) + " (" +
                                            std::to_string(c.bytes.size()) + " bytes)"))
            << c.path;
    }
    trace.Clear();
    Bytes truncated = png;
    // The front half still starts with the PNG signature, so the data is recognisable as PNG but
    // incomplete. The traced size is that of the cut data, not of the whole image.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(Make("Data/Pic/half.png", truncated).color.Get());
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to decode texture Data/Pic/half.png (" + std::to_string(truncated.size()) + " bytes)"));
}

TEST_F(TextureFormatsTest, SpriteShowsTheWholeTexture) {
    EngineObjectPtr<EngineSprite> s = Sprite("ui/a.png", Png(5, 3, kRed));
    ASSERT_TRUE(s.Get());
    EXPECT_EQ(s->getContentSize().width, 5);
    EXPECT_EQ(s->getContentSize().height, 3);
    DrawAtOrigin(s.Get());
    // Pixel 4,2 is the far corner of a 5 x 3 picture and x = 5 is the first column beyond it, so a
    // size wrong by one shows up here.
    EXPECT_PIXEL("inside", 4, 2, kRed);
    EXPECT_PIXEL("outside", 5, 0, gltest::kBlack);
    EXPECT_FALSE(Sprite("ui/a.png", Bytes("junk")).Get());
}

// The path argument is both input and output: on return it names the file that was chosen, and the
// test follows it through each call.
TEST_F(TextureFormatsTest, FileDataPrefersTheEtfSibling) {
    WriteGameFile("ui/a.png", Png(2, 2, kRed));
    std::string path = "ui/a.png";
    XBufferPtr plain = ResourceMgr::GetTextureFileData(path, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(path, "ui/a.png");
    // Encodes the same picture a second time for the expected size, which relies on the encoder
    // giving the same length for the same input.
    EXPECT_EQ(plain->GetDataSize(), int32_t(Png(2, 2, kRed).size()));

    const Bytes content = Etf(3, 0, 0x8D64, Bytes(), Etc1PairBytes(Pkm(4, 4, 4, 4, kEtc1Red), Pkm(4, 4, 4, 4, kEtc1Half)));
    WriteEtf("ui/a.etf", content);
    // The path still says ui/a.png here. The new sibling alone makes the call switch to ui/a.etf.
    XBufferPtr etf = ResourceMgr::GetTextureFileData(path, false);
    ASSERT_TRUE(etf);
    EXPECT_EQ(path, "ui/a.etf");
    // The buffer holds the content that went into the container, without the container's own
    // bytes.
    EXPECT_EQ(Bytes(etf->GetBuffer(), size_t(etf->GetDataSize())), content);

    // A sibling that is not a readable container answers empty; the picture is not tried.
    WriteGameFile("ui/b.png", Png(2, 2, kRed));
    // Plain text in place of a container, so the sibling exists but cannot be unpacked.
    WriteGameFile("ui/b.etf", "broken");
    path = "ui/b.png";
    EXPECT_FALSE(ResourceMgr::GetTextureFileData(path, false));
    // The path is switched to the sibling even though the read failed, so a caller can't count on
    // its old value after an empty answer.
    EXPECT_EQ(path, "ui/b.etf");

    path = "ui/none.png";
    EXPECT_FALSE(ResourceMgr::GetTextureFileData(path, false));
    // With neither file present, the error names the requested picture and not the .etf sibling.
    EXPECT_TRUE(TracedError(kFileDataSignature + " fail to open ui/none.png"));
}

// The same bytes are loaded under two format codes: 0x8D64 takes the colour image alone, 0x8D641
// takes both. The padded size is 8 x 4 and the real one 7 x 3, so a mix-up of the two is visible.
TEST_F(TextureFormatsTest, Etc1PairMakesColourAloneOrColourAndAlpha) {
    const Bytes data = Etc1PairBytes(Pkm(8, 4, 7, 3, kEtc1Red), Pkm(8, 4, 7, 3, kEtc1Half));
    Bytes bytes = data;
    tagTexture2DGroup colour = ResourceMgr::CreateEtc1TextureFromMemory(0x8D64, &bytes[0], int32_t(bytes.size()));
    ASSERT_TRUE(colour.color.Get());
    EXPECT_FALSE(colour.alpha.Get());
    // Colour alone has pixel format 11, while both halves of a colour and alpha group have 10.
    EXPECT_EQ(colour.color->pixelFormat(), 11);
    EXPECT_EQ(colour.color->pixelsWide(), 7);  // the unpadded size
    EXPECT_EQ(colour.color->contentSize().height, 3);

    tagTexture2DGroup both = ResourceMgr::CreateEtc1TextureFromMemory(0x8D641, &bytes[0], int32_t(bytes.size()));
    ASSERT_TRUE(both.color.Get());
    ASSERT_TRUE(both.alpha.Get());
    EXPECT_EQ(both.color->pixelFormat(), 10);
    EXPECT_EQ(both.alpha->pixelFormat(), 10);
    EXPECT_EQ(both.alpha->pixelsHigh(), 3);

    // Each PKM is 16 header bytes plus two 8-byte blocks, so the pair is 2 x (4 + 32) = 72 bytes.
    // At 68 the alpha length of 32 runs past the end, and the intact colour image is refused along
    // with it.
    Bytes truncated = data.substr(0, data.size() - 4);
    EXPECT_FALSE(ResourceMgr::CreateEtc1TextureFromMemory(0x8D641, &truncated[0], int32_t(truncated.size())).color.Get());
    // Covers the refusal as well: a truncated pair handed straight to this factory leaves no line.
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(TextureFormatsTest, EtfKindsMakeTheirSprites) {
    // Each PKM holds four 8-byte blocks after its 16-byte header, 48 bytes in all, so with the two
    // lengths the pair is 104 bytes.
    const Bytes pair = Etc1PairBytes(Pkm(8, 8, 8, 8, kEtc1Red), Pkm(8, 8, 8, 8, kEtc1Half));
    // Kind 3: the whole texture, tagged with the format code and the data length.
    {
        Bytes file = Etf(3, 0, 0x8D64, Bytes(), pair);
        EtfFile etf;
        EngineObjectPtr<EngineSprite> s = etf.CreateTextureSpriteFromMemory(&file[0], int32_t(file.size()));
        ASSERT_TRUE(s.Get());
        EXPECT_EQ(s->getContentSize().width, 8);
        EXPECT_EQ(s->getTexture()->formatCode(), 0x8D64);
        // The size counts the entire pair of 104 bytes, although format 0x8D64 makes a texture
        // from the colour image only.
        EXPECT_EQ(s->getTexture()->memorySize(), int(pair.size()));
        EXPECT_FALSE(s->getAlphaTexture());
        EXPECT_EQ(etf.GetTextureFormat(), 0x8D64);
        DrawAtOrigin(s.Get());
        EXPECT_PIXEL("etc1 colour", 1, 1, gltest::Rgba{255, 2, 2, 255});
    }
    // Kind 2: only the record's width x height part of the texture.
    {
        // The record asks for 5 x 3 from offset 0,0, less than the 8 x 8 texture, so both the
        // content size and the texture rectangle have to come from the record.
        Bytes file = Etf(2, 0, 0x8D64, NPotRecord(5, 3), pair);
        EngineObjectPtr<EngineSprite> s = Sprite("x.etf", file);
        ASSERT_TRUE(s.Get());
        EXPECT_EQ(s->getContentSize().width, 5);
        EXPECT_EQ(s->getContentSize().height, 3);
        EXPECT_EQ(s->getTextureRect().size.width, 5);
    }
    // Kind 1: the first frame of the property list, with the alpha texture bound.
    {
        Bytes file = Etf(1, 0, 0x8D641, PlistRecord(OneFramePlist("a.png", "{{0,0},{4,4}}")), pair);
        // The upper-case suffix shows that the .etf route ignores case.
        EngineObjectPtr<EngineSprite> s = Sprite("X.ETF", file);
        ASSERT_TRUE(s.Get());
        EXPECT_EQ(s->getContentSize().width, 4);
        ASSERT_TRUE(s->getAlphaTexture());
        EXPECT_EQ(s->getAlphaTexture()->formatCode(), 0x8D641);
        EXPECT_EQ(s->getAlphaTexture()->memorySize(), int(pair.size()));
        DrawAtOrigin(s.Get());
        // Alpha 138 from the alpha texture's red channel, drawn over black.
        const gltest::Rgba got = At(1, 1);
        // Red 255 at alpha 138 over black gives about 138, and without the alpha texture it would
        // stay near 255. Green is 2 before blending, so it ends close to 0. The margins leave room
        // for rounding.
        EXPECT_NEAR(got.r, 138, 6);
        EXPECT_LT(got.g, 8);
    }
    EXPECT_TRUE(trace.Lines().empty());
}

// Of these refusals only the unknown GL format leaves a line, with the code in decimal: 0x1234 is
// 4660. The size cases each fall short of a stated need: 8 bytes against a 12-byte header, 10
// against a 24-byte record, and a property list that claims 8 bytes but has 2.
TEST_F(TextureFormatsTest, EtfRefusals) {
    const Bytes pair = Etc1PairBytes(Pkm(4, 4, 4, 4, kEtc1Red), Pkm(4, 4, 4, 4, kEtc1Red));
    struct Case {
        const char* name;
        Bytes file;
        const char* line;  // the error traced, or none
    } cases[] = {
        {"unknown GL format", Etf(3, 0, 0x1234, Bytes(), pair), "unknown texture format 4660"},
        {"unknown kind", Etf(4, 0, 0x8D64, Bytes(), pair), nullptr},
        {"shorter than the header", Bytes(8, '\3'), nullptr},
        {"short record", Etf(2, 0, 0x8D64, Bytes(10, '\0'), Bytes()), nullptr},
        {"property list past the end", Etf(1, 0, 0x8D64, PlistRecord("<plist/>").substr(0, 6), Bytes()), nullptr},
        {"property list not readable", Etf(1, 0, 0x8D64, PlistRecord("not a plist"), pair), nullptr},
        {"frames missing", Etf(1, 0, 0x8D64, PlistRecord("<plist><dict/></plist>"), pair), nullptr},
        {"pair truncated", Etf(3, 0, 0x8D64, Bytes(), pair.substr(0, pair.size() - 1)), nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since most of them require an empty trace and the first one
        // leaves a line.
        trace.Clear();
        EXPECT_FALSE(Sprite("t.etf", c.file).Get()) << c.name;
        if (c.line)
            EXPECT_TRUE(TracedError(c.line)) << c.name;
        else
            EXPECT_TRUE(trace.Lines().empty()) << c.name;
    }
}

TEST_F(TextureFormatsTest, DdsUploadsLevelsOrTracesWhyNot) {
    Bytes dxt1 = Dds(4, 4, 1, "DXT1", Bytes(8, '\0'));
    EngineObjectPtr<EngineTexture> t = ResourceMgr::CreateDDSTextureFromMemory(&dxt1[0], int32_t(dxt1.size()));
    ASSERT_TRUE(t.Get());
    // Pixel format 14 is the value for compressed DDS data, whichever FourCC it has.
    EXPECT_EQ(t->pixelFormat(), 14);
    EXPECT_EQ(t->pixelsWide(), 4);

    // A mip count of 0 is accepted as it stands: no level data is needed and a texture object
    // still comes back.
    Bytes none = Dds(8, 8, 0, "DXT5", Bytes());
    EXPECT_TRUE(ResourceMgr::CreateDDSTextureFromMemory(&none[0], int32_t(none.size())).Get()) << "no level uploaded";

    // The last row is short by one byte: 8 x 8 DXT1 takes 32 bytes and its 4 x 4 level 8 more, but
    // only 39 of the 40 are there. Like the bad magic, that is refused without a line.
    struct Case {
        const char* name;
        Bytes file;
        const char* line;
    } cases[] = {
        {"DXT2", Dds(4, 4, 1, "DXT2", Bytes(16, '\0')), "XDDS:Load; unknown compressed format (DXT2)"},
        {"uncompressed", Dds(4, 4, 1, "    ", Bytes(64, '\0'), false),
         "XDDS:Load; unknown DDS format (rgb bitcount not 32, not DXT5)"},
        {"bad magic", Bytes("DDX ") + Bytes(124, '\0'), nullptr},
        {"level past the end", Dds(8, 8, 2, "DXT1", Bytes(39, '\0')), nullptr},
    };
    // Not const, because the factory is given a writable pointer into the file bytes.
    for (Case& c : cases) {
        trace.Clear();
        EXPECT_FALSE(ResourceMgr::CreateDDSTextureFromMemory(&c.file[0], int32_t(c.file.size())).Get()) << c.name;
        if (c.line)
            EXPECT_TRUE(TracedError(c.line)) << c.name;
        else
            EXPECT_TRUE(trace.Lines().empty()) << c.name;
    }
}

TEST_F(TextureFormatsTest, DdsLevelGlRefusesIsTraced) {
    // Twenty stored levels go up as sixteen; the GL refuses a level beyond its largest size.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Ends as the highest level index the GL accepts, the base 2 logarithm of its largest size:
    // 16384 gives 14.
    int maxLevel = 0;
    while ((1 << (maxLevel + 1)) <= maxSize) ++maxLevel;
    // Sixteen levels have indices 0 to 15, so a GL that accepts index 15 has nothing to refuse.
    if (maxLevel >= 15) GTEST_SKIP() << "this GL takes sixteen levels";
    // Every level of a 4 x 4 DXT1 texture is one 8-byte block. The header claims 20 levels but the
    // data holds 16, which is enough only because the count is cut to 16 before the size check.
    Bytes file = Dds(4, 4, 20, "DXT1", Bytes(8 * 16, '\0'));
    EXPECT_FALSE(ResourceMgr::CreateDDSTextureFromMemory(&file[0], int32_t(file.size())).Get());
    EXPECT_TRUE(TracedError("fail to create dds texture " + std::to_string(GL_INVALID_VALUE)));
}

TEST_F(TextureFormatsTest, KtxLoadsCompressedAndPlainData) {
    // The 8 bytes of key-value filler sit between header and level, so the loader has to skip them
    // to find the block.
    Bytes etc1 = Ktx(0, 0, GL_ETC1_RGB8_OES, 4, 4, {kEtc1Red}, Bytes(8, 'k'));
    EngineObjectPtr<EngineTexture> t = ResourceMgr::CreateKtxTextureFromMemory(&etc1[0], int32_t(etc1.size()));
    ASSERT_TRUE(t.Get());
    EXPECT_EQ(t->pixelFormat(), 13);
    EXPECT_EQ(t->pixelsWide(), 4);

    // The explicit length of 16 is needed because the literal contains zero bytes. Only the header
    // words are byte-swapped; the four red pixels are single bytes and keep their order.
    Bytes rgba = Ktx(GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, 2, 2, {Bytes("\xff\0\0\xff\xff\0\0\xff\xff\0\0\xff\xff\0\0\xff", 16)},
                     Bytes(), true);
    t = ResourceMgr::CreateKtxTextureFromMemory(&rgba[0], int32_t(rgba.size()));
    ASSERT_TRUE(t.Get());
    EngineObjectPtr<EngineSprite> s(EngineSprite::createWithTexture(t.Get()));
    s->setAnchorPoint(engine::Vec2(0, 0));
    s->visit();
    Reread();
    EXPECT_PIXEL("plain KTX", 1, 1, kRed);

    // Through an ".etf" of inner type 1.
    Bytes viaEtf = Etf(3, 1, 0x8D64, Bytes(), etc1);
    EngineObjectPtr<EngineSprite> e = Sprite("k.etf", viaEtf);
    ASSERT_TRUE(e.Get());
    EXPECT_EQ(e->getTexture()->pixelFormat(), 13);
    // The format code comes from the ETF header, while the pixel format 13 above comes from the
    // KTX inside it.
    EXPECT_EQ(e->getTexture()->formatCode(), 0x8D64);
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(TextureFormatsTest, KtxFailuresTraceTheResultAndGlError) {
    // The header takes 64 bytes and the level size 4, so cutting at 70 leaves 2 of the block's 8
    // bytes. Both failures here happen before any upload, hence err_num:0.
    Bytes truncated = Ktx(0, 0, GL_ETC1_RGB8_OES, 4, 4, {kEtc1Red}).substr(0, 70);
    EXPECT_FALSE(ResourceMgr::CreateKtxTextureFromMemory(&truncated[0], int32_t(truncated.size())).Get());
    EXPECT_TRUE(TracedError("fail to load ktx error:8 err_num:0"));
    Bytes notKtx = Png(2, 2, kRed);
    EXPECT_FALSE(ResourceMgr::CreateKtxTextureFromMemory(&notKtx[0], int32_t(notKtx.size())).Get());
    EXPECT_TRUE(TracedError("fail to load ktx error:9 err_num:0"));
}

// ATC and PVRTC do not upload on this GL: each route ends on its failure path.
TEST_F(TextureFormatsTest, FormatsThisGlLacksFailOnTheirRoutes) {
    // Asks the GL for its compressed formats first and skips when it lists either one, since the
    // failures expected below would then not occur.
    GLint count = 0;
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
    std::vector<GLint> formats(size_t(count > 0 ? count : 0));
    if (count > 0) glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
    for (GLint f : formats)
        if (f == 0x8C92 || f == 0x8C02) GTEST_SKIP() << "this GL lists ATC or PVRTC";

    // Inner type 2 marks DDS data. The ETF header and the DDS file are well formed, so the failure
    // comes from the upload and carries the GL's own error.
    Bytes atcDds = Etf(3, 2, 0x8C92, Bytes(), Dds(4, 4, 1, "ATC ", Bytes(8, '\0')));
    EXPECT_FALSE(Sprite("a.etf", atcDds).Get());
    EXPECT_TRUE(TracedError("fail to create dds texture " + std::to_string(GL_INVALID_ENUM)));

    trace.Clear();
    // An 8 x 8 image with its 32 bytes in place, so parsing succeeds and the traced result 3 comes
    // together with a GL error, unlike the parse failures with err_num:0.
    Bytes pvrtcKtx = Etf(3, 1, 0x8C02, Bytes(), Ktx(0, 0, 0x8C02, 8, 8, {Bytes(32, '\0')}));
    EXPECT_FALSE(Sprite("p.etf", pvrtcKtx).Get());
    EXPECT_TRUE(TracedError("fail to load ktx error:3 err_num:" + std::to_string(GL_INVALID_ENUM)));

    trace.Clear();
    Bytes pvrtcPvr = Etf(3, 4, 0x8C02, Bytes(), Bytes(64, '\0'));
    EXPECT_FALSE(Sprite("p.etf", pvrtcPvr).Get());
    // The inner type 4 route gives no sprite and, unlike the DDS and KTX routes, leaves no line.
    EXPECT_TRUE(trace.Lines().empty());
}

}  // namespace
