#pragma once
// The ETC1 colour and alpha pair inside ".etf" files: for each of the two textures a
// 32-bit size (16 + data length), the 16-byte PKM header and the ETC1 blocks. The
// alpha texture's red channel is the picture's alpha.
#include <cstdint>

#pragma pack(push, 1)
// The published PKM header: magic, version and data type (not read), then big-endian
// padded width and height, width and height.
struct ETCHeader {
    uint8_t bytes[16];

    int getPaddedWidth() const { return (bytes[8] << 8) | bytes[9]; }
    int getPaddedHeight() const { return (bytes[10] << 8) | bytes[11]; }
    int getWidth() const { return (bytes[12] << 8) | bytes[13]; }
    int getHeight() const { return (bytes[14] << 8) | bytes[15]; }
    // Bytes of ETC1 blocks the padded size takes (8 per 4x4 block).
    int64_t GetDataLength() const { return int64_t(getPaddedWidth()) * int64_t(getPaddedHeight()) / 2; }
};
#pragma pack(pop)

static_assert(sizeof(ETCHeader) == 16, "PKM header is 16 bytes");

struct Etc1Part {
    ETCHeader header;
    const char* data = nullptr;
    int32_t size = 0;
};

struct Etc1Pair {
    Etc1Part color;
    Etc1Part alpha;
};

// Splits the pair and checks each part's size against its header and the data. No GL call.
bool ParseEtc1Pair(const void* data, int32_t size, Etc1Pair* pair);
