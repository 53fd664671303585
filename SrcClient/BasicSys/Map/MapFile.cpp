// Reading and writing map files: MapFileObject and the file operations of MapContainer.
#include "Map/MapFile.h"

#include <cstdio>
#include <vector>

#include "FileSystem/IIoServer.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "ITrace.h"
#include "Map/MapContainer.h"

// Largest file accepted, in bytes. It has to stay below 2 GiB, because the length is narrowed to
// int32_t when the data buffer is expanded.
int64_t MapFileObject::s_maxFileSize = 256 * 1024 * 1024;

bool MapFileObject::Create(const std::string& path) { return Create(gp ? gp->GetIoServer() : nullptr, path); }

// m_length is cleared first and set only after the whole file has been read. Any earlier return
// therefore leaves GetBuffer answering an empty buffer, even when m_data has already been
// expanded.
bool MapFileObject::Create(IIoServer* io, const std::string& path) {
    m_length = 0;
    m_path = path;
    if (path.empty() || !io) return false;
    IFileStreamPtr stream = io->OpenFile(path, FILE_FLAG_READ, false);
    if (!stream) {
        if (g_pTrace) g_pTrace->TraceLn("MapFileObject::Create() : can not open file : %s", path);
        return false;
    }
    const int64_t length = stream->GetLength();
    if (length <= 0 || length > s_maxFileSize) {
        if (g_pTrace) g_pTrace->TraceLn("MapFileObject::Create(): %s size = %d", path, length);
        return false;
    }
    m_data.ExpandBuffer(int32_t(length));
    if (stream->Read(m_data.m_buffer.buffer(), (unsigned long)length) != (unsigned long)length) {
        if (g_pTrace) g_pTrace->TraceLn("MapFileObject::Create() : Read error");
        return false;
    }
    m_length = length;
    return true;
}

basic_buffer MapFileObject::GetBuffer() {
    if (m_length <= 0) return basic_buffer();
    return basic_buffer(m_data.m_buffer.buffer(), size_t(m_length));
}

// ---- reading

void MapContainer::TraceTruncated(const basic_buffer& buffer, const char* record, const XPoint& tile) const {
    if (!g_pTrace) return;
    XPoint world;
    // The grid can be derived from the tile alone. Centres on a grid's walk lie at most 31 * 32 =
    // 992 pixels right and 15 * 32 + 16 = 496 pixels below the grid's corner, so they never cross
    // into the next grid.
    m_coord.TileToWorld(tile, world);
    const XPoint grid = WorldToGrid(world);
    char where[96];
    std::snprintf(where, sizeof(where), "%s of tile (%d,%d) in grid (%d,%d)", record, tile.x, tile.y, grid.x, grid.y);
    g_pTrace->TraceErrorLn("Error : MapContainer::Create() %s : truncated at offset %d reading the %s", m_source,
                           buffer.size(), std::string(where));
}

// Checks run from cheap to costly: header, total size, map size, grid table, then the least
// possible record bytes. Only after these are the tiles created and the grids read. The previous
// map is released before the first check, so a refused file does not bring it back.
bool MapContainer::Create(IMapView* view, basic_buffer& buffer, IMapContainerListener* listener, IDisplayMgr* factory,
                          const std::string& source) {
    Release();
    m_listener = listener;
    m_source = source.empty() ? std::string("<map buffer>") : source;
    // Position of the header. The total size and the grid offsets count from here, so a map may
    // begin anywhere in the buffer.
    const size_t start = buffer.size();
    MapFileHeader header;
    if (buffer.avail_size() < sizeof(header)) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Error : MapContainer::Create() %s : truncated at offset %d reading the header (%d bytes)",
                                   m_source, start, buffer.avail_size());
        return false;
    }
    buffer >> header;
    if (!header.IsValid()) {
        if (g_pTrace) {
            char version[16];
            std::snprintf(version, sizeof(version), "%06X", header.version);
            g_pTrace->TraceLn("Error : MapContainer::Create() map file is not valid,Version = %s", version);
        }
        return false;
    }
    // The body is bounded by the header's total size, which the file must hold.
    const size_t available = buffer.avail_size() + sizeof(header);
    if (header.totalSize > available) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Error : MapContainer::Create() %s : header total size %d exceeds the %d bytes present",
                                   m_source, header.totalSize, available);
        return false;
    }
    // Sizes are rounded down to whole 64 x 32 cells: 100 x 100 becomes 64 x 96. A width below 64
    // or a height below 32 becomes 0 and is refused.
    const int width = header.width & ~63, height = header.height & ~31;
    if (width <= 0 || height <= 0 || width > MapLimits::s_maxWidth || height > MapLimits::s_maxHeight) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Error : MapContainer::Create() %s : map size %d x %d out of range (at most %d x %d)",
                                   m_source, header.width, header.height, MapLimits::s_maxWidth,
                                   MapLimits::s_maxHeight);
        return false;
    }
    // One 4-byte offset per grid, with partial grids at the right and bottom edges counted as
    // whole ones. A 1088 x 512 map has two columns and one row, so its table takes 8 bytes.
    const uint64_t gridColumns = (uint64_t(width) + 1023) / 1024, gridRows = (uint64_t(height) + 511) / 512;
    const uint64_t tableBytes = 4 * gridColumns * gridRows;
    if (sizeof(header) + tableBytes > header.totalSize) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Error : MapContainer::Create() %s : truncated at offset %d reading the grid table (%d bytes)",
                                   m_source, start + sizeof(header), tableBytes);
        return false;
    }
    // Every tile record takes at least 3 bytes: a header whose tiles cannot fit in the
    // body is refused before the tiles are allocated.
    const uint64_t records = CountTileRecords(width, height);
    // Cannot wrap below zero, because the check above has established that the header and table
    // fit in the total size.
    const uint64_t recordBytes = header.totalSize - sizeof(header) - tableBytes;
    // A 1024 x 512 map is one grid of 16 rows by 32 steps, all inside the matrix. It needs 512
    // records, so at least 1536 bytes must follow the table.
    if (records * 3 > recordBytes) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Error : MapContainer::Create() %s : map size %d x %d needs %d tile records (at least "
                                   "%d bytes), but the body after the grid table holds %d bytes",
                                   m_source, width, height, int64_t(records), int64_t(records * 3),
                                   int64_t(recordBytes));
        return false;
    }
    // Reads go through a buffer that ends at the map's own total size, so a damaged record cannot
    // draw bytes from whatever follows the map.
    basic_buffer body(buffer.buffer() + start, header.totalSize);
    body.seekto(sizeof(header));
    if (!Create(view, width, height)) return false;
    m_listener = listener;
    const uint32_t* table = reinterpret_cast<const uint32_t*>(body.current());
    for (int row = 0; row < m_gridRows; ++row) {
        for (int column = 0; column < m_gridColumns; ++column) {
            uint32_t offset;
            std::memcpy(&offset, table + size_t(row) * m_gridColumns + column, sizeof(offset));
            // Grids need not be stored in order, as each one is sought by its own offset. An
            // offset equal to the total size passes here, but the first tile record read there is
            // then reported as truncated.
            if (offset < sizeof(header) + tableBytes || offset > header.totalSize) {
                if (g_pTrace)
                    g_pTrace->TraceErrorLn("Error : MapContainer::Create() %s : grid (%d,%d) offset %d outside the body (%d to %d)",
                                           m_source, column, row, offset, sizeof(header) + tableBytes,
                                           header.totalSize);
                // Grids read before this one may already have placed items, so the map is released
                // before failure is answered.
                Release();
                return false;
            }
            body.seekto(offset);
            if (!LoadGrid(body, column, row, factory, true, header.version)) {
                Release();
                return false;
            }
        }
    }
    // The end comes from the stored size, not from where the last grid stopped, since grids may
    // lie in any order and unused bytes may follow them.
    buffer.seekto(start + header.totalSize);
    return true;
}

void MapContainer::GridWalkSize(int column, int row, int& rows, int& steps) const {
    GridWalkSize(m_width, m_height, column, row, rows, steps);
}

// Reader, writer and record count share this size, so changing it changes the file layout. For a
// 1088 x 544 map, grid (1,1) has (544 - 512 + 31) / 32 = 1 row and (1088 - 1024 + 31) / 32 = 2
// steps.
void MapContainer::GridWalkSize(int width, int height, int column, int row, int& rows, int& steps) {
    rows = std::min(16, (height - 512 * row + 31) / 32);
    steps = std::min(32, (width - 1024 * column + 31) / 32);
}

// Works from the geometry alone with a local MapCoordinate, so it can run before any tile exists.
// Its walk has to match the one in LoadGrid, or the size check in Create would judge by the wrong
// number of records.
uint64_t MapContainer::CountTileRecords(int width, int height) {
    MapCoordinate coord;
    if (!coord.Create(width, height)) return 0;
    const int matrixWidth = coord.GetMatrixWidth(), matrixHeight = coord.GetMatrixHeight();
    uint64_t count = 0;
    for (int row = 0; row < (height + 511) / 512; ++row) {
        for (int column = 0; column < (width + 1023) / 1024; ++column) {
            XPoint start;
            coord.WorldToTile(XPoint(1024 * column, 512 * row), start);
            int rows, steps;
            GridWalkSize(width, height, column, row, rows, steps);
            WalkZigZag(start, rows, steps, [&](const XPoint& t) {
                if (t.x >= 0 && t.x < matrixWidth && t.y >= 0 && t.y < matrixHeight) ++count;
            });
        }
    }
    return count;
}

// Records carry no tile position. Each one belongs to the next valid tile of the walk, so the
// visiting order is part of the file format.
bool MapContainer::LoadGrid(basic_buffer& buffer, long column, long row, IDisplayMgr* factory, bool addFlags,
                            unsigned long version) {
    XPoint start;
    m_coord.WorldToTile(XPoint(int(1024 * column), int(512 * row)), start);
    int rows, steps;
    GridWalkSize(int(column), int(row), rows, steps);
    bool ok = true;
    WalkZigZag(start, rows, steps, [&](XPoint p) {
        // WalkZigZag cannot be stopped early, so after a failure the remaining steps do nothing.
        if (!ok) return;
        MapTile* t = GetTilePtr(p);
        // A position without a valid tile consumes no bytes from the buffer.
        if (!t) return;
        if (!LoadTileInfo(buffer, t, p, factory, addFlags, version)) {
            ok = false;
            return;
        }
    });
    return ok;
}

// A record is two bytes of flags, one byte of item count, then for each item a class byte and
// MAP_ITEM_RECORD_SIZE bytes. Running out of bytes fails the load, while an item the factory
// cannot make is only traced and skipped.
bool MapContainer::LoadTileInfo(basic_buffer& buffer, MapTile* tile, XPoint& position, IDisplayMgr* factory,
                                bool addFlags, unsigned long) {
    if (buffer.avail_size() < 3) {
        TraceTruncated(buffer, "tile record", position);
        return false;
    }
    uint16_t flags = 0;
    uint8_t count = 0;
    buffer >> flags >> count;
    // The stored flags are merged in, so bits the tile already has stay set.
    if (addFlags) tile->SetFlag(tile->GetFlag() | flags);
    for (int i = 0; i < count; ++i) {
        if (buffer.avail_size() < 1 + MAP_ITEM_RECORD_SIZE) {
            TraceTruncated(buffer, "item record", position);
            return false;
        }
        uint8_t classId = 0;
        buffer >> classId;
        // The next record's position is fixed before the factory runs, so reading goes on from
        // there however much of the record the item used.
        const size_t next = buffer.size() + MAP_ITEM_RECORD_SIZE;
        // Without a factory the map loads its tile flags only. Item records are still stepped
        // over, as the next tile's record comes right after them.
        if (!factory) {
            buffer.skip(MAP_ITEM_RECORD_SIZE);
            continue;
        }
        const SMapItemViewCreateContext* record = reinterpret_cast<const SMapItemViewCreateContext*>(buffer.current());
        const std::string resId = record->GetResID();
        // The item sees only its own record.
        basic_buffer itemRecord(buffer.current(), MAP_ITEM_RECORD_SIZE);
        boost::shared_ptr<IMapItemView> item = factory->CreateItem(enMapItemClassID(classId), itemRecord);
        buffer.seekto(next);
        if (!item) {
            if (g_pTrace)
                g_pTrace->TraceLn("Error: MapContainer::_LoadTileInfo, clsID = %d,@Tile(%d,%d)", int(classId),
                                  position.x, position.y);
            continue;
        }
        // Without a map view the item is placed on this container directly.
        if (m_view)
            m_view->AddItem(position, item);
        else
            AddItem(position, item);
        if (m_listener) m_listener->OnLoadMapItem(enMapItemClassID(classId), position, resId);
    }
    return true;
}

// ---- writing

bool MapContainer::SaveMap(basic_buffer& buffer, bool obstacleExport) {
    if (!m_tiles) {
        if (g_pTrace) g_pTrace->TraceLn("Error : MapContainer::OnSerialize() : not Create() yet");
        return false;
    }
    if (obstacleExport) return SaveObstacles(buffer);
    // A reader rounds the stored size down; any other size would be read as another map.
    if ((m_width & 63) != 0 || (m_height & 31) != 0) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Error : MapContainer::SaveMap() : map size %d x %d is not a multiple of 64 x 32",
                                   m_width, m_height);
        return false;
    }
    const size_t s = buffer.size();
    MapFileHeader* header = buffer.cast<MapFileHeader>();
    if (!header) return false;
    header->Init(m_width, m_height);
    header->field44 = 0;
    header->field48 = 0;
    header->gridWidth = 1024;
    header->gridHeight = 512;
    const size_t tableBytes = 4 * size_t(m_gridColumns) * m_gridRows;
    // The offsets are not known yet, so room for the table is skipped here and each entry is
    // filled in when its grid begins.
    char* table = buffer.current();
    buffer.skip(tableBytes);
    if (buffer.fail()) return false;
    for (int row = 0; row < m_gridRows; ++row) {
        for (int column = 0; column < m_gridColumns; ++column) {
            // Counted from the header, as the reader expects. The first grid gets the header size
            // plus the table size, which is the lowest offset Create accepts.
            const uint32_t offset = uint32_t(buffer.size() - s);
            std::memcpy(table + 4 * (size_t(row) * m_gridColumns + column), &offset, 4);
            XPoint start;
            m_coord.WorldToTile(XPoint(1024 * column, 512 * row), start);
            int rows, steps;
            GridWalkSize(column, row, rows, steps);
            if (!SaveMapGrid(buffer, start, rows, steps)) return false;
        }
    }
    // Known only after the last grid is written. It covers the header, the table and all records,
    // and the reader uses it as the limit of the map.
    reinterpret_cast<MapFileHeader*>(buffer.buffer() + s)->totalSize = uint32_t(buffer.size() - s);
    return !buffer.fail();
}

bool MapContainer::SaveMapGrid(basic_buffer& buffer, XPoint startTile, int rows, int steps) {
    // Every position the reader visits gets a record, whatever its valid bit says now:
    // the reader finds the records by the geometry alone.
    bool ok = true;
    WalkZigZag(startTile, rows, steps, [&](const XPoint& p) {
        // _GetTile does no bounds check, so positions outside the matrix have to be dropped first.
        // The reader skips them too, and no record is written for them.
        if (!ok || !IsTileInMap(p)) return;
        ok = SaveTileInfo(buffer, _GetTile(p));
    });
    return ok && !buffer.fail();
}

// Writes the layout LoadTileInfo reads, with the flags cut to their low 16 bits. Only static and
// magic objects are stored; items of other classes are passed over without a trace.
bool MapContainer::SaveTileInfo(basic_buffer& buffer, MapTile* tile) {
    buffer << uint16_t(tile->GetFlag() & 0xFFFF);
    // The count byte is reserved now and filled in at the end, because items that fail to
    // serialize are taken back and must not be counted.
    uint8_t* countByte = buffer.cast<uint8_t>();
    if (!countByte || buffer.fail()) return false;
    unsigned count = 0;
    size_t kept = 0;
    for (const auto& base : tile->GetItemList()) {
        const enMapItemClassID id = base->GetClassID();
        if (id != MIC_STATIC_OBJECT && id != MIC_MAGIC_OBJECT) continue;
        // Counts the storable items even past the limit, so that the trace below can give the full
        // number, whereas count holds only the records really written.
        ++kept;
        if (count == MAP_TILE_MAX_ITEMS) continue;
        const size_t before = buffer.size();
        buffer << uint8_t(id);
        // Each stored item takes exactly one record: short records are zero-padded,
        // failed or overlong ones are taken back so the reader stays in step.
        const bool written = base->OnSerialize(true, buffer) && !buffer.fail();
        // The class byte is left out, since the record size covers only what follows it. An item
        // that wrote n bytes is padded with MAP_ITEM_RECORD_SIZE - n zeros.
        const size_t used = buffer.size() - before - 1;
        if (!written || used > MAP_ITEM_RECORD_SIZE) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("Error : MapContainer::_SaveTileInfo, OnSerialize() error,clsID = %d", int(id));
            // A failed buffer ends the save. If only the item failed, going back to its class byte
            // removes it and the next item takes its place.
            if (buffer.fail()) return false;
            buffer.seekto(before);
            continue;
        }
        static const char zeros[MAP_ITEM_RECORD_SIZE] = {};
        buffer.push(zeros, MAP_ITEM_RECORD_SIZE - used);
        ++count;
    }
    if (kept > MAP_TILE_MAX_ITEMS && g_pTrace)
        g_pTrace->TraceErrorLn("Error : MapContainer::_SaveTileInfo : %d items on one tile, the first %d are stored",
                               kept, int(MAP_TILE_MAX_ITEMS));
    *countByte = uint8_t(count);
    return !buffer.fail();
}

// The size is taken from the tiles at the map's corners. For 1024 x 512 the origin is 15, so the
// lower-right corner gives x = 32 and the upper-right gives y = 31, which is the 32 x 31 matrix.
bool MapContainer::SaveObstacles(basic_buffer& buffer) {
    buffer << tagFLCOMMONHEADERS();
    XPoint corner, right;
    m_coord.WorldToTile(XPoint(m_width, m_height), corner);
    m_coord.WorldToTile(XPoint(m_width, 0), right);
    tagMapObs obs;
    obs.columns = uint32_t(corner.x);
    obs.rows = uint32_t(right.y);
    buffer << obs;
    // The product is formed in 64 bits so it cannot overflow, and the room is checked before the
    // first tile byte. Too little room also sets failbit, so the caller can see it on the buffer.
    if (buffer.fail() || uint64_t(obs.columns) * obs.rows > buffer.avail_size()) {
        buffer.setstate(basic_buffer::failbit);
        return false;
    }
    for (uint32_t y = 0; y < obs.rows; ++y)
        for (uint32_t x = 0; x < obs.columns; ++x) {
            MapTile* t = GetTilePtr(int(x), int(y));
            // Bytes run along x first, then y. Positions without a valid tile are written as 3,
            // the same as tiles for which IsMostTileValue is false.
            buffer << uint8_t(t && t->IsMostTileValue() ? 0 : 3);
        }
    return !buffer.fail();
}
