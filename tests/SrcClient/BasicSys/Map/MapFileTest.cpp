/*
 * Checks the binary map format from both sides: files built by hand are loaded into a
 * MapContainer, and containers are saved and then compared byte by byte or loaded again. Bytes
 * assembles the input, Load() and Save() put a basic_buffer around the container's reader and
 * writer, and a TestFactory makes the items that the stored records name. Messages are picked up
 * by a RecordingTrace, which has to exist before the call under test. The last part goes one step
 * earlier and feeds MapFileObject from memory, with StringStream and MemoryIo in place of real
 * files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FakeMapView.h"
#include "FileSystem/IIoServer.h"
#include "Map/MapContainer.h"
#include "Map/MapFile.h"
#include "MapTestItems.h"
#include "support/RecordingTrace.h"

namespace {

// Little-endian fixture writer.
struct Bytes {
    std::vector<uint8_t> b;
    // Keeps the low 8 bits of v, which lets u16() and u32() pass shifted values without masking:
    // u32(0x00010103) appends 03 01 01 00.
    Bytes& u8(uint32_t v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // s must not be longer than field, because the subtraction is unsigned and would wrap to a
    // huge count. A text of exactly field bytes gets no terminating zero.
    Bytes& text(const std::string& s, size_t field) {
        b.insert(b.end(), s.begin(), s.end());
        return zeros(field - s.size());
    }
    // A header of a W x H map with the given total size.
    Bytes& header(uint32_t total, int32_t w, int32_t h, uint32_t version = 0x00010103) {
        // Six 32-bit values and 16 zero bytes make 40; the zeros after them fill the header to
        // 144, so the grid offset table starts at byte 144.
        u32(total).u32(version).u32(uint32_t(w)).u32(uint32_t(h)).zeros(16).u32(1024).u32(512);
        return zeros(144 - 40);
    }
    // One class byte and a 46-byte record (a 30-byte name, two zero fields and the anchor offset),
    // 47 bytes in all.
    Bytes& item(uint8_t cls, const std::string& res, int32_t ax, int32_t ay) {
        return u8(cls).text(res, 30).u32(0).u32(0).u32(uint32_t(ax)).u32(uint32_t(ay));
    }
    // Overwrites four bytes already appended, such as the total size once the body is complete. at
    // + 4 must not pass the end of b.
    void patch32(size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
};

class Listener : public IMapContainerListener {
public:
    void OnLoadMapItem(enMapItemClassID id, const XPoint& tile, const std::string& res) override {
        seen.push_back(std::to_string(int(id)) + "@" + std::to_string(tile.x) + "," + std::to_string(tile.y) + ":" + res);
    }
    std::vector<std::string> seen;
};

// Writes into a 1 MiB buffer and cuts it to the size the writer reports. EXPECT is used because
// the ASSERT macros need a function returning void.
std::vector<uint8_t> Save(MapContainer& map, bool obstacles = false) {
    std::vector<uint8_t> memory(1 << 20);
    basic_buffer out(memory.data(), memory.size());
    EXPECT_TRUE(map.SaveMap(out, obstacles));
    memory.resize(out.size());
    return memory;
}

// The factory comes before the listener here, the other way round from MapContainer::Create(). The
// path passed on is the one the expected error messages begin with.
bool Load(MapContainer& map, std::vector<uint8_t>& bytes, IDisplayMgr* factory = nullptr,
          IMapContainerListener* listener = nullptr) {
    if (bytes.empty()) bytes.reserve(1);
    // data() of an empty vector may be null, so the address of the vector object serves as a
    // non-null pointer; with a size of 0 nothing may be read through it.
    basic_buffer in(bytes.empty() ? reinterpret_cast<uint8_t*>(&bytes) : bytes.data(), bytes.size());
    return map.Create(nullptr, in, listener, factory, "Data/Map/test.map");
}

// An empty 64 x 32 map: header, one grid offset, two tiles with only the valid bit.
Bytes EmptySmallMap() {
    Bytes f;
    // 144 header bytes, 4 for the grid offset and 3 for each of the two tile records give 154.
    // Offset 148 points just past the one-entry table, and a record is a 16-bit flag word followed
    // by a one-byte item count.
    f.header(154, 64, 32).u32(148).u16(1).u8(0).u16(1).u8(0);
    return f;
}

TEST(MapFile, EmptySmallMapReadsAndSavesByteForByte) {
    Bytes f = EmptySmallMap();
    ASSERT_EQ(f.b.size(), 154u);
    MapContainer map;
    ASSERT_TRUE(Load(map, f.b));
    EXPECT_EQ(map.GetMapWidth(), 64);
    EXPECT_EQ(map.GetTile(0, 0)->GetFlag(), 1u);
    EXPECT_EQ(map.GetTile(1, 0)->GetFlag(), 1u);
    EXPECT_EQ(Save(map), f.b);

    Bytes obstacles;
    // For this map the obstacle form is 128 zero bytes, the matrix size 2 x 1 and one byte per
    // tile, without flags or items.
    obstacles.zeros(128).u32(2).u32(1).u8(0).u8(0);
    EXPECT_EQ(Save(map, true), obstacles.b);
    map.GetTile(1, 0)->SetFlag(0x11);
    EXPECT_EQ(Save(map, true).back(), 3);
}

TEST(MapFile, StaticObjectIsMadeByTheFactoryAndWrittenBack) {
    Bytes f;
    // The 154 bytes of the empty map plus one 47-byte item give 201. The flag word already has the
    // 0x2000 bit that placing a blocking item sets, so the flags and the saved file stay
    // identical.
    f.header(201, 64, 32).u32(148).u16(1).u8(0).u16(0x2011).u8(1).item(0, "tree", 3, -4);
    ASSERT_EQ(f.b.size(), 201u);
    TestFactory factory;
    Listener listener;
    MapContainer map;
    ASSERT_TRUE(Load(map, f.b, &factory, &listener));
    EXPECT_EQ(listener.seen, std::vector<std::string>{"0@1,0:tree"});
    const auto& items = map.GetTile(1, 0)->GetItemList();
    ASSERT_EQ(items.size(), 1u);
    auto item = boost::dynamic_pointer_cast<TestItem>(items[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->resId, "tree");
    EXPECT_EQ(item->GetAnchorOffset(), XPoint(3, -4));
    EXPECT_EQ(map.GetTile(1, 0)->GetFlag(), 0x2011u);
    EXPECT_EQ(Save(map), f.b);
}

TEST(MapFile, UnknownClassesAreSkippedRecordByRecord) {
    RecordingTrace trace;
    Bytes f;
    // The total stays 0 until the body is complete and is patched below. Classes 1 and 11 stand
    // before class 2, so class 2 is read correctly only if each refused record is passed over at
    // its full 47 bytes.
    f.header(0, 64, 32).u32(148).u16(1).u8(0).u16(1).u8(3).item(1, "a", 0, 0).item(11, "b", 0, 0).item(2, "fx", 7, 8);
    f.patch32(0, uint32_t(f.b.size()));
    TestFactory factory;
    MapContainer map;
    ASSERT_TRUE(Load(map, f.b, &factory));
    EXPECT_EQ(factory.calls, (std::vector<int>{1, 11, 2}));
    ASSERT_EQ(map.GetTile(1, 0)->GetLayerCount(), 1);
    EXPECT_EQ(map.GetTile(1, 0)->GetItemList()[0]->GetClassID(), MIC_MAGIC_OBJECT);
    EXPECT_TRUE(trace.HasAnyLevel("Error: MapContainer::_LoadTileInfo, clsID = 1,@Tile(1,0)"));
    EXPECT_TRUE(trace.HasAnyLevel("clsID = 11,@Tile(1,0)"));
}

TEST(MapFile, BadHeadersAreRefusedWithoutAllocating) {
    struct Case {
        uint32_t total, version;
        int32_t w, h;
        // Part of the message that must appear. The version is printed even when another field is
        // at fault, as in the case with width 0.
        const char* trace;
    } cases[] = {
        {154, 0x00010104, 64, 32, "not valid,Version = 010104"},
        {154, 0x00010103, 0, 32, "not valid,Version = 010103"},
        {144, 0x00010103, 64, 32, "not valid"},
        {154, 0x00010103, 63, 32, "out of range"},  // rounds down to no width
        {154, 0x00010103, 0x7FFFFFFF, 32, "out of range"},
        {154, 0x00010103, 64, 0x40000000, "out of range"},
        {9999, 0x00010103, 64, 32, "header total size 9999 exceeds the 154 bytes present"},
    };
    for (const auto& c : cases) {
        RecordingTrace trace;
        Bytes f;
        f.header(c.total, c.w, c.h, c.version).u32(148).u16(1).u8(0).u16(1).u8(0);
        MapContainer map;
        EXPECT_FALSE(Load(map, f.b)) << c.trace;
        EXPECT_FALSE(map.IsValid());
        EXPECT_TRUE(trace.HasAnyLevel(c.trace)) << c.trace;
    }
}

TEST(MapFile, HeaderWhoseTilesCannotFitIsRefusedBeforeTheTilesAreMade) {
    // 65536 x 65536 claims 8,192 grids of 512 tiles, but the body holds one tile record.
    RecordingTrace trace;
    Bytes f;
    // 8,192 offsets of 4 bytes behind the 144-byte header end at 32912, which is where each offset
    // points; the one 3-byte record brings the file to 32915.
    f.header(32915, 65536, 65536);
    for (int i = 0; i < 8192; ++i) f.u32(32912);
    f.u16(1).u8(0);
    ASSERT_EQ(32915u, f.b.size());
    MapContainer map;
    EXPECT_FALSE(Load(map, f.b));
    EXPECT_FALSE(map.IsValid());
    // Zero columns show that the size was refused before the container took on the claimed
    // geometry.
    EXPECT_EQ(0, map.GetGridColumns());
    EXPECT_TRUE(trace.HasAnyLevel(
        "Data/Map/test.map : map size 65536 x 65536 needs 4194304 tile records (at least 12582912 bytes), but the "
        "body after the grid table holds 3 bytes"));
    EXPECT_FALSE(trace.HasAnyLevel("truncated"));

    // One byte short of a small map's two records is refused the same way.
    Bytes small;
    small.header(153, 64, 32).u32(148).u16(1).u8(0).u16(1);
    EXPECT_FALSE(Load(map, small.b));
    EXPECT_TRUE(trace.HasAnyLevel("needs 2 tile records (at least 6 bytes), but the body after the grid table holds 5"));
}

TEST(MapFile, StoredSizeIsRoundedDown) {
    // 1000 x 500 becomes 960 x 480: one grid, 15 rows of 30 steps.
    Bytes f;
    f.header(0, 1000, 500).u32(148);
    // The size drops to whole 64 x 32 cells: 1000 / 64 and 500 / 32 both give 15. Each row has two
    // steps per cell, which makes 450 records.
    for (int i = 0; i < 15 * 30; ++i) f.u16(1).u8(0);
    f.patch32(0, uint32_t(f.b.size()));
    MapContainer map;
    ASSERT_TRUE(Load(map, f.b));
    EXPECT_EQ(map.GetMapWidth(), 960);
    EXPECT_EQ(map.GetMapHeight(), 480);
    EXPECT_EQ(map.GetGridColumns(), 1);
    EXPECT_EQ(map.GetGridRows(), 1);
}

TEST(MapFile, TruncatedFilesFailNamingFileOffsetAndRecord) {
    const Bytes whole = EmptySmallMap();
    for (size_t cut : {size_t(0), size_t(100), size_t(143), size_t(144), size_t(150), size_t(153)}) {
        RecordingTrace trace;
        std::vector<uint8_t> part(whole.b.begin(), whole.b.begin() + cut);
        MapContainer map;
        EXPECT_FALSE(Load(map, part)) << cut;
        // Below 144 bytes there is no complete header and the refusal alone is checked; from 144
        // on a message must name the file or say not valid.
        EXPECT_TRUE(trace.Has(TL_ERROR, "Data/Map/test.map") || cut < 144 || trace.HasAnyLevel("not valid")) << cut;
    }
    // The header is honest but the tile says two items and holds one.
    RecordingTrace trace;
    Bytes f;
    // Offset 201 in the expected message is where the first item ends (154 + 47) and the promised
    // second one would begin.
    f.header(0, 64, 32).u32(148).u16(1).u8(0).u16(1).u8(2).item(0, "tree", 0, 0);
    f.patch32(0, uint32_t(f.b.size()));
    TestFactory factory;
    MapContainer map;
    EXPECT_FALSE(Load(map, f.b, &factory));
    EXPECT_FALSE(map.IsValid());
    EXPECT_TRUE(trace.Has(TL_ERROR,
                          "Data/Map/test.map : truncated at offset 201 reading the item record of tile (1,0) in grid (0,0)"));
    // A grid offset past the body.
    RecordingTrace trace2;
    Bytes g = EmptySmallMap();
    g.patch32(144, 4000);
    MapContainer map2;
    EXPECT_FALSE(Load(map2, g.b));
    EXPECT_TRUE(trace2.Has(TL_ERROR, "grid (0,0) offset 4000 outside the body"));
}

class MapRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(map.Create(nullptr, 2048, 1024)); }

    // Every matrix position's flags and stored items, for comparison.
    static std::vector<std::string> Describe(MapContainer& m) {
        std::vector<std::string> out;
        const MapCoordinate& c = m.GetMapCoordinate();
        for (int y = 0; y < c.GetMatrixHeight(); ++y)
            for (int x = 0; x < c.GetMatrixWidth(); ++x) {
                MapTile* t = m.GetTilePtr(x, y);
                if (!t) continue;
                std::string s = std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(t->GetFlag() & 0xFFFF);
                for (const auto& item : t->GetItemList()) {
                    auto v = boost::dynamic_pointer_cast<TestItem>(item);
                    // Other classes do not go into the file, so listing them would make the map
                    // before saving differ from the loaded one.
                    if (v && (v->GetClassID() == MIC_STATIC_OBJECT || v->GetClassID() == MIC_MAGIC_OBJECT))
                        s += " " + std::to_string(int(v->GetClassID())) + v->resId;
                }
                out.push_back(s);
            }
        return out;
    }

    MapContainer map;
    TestFactory factory;
};

TEST_F(MapRoundTrip, FlagsAndStoredItemsSurviveInOrder) {
    int n = 0;
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 64; ++x) {
            MapTile* t = map.GetTilePtr(x, y);
            if (!t) continue;
            ++n;
            if (n % 7 == 0) t->SetFlag(t->GetFlag() | 0x10 | 0x40 | 0x100);
            if (n % 11 == 0) {
                auto a = boost::make_shared<TestItem>(MIC_STATIC_OBJECT, "s" + std::to_string(n));
                auto b = boost::make_shared<TestItem>(MIC_CREATURE, "creature");  // not stored
                auto c = boost::make_shared<TestItem>(MIC_MAGIC_OBJECT, "m" + std::to_string(n));
                ASSERT_TRUE(map.AddItem(XPoint(x, y), a));
                ASSERT_TRUE(map.AddItem(XPoint(x, y), b));
                ASSERT_TRUE(map.AddItem(XPoint(x, y), c));
            }
        }
    std::vector<uint8_t> file = Save(map);
    MapContainer back;
    ASSERT_TRUE(Load(back, file, &factory));
    auto before = Describe(map), after = Describe(back);
    // The creature's block bit is written with the tile's flags.
    EXPECT_EQ(after, before);
    EXPECT_EQ(Save(back), file);
}

TEST_F(MapRoundTrip, AClearedValidBitDoesNotShiftLaterRecords) {
    // Tile records carry no coordinates; the reader finds the tile from a record's place in the
    // sequence. If the writer left out the cleared tile, the records behind it in its grid would
    // land one tile early.
    const XPoint cleared(20, 31), later(40, 31);
    ASSERT_TRUE(map.AddItem(later, boost::make_shared<TestItem>(MIC_STATIC_OBJECT, "after")));
    map.GetTile(later)->SetFlag(map.GetTile(later)->GetFlag() | 0x40);
    map.GetTilePtr(cleared)->SetFlag(0);           // no longer valid in memory
    map.GetTile(XPoint(0, 0));                     // a corner position outside the map...
    map._GetTile(XPoint(0, 0))->SetFlag(1);        // ...made valid: it has no record
    std::vector<uint8_t> file = Save(map);
    MapContainer back;
    ASSERT_TRUE(Load(back, file, &factory));
    EXPECT_EQ(back.GetTile(later)->GetFlag(), 0x2041u);
    ASSERT_EQ(back.GetTile(later)->GetLayerCount(), 1);
    EXPECT_EQ(boost::dynamic_pointer_cast<TestItem>(back.GetTile(later)->GetItemList()[0])->resId, "after");
    EXPECT_FALSE(back.IsValidTile(0, 0));
    EXPECT_TRUE(back.IsValidTile(cleared));  // the reader marks tiles by the geometry
}

TEST_F(MapRoundTrip, AtMost255ItemsPerTileAndFailedRecordsAreTakenBack) {
    RecordingTrace trace;
    const XPoint crowded(20, 31), next(21, 31);
    // The item count is one byte, so 255 is the most a record can announce, while the container in
    // memory accepts all 300.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(map.AddItem(crowded, boost::make_shared<TestItem>(MIC_STATIC_OBJECT, "i" + std::to_string(i))));
    auto broken = boost::make_shared<TestItem>(MIC_STATIC_OBJECT, "broken");
    // Makes the item's own write fail. The writer must then drop both the record and its share of
    // the count, or the reader would look for two items where one follows.
    broken->failStore = true;
    ASSERT_TRUE(map.AddItem(next, broken));
    ASSERT_TRUE(map.AddItem(next, boost::make_shared<TestItem>(MIC_MAGIC_OBJECT, "kept")));
    std::vector<uint8_t> file = Save(map);
    EXPECT_TRUE(trace.Has(TL_ERROR, "300 items on one tile, the first 255 are stored"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "OnSerialize() error,clsID = 0"));
    MapContainer back;
    ASSERT_TRUE(Load(back, file, &factory));
    ASSERT_EQ(back.GetTile(crowded)->GetLayerCount(), 255);
    EXPECT_EQ(boost::dynamic_pointer_cast<TestItem>(back.GetTile(crowded)->GetItemList()[254])->resId, "i254");
    ASSERT_EQ(back.GetTile(next)->GetLayerCount(), 1);
    EXPECT_EQ(boost::dynamic_pointer_cast<TestItem>(back.GetTile(next)->GetItemList()[0])->resId, "kept");
}

TEST_F(MapRoundTrip, WriterFailsWhenTheBufferIsTooSmall) {
    // The 2048 tile records alone need 6144 bytes, and even a single byte for each of those tiles
    // in the obstacle form is more than 1000.
    std::vector<uint8_t> small(1000);
    basic_buffer out(small.data(), small.size());
    EXPECT_FALSE(map.SaveMap(out, false));
    basic_buffer obstacles(small.data(), small.size());
    EXPECT_FALSE(map.SaveMap(obstacles, true));
    MapContainer none;
    RecordingTrace trace;
    EXPECT_FALSE(none.SaveMap(out, false));
    EXPECT_TRUE(trace.HasAnyLevel("not Create() yet"));
}

// ---- reading a file through the IO server

class StringStream : public IFileStream {
public:
    StringStream(std::string d, unsigned long shortBy) : data(std::move(d)), shortBy(shortBy) {}
    unsigned long Read(void* buffer, unsigned long length) override {
        // Copies from the start of data on each call, as no position is kept, so one call has to
        // fetch the whole file. shortBy imitates an incomplete read and must not exceed the
        // smaller of length and data size, or the unsigned difference wraps.
        const unsigned long n = std::min<unsigned long>(length, data.size()) - shortBy;
        std::memcpy(buffer, data.data(), n);
        return n;
    }
    bool Write(const void*, unsigned long) override { return false; }
    bool Seek(int64_t) override { return false; }
    bool SeekTo(int64_t) override { return false; }
    bool SeekToBegin() override { return true; }
    bool SeekToEnd() override { return false; }
    int64_t GetPosition() override { return 0; }
    bool Flush() override { return false; }
    int64_t GetLength() override { return int64_t(data.size()); }
    std::string GetFileName() override { return "mem"; }
    std::string data;
    unsigned long shortBy;
};

class MemoryIo : public IIoServer {
public:
    // Checks that the file is asked for reading and not as packaged. The stream gets its own copy
    // of content and shortBy, so a test must set both before it calls Create().
    IFileStreamPtr OpenFile(const std::string& path, enFileFlag flag, bool packaged) override {
        opened = path;
        EXPECT_EQ(flag, FILE_FLAG_READ);
        EXPECT_FALSE(packaged);
        if (path == "missing") return {};
        return std::make_shared<StringStream>(content, shortBy);
    }
    bool ExistFileX(const std::string&, bool) override { return false; }
    bool ExistDirectory(const std::string&, bool) override { return false; }
    bool Release() override { return true; }
    std::string GetAppName() override { return {}; }
    std::string GetResStorageFullPath() override { return {}; }
    std::string GetResStorageDir() override { return {}; }
    int64_t GetResStorageTotalSize() override { return 0; }
    int64_t GetResStorageAvailSize() override { return 0; }
    std::string content, opened;
    unsigned long shortBy = 0;
};

TEST(MapFileObject, ReadsTheWholeFileOrTraces) {
    RecordingTrace trace;
    MemoryIo io;
    MapFileObject file;
    EXPECT_FALSE(file.Create(&io, ""));
    EXPECT_FALSE(file.Create(&io, "missing"));
    EXPECT_TRUE(trace.HasAnyLevel("MapFileObject::Create() : can not open file : missing"));
    // content is still empty here, so the open succeeds and the size of 0 is what gets refused;
    // this has to run before content is filled.
    EXPECT_FALSE(file.Create(&io, "Data/Map/empty.map"));
    EXPECT_TRUE(trace.HasAnyLevel("MapFileObject::Create(): Data/Map/empty.map size = 0"));

    const Bytes f = EmptySmallMap();
    io.content.assign(f.b.begin(), f.b.end());
    // One byte fewer than asked for counts as a read error, not as a smaller file. The same
    // MapFileObject loads properly once shortBy is 0 again.
    io.shortBy = 1;
    EXPECT_FALSE(file.Create(&io, "Data/Map/a.map"));
    EXPECT_TRUE(trace.HasAnyLevel("MapFileObject::Create() : Read error"));
    io.shortBy = 0;
    ASSERT_TRUE(file.Create(&io, "Data/Map/a.map"));
    basic_buffer in = file.GetBuffer();
    EXPECT_EQ(in.avail_size(), 154u);
    MapContainer map;
    EXPECT_TRUE(map.Create(nullptr, in, nullptr, nullptr, file.GetPath()));
}

}  // namespace
