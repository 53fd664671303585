/*
 * Draws the debug marks of one item, each part behind its own flags. The item's tile is recovered
 * from the screen point, and the occupancy cells and sort points are then placed relative to that
 * tile. Nothing is drawn without a canvas and a map view; without a display manager only the box
 * can appear, since the icons and the anchor cross both depend on it.
 */
#include "MapItem/MapItemOverlay.h"

#include "ICanvas.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "MapItem/MapItem.h"
#include "resource/PicResource.h"

namespace {

// Marker rows of the debug icon sheet.
enum { ROW_FREE = 0, ROW_BLOCK = 32, ROW_FLY = 64, ROW_DIFFUSE = 96, ROW_SORT1 = 288, ROW_SORT2 = 320 };

void Marker(ICanvas* canvas, IBitmap* icon, const XPoint& at, int row) {
    // Centres the 64 by 32 marker on the point: at (100, 100) its corner is (68, 84).
    canvas->Draw(at.x - 32, at.y - 16, 64, 32, icon, 0, row);
}

// The bits are tested independently, so 0xA000 draws the block and the fly marker on the same
// spot.
void OccupantMarkers(ICanvas* canvas, IBitmap* icon, const XPoint& at, unsigned long bits) {
    if (bits & 0x2000) Marker(canvas, icon, at, ROW_BLOCK);
    if (bits & 0x8000) Marker(canvas, icon, at, ROW_FLY);
    if (bits & 0x4000) Marker(canvas, icon, at, ROW_DIFFUSE);
}

}  // namespace

void DrawMapItemOverlay(IMapItemView& item, ICanvas* canvas, const XPoint& point, const MapItemOverlayInput& in) {
    IMapView* view = gp ? gp->GetMapView() : nullptr;
    IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr;
    if (!canvas || !view) return;
    const unsigned long flag = item.GetFlag();
    XPoint tile;
    view->ScreenToTile(point, tile, false);
    const WPixel green(0, 255, 0), red(255, 0, 0);

    // Either the item's own flag or the display-wide one is enough. This 0x2000 is a draw flag,
    // unrelated to the occupancy bit of the same value.
    if ((flag & MIF_DEBUG_BOX) || (display && display->IsDrawFlagSet(0x2000))) {
        XRect box;
        box.SetRect(view->WorldToScreen(in.worldBox.TopLeft()), view->WorldToScreen(in.worldBox.BottomRight()));
        canvas->DrawRectangle(box, green);
    }
    // Both shared pointers stay in scope to the end, keeping the bitmap alive while its raw
    // pointer is passed around.
    boost::shared_ptr<PicResource> iconPic = display ? display->GetDebugIconBitmap() : boost::shared_ptr<PicResource>();
    boost::shared_ptr<IBitmap> icon = iconPic ? iconPic->GetBitmap() : boost::shared_ptr<IBitmap>();
    if ((flag & MIF_DEBUG_OCCUPANT) && icon) {
        if (const OccupantTileDiamond* shape = item.GetOccupantInfo()) {
            const OccupantInfoHeader& h = shape->GetHeader();
            const auto& cells = shape->GetOccupantTileList();
            // Cells are stored row by row, so n runs on across rows: with width 3, row 1 column 2
            // is cell 5. The header's x and y shift the first cell from the item's tile.
            size_t n = 0;
            for (int i = 0; i < h.height; ++i)
                for (int j = 0; j < h.width; ++j, ++n) {
                    XPoint screen;
                    view->TileToScreen(XPoint(tile.x + h.x + j, tile.y + h.y + i), screen);
                    // A list shorter than width times height reads as free cells.
                    const uint16_t cell = n < cells.size() ? cells[n] : 0;
                    if (cell == 0) Marker(canvas, icon.get(), screen, ROW_FREE);
                    else OccupantMarkers(canvas, icon.get(), screen, cell);
                }
        } else {
            // Without a shape the item is shown as a single cell with its plain occupant value.
            OccupantMarkers(canvas, icon.get(), point, item.GetOccupantValue());
        }
    }
    // Here the item flag and the display flag are both required, unlike the box.
    if ((flag & MIF_DEBUG_ANCHOR) && display && display->IsDrawFlagSet(0x400)) {
        canvas->DrawLine(XPoint(point.x, point.y - 20), XPoint(point.x, point.y + 20), red, 4, 255);
        canvas->DrawLine(XPoint(point.x - 20, point.y), XPoint(point.x + 20, point.y), red, 4, 255);
        if (icon && in.sortOffset1 != in.sortOffset2) {
            XPoint s1, s2;
            view->TileToScreen(XPoint(tile.x + in.sortOffset1.x, tile.y + in.sortOffset1.y), s1);
            view->TileToScreen(XPoint(tile.x + in.sortOffset2.x, tile.y + in.sortOffset2.y), s2);
            Marker(canvas, icon.get(), s1, ROW_SORT1);
            Marker(canvas, icon.get(), s2, ROW_SORT2);
        }
    }
}
