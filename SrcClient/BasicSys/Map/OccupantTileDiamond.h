#pragma once
// Occupancy shape of a map item: a rectangle of tiles around its anchor tile, one 16-bit
// flag cell per tile, row by row. Tables store it run-length coded (see Unserialize).
#include <cstdint>
#include <vector>

#include "memory/PoolObject.h"

struct OccupantInfoHeader {
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
    OccupantInfoHeader() : x(0), y(0), width(0), height(0) {}
};

class OccupantTileDiamond : public PoolObject<5> {
public:
    // Shapes larger than this many cells are refused when read from a table.
    static uint32_t s_maxCells;

    OccupantTileDiamond() = default;
    ~OccupantTileDiamond() = default;
    OccupantTileDiamond(const OccupantTileDiamond&) = default;
    OccupantTileDiamond& operator=(const OccupantTileDiamond&) = default;

    const OccupantInfoHeader& GetHeader() const { return m_header; }
    OccupantInfoHeader& GetHeader() { return m_header; }
    std::vector<uint16_t>& GetOccupantTileList() { return m_cells; }
    const std::vector<uint16_t>& GetOccupantTileList() const { return m_cells; }

    // x, y, width, height, then runs: c > 127 repeats the next value c - 127 times,
    // c <= 127 takes the next c + 1 values; each value is a cell's high byte.
    bool Unserialize(std::vector<int> numbers);
    bool Serialize(std::vector<long>& numbers) const;

    static int FindSeq(const std::vector<unsigned short>& cells, int position, bool& repeat);
    static void WriteSeq(const std::vector<unsigned short>& cells, bool repeat, int position, int length,
                         std::vector<long>& numbers);

private:
    OccupantInfoHeader m_header;
    std::vector<uint16_t> m_cells;
};
