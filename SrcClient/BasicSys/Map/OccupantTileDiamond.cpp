/*
 * Converts an occupancy shape between its run-length number list and 16-bit cells. Reading checks
 * the size, then expands runs until width times height cells exist; writing alternates FindSeq,
 * which measures the next run, with WriteSeq, which emits it. Only the high byte of a cell is
 * stored, so low bytes do not survive a round trip.
 */
#include "Map/OccupantTileDiamond.h"

#include <algorithm>

#include "ITrace.h"

uint32_t OccupantTileDiamond::s_maxCells = 64 * 64;

// A refused list leaves the object unchanged, as both checks precede the first assignment.
bool OccupantTileDiamond::Unserialize(std::vector<int> numbers) {
    if (numbers.size() < 4) return false;
    const uint16_t width = uint16_t(numbers[2]), height = uint16_t(numbers[3]);
    const uint64_t total = uint64_t(width) * height;
    if (total > s_maxCells) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("OccupantTileDiamond::Unserialize : shape %d x %d has more than %d cells",
                                   int(width), int(height), s_maxCells);
        return false;
    }
    m_header.x = int16_t(numbers[0]);
    m_header.y = int16_t(numbers[1]);
    m_header.width = width;
    m_header.height = height;
    m_cells.reserve(size_t(total));
    const size_t n = numbers.size();
    size_t i = 4;
    // Runs past the wanted size are cut below; stop reading once they cannot count.
    while (i < n && m_cells.size() < total) {
        const int c = numbers[i++];
        if (c > 127) {
            if (i >= n) break;
            const uint16_t v = uint16_t(uint32_t(numbers[i++]) << 8);
            const size_t room = size_t(total) - m_cells.size();
            m_cells.insert(m_cells.end(), std::min(size_t(c - 127), room), v);
        } else {
            // A literal run may overshoot total by up to 127 cells; the resize below trims that,
            // and fills with zeros when the list ends early.
            for (int k = 0; k <= c && i < n; ++k) m_cells.push_back(uint16_t(uint32_t(numbers[i++]) << 8));
        }
    }
    m_cells.resize(size_t(total), 0);
    return true;
}

bool OccupantTileDiamond::Serialize(std::vector<long>& numbers) const {
    if (m_cells.empty()) return false;
    numbers.push_back(m_header.x);
    numbers.push_back(m_header.y);
    numbers.push_back(m_header.width);
    numbers.push_back(m_header.height);
    int p = 0;
    bool repeat = false;
    for (;;) {
        const int len = FindSeq(m_cells, p, repeat);
        if (len == 0) return true;
        WriteSeq(m_cells, repeat, p, len, numbers);
        p += len;
    }
}

int OccupantTileDiamond::FindSeq(const std::vector<unsigned short>& cells, int p, bool& repeat) {
    const int n = int(cells.size());
    if (p > n - 1) return 0;
    if (p == n - 1) {
        repeat = false;
        return 1;
    }
    repeat = cells[p] == cells[p + 1];
    int len = 0;
    if (repeat) {
        for (int i = p; i < n - 1 && cells[i] == cells[i + 1]; ++i) ++len;
        return len + 1;
    }
    // Stops short of a cell equal to its successor, leaving it to start a repeat run: 5, 6, 7, 7
    // gives 2. For 5, 6, 7 it also gives 2, and the last cell goes out alone.
    for (int i = p; i < n - 1 && cells[i] != cells[i + 1]; ++i) ++len;
    return len;
}

void OccupantTileDiamond::WriteSeq(const std::vector<unsigned short>& cells, bool repeat, int p, int len,
                                   std::vector<long>& numbers) {
    // One count covers at most 128 cells, so 300 equal cells are split 128 + 128 + 44 and written
    // with counts 255, 255 and 171.
    while (len > 0) {
        const int k = std::min(len, 128);
        if (repeat) {
            numbers.push_back(k + 127);
            numbers.push_back(cells[p] >> 8);
        } else {
            numbers.push_back(k - 1);
            for (int j = 0; j < k; ++j) numbers.push_back(cells[p + j] >> 8);
        }
        p += k;
        len -= k;
    }
}
