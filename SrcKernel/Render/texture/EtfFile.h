#pragma once
// The client's texture container ".etf" (read from inside an XCE container): a 12-byte
// header (kind, inner file type, GL format code), a record by kind, then the texture
// data. Kinds: 1 property-list atlas, 2 non-power-of-two image, 3 single texture.
#include <cstdint>
#include <string>
#include <vector>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "texture/Texture2DGroup.h"

#pragma pack(push, 1)
struct stETFHeader {
    int32_t kind;
    int32_t innerType;  // enInnerTextureFileType
    int32_t glFormat;
};

struct stNPotFileHeader {
    int32_t reserved0;  // the writer's first two size arguments; not read
    int32_t reserved1;
    int32_t width;
    int32_t height;
    int32_t x;  // the image's place inside the texture
    int32_t y;
};
#pragma pack(pop)

static_assert(sizeof(stETFHeader) == 12, "ETF header is 12 bytes");
static_assert(sizeof(stNPotFileHeader) == 24, "NPOT record is 24 bytes");

struct stPlistFileHeader {
    int32_t length = 0;
    std::vector<char> data;  // the property list's bytes
};

enum enEtfKind {
    ETF_PLIST = 1,
    ETF_NPOT = 2,
    ETF_SINGLE = 3,
};

class EtfFile {
public:
    EtfFile();

    // Reads the header and the kind's record, then the texture.
    tagTexture2DGroup CreateTextureFromMemory(void* data, int32_t size);
    // Kind 1: data after the header.
    tagTexture2DGroup CreatePListTextureFromMemory(void* data, int32_t size);
    // The texture data by GL format code; tags every texture made.
    tagTexture2DGroup CreateTextureFromMemory(int32_t glFormat, void* data, int32_t size);
    EngineObjectPtr<EngineSprite> CreateTextureSpriteFromMemory(void* data, int32_t size);

    int32_t GetTextureFormat() const { return m_header.glFormat; }
    const stETFHeader& GetHeader() const { return m_header; }

    // Tool operations: write the bare container (unpackaged files).
    static bool WriteSingleTextureFile(const std::string& dst, const std::string& src, enInnerTextureFileType type,
                                       int32_t glFormat);
    static bool WriteNPotFile(const std::string& dst, const std::string& src, int32_t size0, int32_t size1,
                              int32_t width, int32_t height, enInnerTextureFileType type, int32_t glFormat);
    static bool WritePListFile(const std::string& dst, const std::string& plist, const std::string& texture,
                               enInnerTextureFileType type, int32_t glFormat, const std::string& alpha);

private:
    EngineObjectPtr<EngineDictionary> m_plist;
    stETFHeader m_header;
    stPlistFileHeader m_plistHeader;
    stNPotFileHeader m_npotHeader;
};
