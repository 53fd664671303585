#pragma once
// Records of the map file and the holder that reads a map file whole into memory.
// Layout: a 144-byte header, one 32-bit offset per 1024 x 512 grid (row by row), then
// each grid's tile records in zig-zag order; all numbers little-endian.
#include <cstdint>
#include <cstring>
#include <string>

#include "DataStream.h"

class IIoServer;

#pragma pack(push, 1)
struct MapFileHeader {
    enum : uint32_t { VERSION = 0x00010103, SIZE = 144 };

    uint32_t totalSize;
    uint32_t version;
    int32_t width;
    int32_t height;
    uint8_t reserved1[16];
    uint32_t gridWidth;
    uint32_t gridHeight;
    uint8_t reserved2[4];
    uint32_t field44;
    uint32_t field48;
    uint8_t reserved3[92];

    void Init(int32_t w, int32_t h) {
        std::memset(this, 0, sizeof(*this));
        version = VERSION;
        width = w;
        height = h;
        totalSize = SIZE;
    }
    bool IsValid() const { return version == VERSION && width > 0 && height > 0 && totalSize > SIZE; }
};

// Common header of the obstacle export: all zero.
struct tagFLCOMMONHEADERS {
    uint8_t bytes[128];
    tagFLCOMMONHEADERS() { Clear(); }
    void Clear() { std::memset(bytes, 0, sizeof(bytes)); }
};

// Obstacle export size: columns and rows.
struct tagMapObs {
    uint32_t columns;
    uint32_t rows;
    tagMapObs() { Clear(); }
    void Clear() { columns = rows = 0; }
};
#pragma pack(pop)

static_assert(sizeof(MapFileHeader) == 144, "map header is 144 bytes");
static_assert(sizeof(tagFLCOMMONHEADERS) == 128, "obstacle header is 128 bytes");
static_assert(sizeof(tagMapObs) == 8, "obstacle size record is 8 bytes");

// Size of one stored item: class byte plus its 46-byte record.
enum : uint32_t { MAP_ITEM_RECORD_SIZE = 46, MAP_TILE_MAX_ITEMS = 255 };

class MapFileObject {
public:
    // Files larger than this are refused.
    static int64_t s_maxFileSize;

    MapFileObject() = default;
    virtual ~MapFileObject() = default;
    MapFileObject(const MapFileObject&) = delete;
    MapFileObject& operator=(const MapFileObject&) = delete;

    // Reads the whole file through the IO server (binary, not packaged); the first
    // form uses the client's.
    bool Create(const std::string& path);
    bool Create(IIoServer* io, const std::string& path);
    // A cursor over exactly the file's bytes, at position 0.
    basic_buffer GetBuffer();
    const std::string& GetPath() const { return m_path; }
    int64_t GetLength() const { return m_length; }

private:
    XDynamicBuffer<1024> m_data;
    int64_t m_length = 0;
    std::string m_path;
};
