// The map view's editor outputs: cutting grids into a new map file, the whole-map
// picture, and the debug overlays drawn last in every frame.
#include <cstdio>
#include <memory>
#include <vector>

#include <boost/filesystem.hpp>

#include "Display/DisplayMgr.h"
#include "FileSystem/XFS.h"
#include "IBitmap.h"
#include "IClientGlobal.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "Xutil.h"
#include "MapItem/MapItem.h"
#include "MapView/MapDrawSettings.h"
#include "MapView/MapView.h"
#include "resource/PicResource.h"

namespace {

// World size of one grid. The hero text in DrawDebugInfo gets the same grid numbers with shifts of
// 10 and 9, so a change here must be made there too.
const int kGridW = 1024, kGridH = 512;
const int kSnapshotCapacity = 40960;
const size_t kSaveBufferBytes = 8388608;

void TraceError(const std::string& text) {
    if (g_pTrace) g_pTrace->TraceErrorLn(XStringData(text.c_str()));
}

// Dots and slashes are refused, so a name cannot add a folder or an extension to the path built
// from it. The unsigned bytes put anything above 127 outside the ranges.
bool IsSafeName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// Fills the snapshot whole: a full array is taken again at twice the size.
template <class Entry, class Take>
bool SnapshotWhole(std::vector<Entry>& out, int& count, Take take) {
    // The count goes in as capacity and comes out as the number filled. A completely full array
    // may have been cut short, so it is taken again: 40960, then 81920, and so on. Once an array
    // of more than 67108864 entries comes back full, the result is false.
    out.resize(kSnapshotCapacity);
    for (;;) {
        count = int(out.size());
        if (!take(count, out.data())) {
            count = 0;
            return true;  // nothing in the rectangle
        }
        if (count < int(out.size())) return true;
        if (out.size() > size_t(1) << 26) return false;
        out.resize(out.size() * 2);
    }
}

// Prefers the manager of the running client and falls back to the singleton. Callers still test
// the result for null.
IDisplayMgr* Display() {
    if (gp && gp->GetDisplayMgr()) return gp->GetDisplayMgr();
    return DisplayMgr::GetInstance();
}

}  // namespace

// Map town, cut east and grid 3,5 give Data/Map/town_east_3_5.map, the four-part name from which
// MapView::Create reads the grid back.
std::string MapView::MapCutPath(const std::string& name, long c0, long r0) const {
    if (!IsSafeName(name) || !IsSafeName(m_mapName)) return std::string();
    char file[512];
    const int n = std::snprintf(file, sizeof(file), "Data/Map/%s_%s_%d_%d.map", m_mapName.c_str(), name.c_str(),
                                int(c0), int(r0));
    // snprintf returns the length it needed, so a value of 512 or more means the name was cut
    // short; it is refused, not used in part.
    if (n < 0 || size_t(n) >= sizeof(file)) return std::string();
    return XFS::ToInternalPath(file);
}

// "maps/town" gives "town", while "maps/" gives an empty text because nothing follows the last
// separator. The output is emptied first, so each early return after that leaves a terminated
// string.
void MapView::ExtractDirNameFromPath(const char* path, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    if (!path) return;
    const char* last = nullptr;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') last = c;
    if (!last || last == path) return;  // none, or only the first character
    Xstrcpyn(out, last + 1, size);
}

// Copies a block of grids into a temporary map, serializes that in memory and only then opens the
// file, so a failed cut does not touch an existing file.
bool MapView::SaveMap(const std::string& name, long c0, long r0, long c1, long r1) {
    if (name.empty() || c1 - c0 <= 0 || r1 - r0 <= 0 || c0 < 0 || r0 < 0 || m_mapName.empty()) {
        TraceError("MapView::SaveMap refused: name '" + name + "', grids " + std::to_string(c0) + ".." +
                   std::to_string(c1) + " x " + std::to_string(r0) + ".." + std::to_string(r1) + ", map '" +
                   m_mapName + "'");
        return false;
    }
    const std::string path = MapCutPath(name, c0, r0);
    if (path.empty()) {
        TraceError("MapView::SaveMap refused: map '" + m_mapName + "' or cut '" + name +
                   "' is not letters, digits, '_' and '-'");
        return false;
    }
    const long mapW = GetMapWidth(), mapH = GetMapHeight();
    // Grid c1 is included, and the map edge limits the cut. For c0 1 and c1 2, a map 4096 wide
    // gives min(3072, 4096) - 1024 = 2048, and one 2560 wide gives 1536. A start at or beyond the
    // edge gives zero or less and is refused below.
    const long width = std::min((c1 + 1) * kGridW, mapW) - c0 * kGridW;
    const long height = std::min((r1 + 1) * kGridH, mapH) - r0 * kGridH;
    if (width <= 0 || height <= 0) {
        TraceError("MapView::SaveMap refused: grids start outside the map of " + std::to_string(mapW) + " x " +
                   std::to_string(mapH));
        return false;
    }
    const XPoint origin(int(c0 * kGridW), int(r0 * kGridH));
    const XRect world(origin.x, origin.y, origin.x + int(width), origin.y + int(height));

    MapContainer cut;
    // The cut holds the live map's own items, so it is told not to delete them when it is
    // released.
    cut.SetDeleteMapItem(false);
    if (!cut.Create(nullptr, int(width), int(height))) return false;
    // Converts through world points, because the two maps have different origins and coordinates.
    // With the cut starting at 1024,512, the world point 1500,700 becomes 476,188 before it is
    // turned into a tile of the cut.
    auto toCutTile = [&](const XPoint& tile, XPoint& out) {
        XPoint w;
        TileToWorld(tile, w);
        cut.GetMapCoordinate().WorldToTile(XPoint(w.x - origin.x, w.y - origin.y), out);
    };

    std::vector<SNAP_ITEM_INFO> items;
    int itemCount = 0;
    if (!SnapshotWhole(items, itemCount,
                       [&](int& n, SNAP_ITEM_INFO* out) { return m_map.SnapshotItemByWorldRect(world, n, out); })) {
        TraceError("MapView::SaveMap refused: too many items in the cut");
        return false;
    }
    for (int i = 0; i < itemCount; ++i) {
        IMapItemView* view = dynamic_cast<IMapItemView*>(items[size_t(i)].item);
        // Null entries and items that are not views both fail the cast and are left out of the
        // cut.
        if (!view) continue;
        XPoint tile;
        toCutTile(XPoint(items[size_t(i)].x, items[size_t(i)].y), tile);
        cut.AddItem(tile, view->GetSharedPtr());
    }

    std::vector<SNAP_TILE> tiles;
    int tileCount = 0;
    if (!SnapshotWhole(tiles, tileCount,
                       [&](int& n, SNAP_TILE* out) { return m_map.SnapshotTileByWorldRect(world, n, out); })) {
        TraceError("MapView::SaveMap refused: too many tiles in the cut");
        return false;
    }
    for (int i = 0; i < tileCount; ++i) {
        XPoint tile;
        toCutTile(tiles[size_t(i)].tile, tile);
        // Only the flags are copied. A tile that falls outside the cut has no target and is
        // skipped.
        MapTile* target = cut.GetTilePtr(tile);
        if (target && tiles[size_t(i)].mapTile) target->SetFlag(tiles[size_t(i)].mapTile->GetFlag());
    }

    // A cut larger than the buffer is written whole from a bigger one.
    XDynamicBuffer<kSaveBufferBytes> buffer;
    bool saved = cut.SaveMap(buffer.m_buffer, false);
    // Retries only while the buffer itself reports failure, doubling from 16 MiB up to 1 GiB. A
    // save that fails for another reason ends the loop at once.
    for (size_t bytes = kSaveBufferBytes * 2; !saved && buffer.m_buffer.fail() && bytes <= (size_t(1) << 30);
         bytes *= 2) {
        buffer.ExpandBuffer(int32_t(bytes));
        saved = cut.SaveMap(buffer.m_buffer, false);
    }
    // Released before the result is checked, so the success and failure paths both drop the
    // borrowed items.
    cut.Release();
    if (!saved) {
        TraceError("MapView::SaveMap: the cut of " + std::to_string(width) + " x " + std::to_string(height) +
                   " could not be serialized");
        return false;
    }

    boost::system::error_code ec;
    // With an error code the call does not throw. A folder that could not be made shows up as the
    // failed open below.
    boost::filesystem::create_directories(boost::filesystem::path(path).parent_path(), ec);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        TraceError("MapView::SaveMap: cannot open " + path + " for writing");
        return false;
    }
    const size_t size = buffer.m_buffer.size();
    const bool written = std::fwrite(buffer.m_buffer.buffer(), 1, size, file) == size;
    // The file is closed even after a short write. Closing flushes what the stream still buffers,
    // so a full disk may be noticed only here, and a partial file is then removed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        TraceError("MapView::SaveMap: writing " + std::to_string(size) + " bytes to " + path + " failed");
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Photographs the map in steps of 1024 x 768 by moving the real camera, shrinks each shot and
// pastes it into one large canvas. The display size and view are changed meanwhile, so every exit
// after the first resize must call restore.
boost::shared_ptr<IBitmap> MapView::RenderWorldBitmap(long scale) {
    if (scale <= 0) {
        TraceError("MapView::SaveToBitmap: scale " + std::to_string(scale) + " refused");
        return {};
    }
    IRenderSystem* render = GetRenderSystem();
    if (!render) return {};
    const long W = GetMapWidth(), H = GetMapHeight();
    const XRect saved = GetViewportRect();
    IDisplayMgr* display = Display();
    auto resize = [&](long w, long h) {
        if (display) display->OnDisplaySizeChanged(w, h, nullptr);
        NotifyViewportSizeChanged(w, h, nullptr);
    };
    auto restore = [&]() {
        ScrollToCenter(WorldToScreen(saved.GetCenterPoint()));
        resize(saved.Width(), saved.Height());
    };
    resize(1024, 768);

    // A scale larger than the map's width or height would give a zero side, so no canvas is
    // requested and the call ends through the error path.
    boost::shared_ptr<ICanvas> big = W / scale > 0 && H / scale > 0 ? render->CreateICanvas(W / scale, H / scale)
                                                                     : boost::shared_ptr<ICanvas>();
    boost::shared_ptr<ICanvas> capture = render->CreateICanvas(1024, 768);
    if (!big || !capture) {
        TraceError("MapView::SaveToBitmap: no canvas for " + std::to_string(W / scale) + " x " +
                   std::to_string(H / scale));
        restore();
        return {};
    }
    // Paints the whole canvas black once. The pieces are later added with BeginDrawNoClear, which
    // keeps those already pasted.
    big->BeginDraw(WPixel(0, 0, 0, 255));
    big->EndDraw();
    // Rounds up so that the last partial shot is included: a width of 3000 needs 3 columns and a
    // height of 1536 needs 2 rows.
    const long columns = (W + 1023) / 1024, rows = (H + 767) / 768;
    const int stepX = int(1024 / scale), stepY = int(768 / scale);
    // The wanted centre advances in world units and dest in shrunken ones. At scale 4 a step of
    // 1024 x 768 moves dest by 256 x 192.
    XPoint wanted(512, 384);
    XPoint dest(0, 0);
    for (long row = 0; row < rows; ++row) {
        for (long column = 0; column < columns; ++column) {
            ScrollToCenter(WorldToScreen(wanted));
            capture->BeginDraw(WPixel(0, 0, 0, 0));
            OnDraw(capture.get(), nullptr);
            capture->EndDraw();
            const XPoint real = GetViewportRect().GetCenterPoint();
            // The camera may stop short of the wanted centre, so the difference is cut off the
            // shot. On a map 3000 wide the third centre is 2560; if the view stops at 2488, dx is
            // 72 and the piece starts at 72 with a width of 952.
            const int dx = wanted.x - real.x, dy = wanted.y - real.y;
            boost::shared_ptr<IBitmap> shot = capture->GetBitmap();
            boost::shared_ptr<IBitmap> part = shot ? shot->SubBitmap(dx, dy, 1024 - dx, 768 - dy) : shot;
            boost::shared_ptr<IBitmap> small = part ? part->ScaleToBitmap(1.0f / float(scale)) : part;
            if (small) {
                big->BeginDrawNoClear();
                big->Draw(dest.x, dest.y, small.get());
                big->EndDraw();
            }
            wanted.x += 1024;
            dest.x += stepX;
        }
        wanted.x = 512;
        wanted.y += 768;
        dest.x = 0;
        dest.y += stepY;
    }
    restore();
    return big->GetBitmap();
}

boost::shared_ptr<IBitmap> MapView::GetWorldBmp(long scale) {
    // The first picture made is kept and answers later calls. An empty result is not kept, so a
    // failed attempt is repeated on the next call.
    if (!m_worldBmp) m_worldBmp = RenderWorldBitmap(scale);
    return m_worldBmp;
}

void MapView::DrawDebugInfo(ICanvas* canvas) {
    if (!canvas) return;
    const unsigned long flags = GetMapDrawSettings().drawFlags;
    if (flags & 0x1) m_terrain.DrawTileLine(canvas);
    if (flags & 0x2) {
        XRect rect = GetViewportRect();
        // Widened so that tiles straddling the screen edge are marked too, then clipped to the map
        // so that no tile outside it is asked for.
        InflateRect(&rect, 128, 64);
        rect.IntersectRect(m_map.GetMapCoordinate().GetMapRect());
        std::vector<SNAP_TILE> tiles(4096);
        int count = int(tiles.size());
        if (m_map.SnapshotTileByWorldRect(rect, count, tiles.data()))
            for (int i = 0; i < count; ++i) DrawOccupant(tiles[size_t(i)].tile, tiles[size_t(i)].mapTile, canvas);
        if (m_hero) {
            const XPoint tile = m_hero->GetTile(), world = m_hero->GetWorld();
            char text[160];
            // The shifts divide by 1024 and 512: the world point 2500,1300 lies in grid 2,2.
            std::snprintf(text, sizeof(text), "player tile :(%d,%d), world:(%d,%d), grid:(%d,%d)", tile.x, tile.y,
                          world.x, world.y, world.x >> 10, world.y >> 9);
            ITTFont* font = gp ? gp->GetTTFont() : nullptr;
            canvas->DrawString(font, int((GetSCRWidth() >> 1) - 100), int((GetSCRHeight() >> 1) - 180), text,
                               WPixel(255, 255, 255), 255);
            const XPoint screen = WorldToScreen(world);
            canvas->DrawString(font, screen.x, screen.y, "A", WPixel(255, 0, 0), 255);
        }
    }
    if (flags & 0x1) {
        DrawRectangleGrid(canvas, 1024, 512, WPixel(0, 255, 0), WPixel(0, 0, 255));
        DrawRectangleGrid(canvas, 512, 512, WPixel(255, 0, 0), WPixel(0, 255, 255));
    }
}

// Draws the lines of a world grid that cross the viewport and labels every crossing with its
// column and row. Cell sizes of zero or less are refused, as they would be divisors here.
void MapView::DrawRectangleGrid(ICanvas* canvas, int cw, int ch, WPixel line, WPixel text) {
    if (!canvas || cw <= 0 || ch <= 0) return;
    const XRect view = GetViewportRect();
    const int w = view.Width(), h = view.Height(), x0 = view.left, y0 = view.top;
    // The remainder tells how far the view starts inside a cell. With x0 1500, width 1024 and
    // cells of 1024, ox is 476 and there are 2 columns: lines at -476 and 548, numbered 1 and 2.
    // At most 100 lines are drawn each way.
    const int ox = x0 % cw, oy = y0 % ch;
    const int columns = std::min(100, (ox + w + cw - 1) / cw);
    const int rows = std::min(100, (oy + h + ch - 1) / ch);
    std::vector<std::pair<int, int>> xs, ys;  // screen position, grid number
    for (int c = columns; c >= 1; --c) {
        const int x = cw * (c - 1) - ox;
        canvas->DrawLine(XPoint(x, 0), XPoint(x, h), line, 4, 255);
        xs.push_back({x, (x0 + x) / cw});
    }
    for (int r = rows; r >= 1; --r) {
        const int y = ch * (r - 1) - oy;
        canvas->DrawLine(XPoint(0, y), XPoint(w, y), line, 4, 255);
        ys.push_back({y, (y0 + y) / ch});
    }
    ITTFont* font = gp ? gp->GetTTFont() : nullptr;
    for (const auto& vx : xs)
        for (const auto& hy : ys) {
            char label[96];
            std::snprintf(label, sizeof(label), "%d,%d(%d,%d)", vx.second, hy.second, cw, ch);
            canvas->DrawBox(XRect(vx.first, hy.first, vx.first + 50, hy.first + 12), line, 2, 150);
            canvas->DrawString(font, vx.first + 2, hy.first + 2, label, text, 255);
        }
}

// Marks one tile with a 64 x 32 icon centred on its screen point. The two tests are independent,
// so a tile may get both marks; without the icon picture nothing is drawn.
void MapView::DrawOccupant(const XPoint& tile, MapTile* mapTile, ICanvas* canvas) {
    if (!canvas || !mapTile) return;
    IDisplayMgr* display = Display();
    boost::shared_ptr<PicResource> icon = display ? display->GetDebugIconBitmap() : boost::shared_ptr<PicResource>();
    boost::shared_ptr<IBitmap> bitmap = icon ? icon->GetBitmap() : boost::shared_ptr<IBitmap>();
    if (!bitmap) return;
    XPoint screen;
    TileToScreen(tile, screen);
    if (mapTile->IsBlock()) canvas->Draw(screen.x - 32, screen.y - 16, 64, 32, bitmap.get(), 0, 32);
    if (mapTile->GetFlag() & 0x80) canvas->Draw(screen.x - 32, screen.y - 16, 64, 32, bitmap.get(), 0, 160);
}

// The right and bottom edges are exclusive: a rectangle from 10 to 20 has its right side drawn at
// 19.
void MapView::DrawRect(ICanvas* canvas, XRect& rect, WPixel colour) {
    if (!canvas) return;
    canvas->DrawLine(XPoint(rect.left, rect.top), XPoint(rect.right - 1, rect.top), colour, 4, 255);
    canvas->DrawLine(XPoint(rect.right - 1, rect.top), XPoint(rect.right - 1, rect.bottom), colour, 4, 255);
    canvas->DrawLine(XPoint(rect.right - 1, rect.bottom - 1), XPoint(rect.left, rect.bottom - 1), colour, 4, 255);
    canvas->DrawLine(XPoint(rect.left, rect.bottom - 1), XPoint(rect.left, rect.top), colour, 4, 255);
}

void MapView::CheckHasLightingEffect(ICanvas* canvas) {
    if (canvas && m_lighting) canvas->BeginDrawLighting(100.0f, 300.0f, 800.0f, 300.0f, 200.0f);
}
