/*
 * Draws a map's ground from a grid of picture pieces and converts between world, screen and tile
 * positions. Create reads the grid's description, builds the piece list and requests the first
 * pieces; moving or scrolling then requests those around the viewport's centre. OnDraw requests
 * the visible pieces again and paints the ones that are available. The embedded ScrollMgr holds
 * the viewport that loading, drawing and the conversions share. An empty m_dir is the state for no
 * terrain, and loading and OnDraw return early on it.
 */
#include "MapView/TerrainLayerRenderer.h"

#include <cstdio>
#include <cstring>

#include "Engine/Director.h"
#include "FileSystem/IFileStream.h"
#include "FileSystem/IoServer.h"
#include "ICanvas.h"
#include "IClientGlobal.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "IMapView.h"
#include "MapView/MapDrawSettings.h"
#include "StringUtil.h"
#include "resource/PicResource.h"
#include "resource/ResourceMgr.h"

namespace {

const int kGridWidth = 1024;
const int kGridHeight = 512;
// Pixels in one step of GetTerrainLoadRadius; LoadTerrainPic divides by the piece size to get a
// margin in pieces.
const int kLoadUnit = 512;
// A piece or picture side beyond this is not a terrain.
const int32_t kMaxSide = 1 << 20;

}  // namespace

TerrainLayerRenderer::TerrainLayerRenderer() {}

TerrainLayerRenderer::~TerrainLayerRenderer() { Release(); }

void TerrainLayerRenderer::Release() { m_pieces.clear(); }

bool TerrainLayerRenderer::Create(IMapView* view, std::string dir, XRect* viewport, long gridX, long gridY) {
    if (!view) return false;
    const bool ok = Create(view->GetMapWidth(), view->GetMapHeight(), dir, viewport, gridX, gridY);
    // Set after the call, because the other overload clears m_view. The view is kept even when ok
    // is false, so the tile conversions still work.
    m_view = view;
    return ok;
}

bool TerrainLayerRenderer::Create(long mapWidth, long mapHeight, std::string dir, XRect* viewport, long gridX,
                                  long gridY) {
    m_view = nullptr;
    m_dir = dir;
    m_pieces.clear();
    m_across = m_down = 0;
    m_colOffset = m_rowOffset = 0;
    m_map = XRect(0, 0, int(mapWidth), int(mapHeight));
    if (!m_scroll.Create(mapWidth, mapHeight, viewport)) return false;
    if (m_dir.empty()) return true;
    // A refused description also empties m_dir, so later draws and loads do nothing.
    if (!ReadDescription(gridX, gridY)) {
        m_pieces.clear();
        m_dir.clear();
        return false;
    }
    // ReadDescription succeeds with m_dir cleared when there is no description, so the directory
    // has to be tested a second time before loading.
    if (m_dir.empty()) return true;
    LoadTerrainPic();
    m_maskPath = m_dir + "mask" + "/" + StringUtil::ExtractLastDirName(m_dir) + ".png";
    return true;
}

// True means either a filled grid or no terrain at all, which the caller tells apart by m_dir. The
// grid members are written after the last check that can fail, so a refused header leaves them as
// Create reset them.
bool TerrainLayerRenderer::ReadDescription(long gridX, long gridY) {
    // The name is appended without a separator, so the directory has to end with one.
    const std::string path = m_dir + "metainfo.mai";
    IIoServer* io = GetIOServer();
    IFileStreamPtr file = io ? io->OpenFile(path, FILE_FLAG_READ, false) : IFileStreamPtr();
    if (!file) {
        m_dir.clear();  // no terrain layer
        return true;
    }
    const int64_t length = file->GetLength();
    if (length < int64_t(sizeof(CutPicFileHeaderInfo))) {
        if (g_pTrace) g_pTrace->TraceErrorLn("terrain %s: %d bytes, a description needs 16", path, long(length));
        return false;
    }
    // Only the first record is used; a long tail is not read.
    CutPicFileHeaderInfo head;
    if (file->Read(&head, sizeof(head)) != sizeof(head)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("terrain %s: read short at offset 0", path);
        return false;
    }
    // The piece sides are divisors from here on, here and in loading and drawing, so zero must not
    // get through.
    if (head.pieceWidth <= 0 || head.pieceHeight <= 0 || head.pieceWidth > kMaxSide ||
        head.pieceHeight > kMaxSide) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("terrain %s: piece size %d x %d refused", path, long(head.pieceWidth),
                                   long(head.pieceHeight));
        return false;
    }
    if (head.pictureWidth <= 0 || head.pictureHeight <= 0) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("terrain %s: picture size %d x %d refused", path, long(head.pictureWidth),
                                   long(head.pictureHeight));
        return false;
    }
    // Rounds up so that a partial piece at the edge counts: a picture 2500 wide in pieces of 1000
    // gives (2500 + 999) / 1000 = 3 columns.
    const int64_t across = (int64_t(head.pictureWidth) + head.pieceWidth - 1) / head.pieceWidth;
    const int64_t down = (int64_t(head.pictureHeight) + head.pieceHeight - 1) / head.pieceHeight;
    // Each factor fits in 31 bits, so the 64-bit product cannot overflow before it is compared.
    if (across * down > kMaxPieces) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("terrain %s: picture size %d x %d makes more than %d pieces", path,
                                   long(head.pictureWidth), long(head.pictureHeight), long(kMaxPieces));
        return false;
    }
    if (gridX < 0 || gridY < 0) {
        if (g_pTrace) g_pTrace->TraceErrorLn("terrain %s: grid offset %d,%d clamped to 0", path, gridX, gridY);
        if (gridX < 0) gridX = 0;
        if (gridY < 0) gridY = 0;
    }
    m_pieceW = head.pieceWidth;
    m_pieceH = head.pieceHeight;
    m_across = int(across);
    m_down = int(down);
    // An offset past the picture leaves every piece index off the grid.
    const int64_t colOffset = int64_t(gridX) * kGridWidth / m_pieceW;
    // Converts grids to piece rows, dropping the remainder: gridY 3 is 1536 pixels, which gives 6
    // rows of 256 or 3 rows of 500.
    const int64_t rowOffset = int64_t(gridY) * kGridHeight / m_pieceH;
    m_colOffset = int(colOffset > m_across ? m_across : colOffset);
    m_rowOffset = int(rowOffset > m_down ? m_down : rowOffset);
    m_pieces.resize(size_t(across * down));
    char name[64];
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        // Files count from 1 while the list counts from 0. The width of 4 is a minimum, so piece
        // 12345 gets a five-digit name.
        std::snprintf(name, sizeof(name), "%04d.png", int(i + 1));
        m_pieces[i].name = m_dir + name;
        m_pieces[i].number = int(i + 1);
        m_pieces[i].load = true;
    }
    return true;
}

// Pieces lie row by row: with 4 across, column 1 of row 2 is index 9, whose file is 0010.png. Both
// coordinates are checked separately, since a column past the edge would otherwise land in the
// next row.
int TerrainLayerRenderer::PieceIndex(long col, long row) const {
    if (col < 0 || row < 0 || col >= m_across || row >= m_down) return -1;
    const long index = row * m_across + col;
    return index < long(m_pieces.size()) ? int(index) : -1;
}

// Stores just a weak reference, so the piece list does not keep pictures alive. That is why OnDraw
// requests a piece again before using it.
void TerrainLayerRenderer::RequestPiece(MapPicInfo& piece) {
    if (!piece.load) return;
    boost::shared_ptr<PicResource> pic = ResourceMgr::GetInstance()->RequestPic(piece.name, false);
    piece.pic = pic;
}

// Wider viewports get a larger margin: up to 1024 pixels 1 by 1, up to 2048 2 by 1, beyond that 3
// by 2, in units of kLoadUnit. The height plays no part.
XSize TerrainLayerRenderer::GetTerrainLoadRadius() const {
    const long w = m_scroll.GetViewportWidth();
    if (w <= 1024) return XSize(1, 1);
    if (w > 2048) return XSize(3, 2);
    return XSize(2, 1);
}

// Requests a block of pieces around the viewport's centre. With pieces of 256, a width of 1500 and
// no offset, the spans are 4 and 2; a centre of (1000, 600) is column 3, row 2, so columns -1 to 7
// are trimmed to 0 to 7 and rows are 0 to 4.
void TerrainLayerRenderer::LoadTerrainPic() {
    if (m_dir.empty() || m_pieces.empty()) return;
    const XSize radius = GetTerrainLoadRadius();
    // Integer division: a piece larger than the radius in pixels gives a span of 0, which leaves
    // just the centre column.
    const int spanX = radius.width * kLoadUnit / m_pieceW;
    const int spanY = radius.height * kLoadUnit / m_pieceH;
    const XPoint c = m_scroll.GetViewportRect().GetCenterPoint();
    long firstCol = c.x / m_pieceW + m_colOffset - spanX;
    long firstRow = c.y / m_pieceH + m_rowOffset - spanY;
    long lastCol = c.x / m_pieceW + spanX + m_colOffset;
    long lastRow = c.y / m_pieceH + spanY + m_rowOffset;
    if (firstCol < 0) firstCol = 0;
    if (firstRow < 0) firstRow = 0;
    if (lastCol > m_across - 1) lastCol = m_across - 1;
    if (lastRow > m_down - 1) lastRow = m_down - 1;
    // When the offsets lie past the picture, first can exceed last; the range is stored that way
    // and the loops below request nothing.
    m_lastLoad = XRect(int(firstCol), int(firstRow), int(lastCol), int(lastRow));
    for (long row = firstRow; row <= lastRow; ++row)
        for (long col = firstCol; col <= lastCol; ++col) {
            const int index = PieceIndex(col, row);
            if (index >= 0) RequestPiece(m_pieces[size_t(index)]);
        }
}

void TerrainLayerRenderer::OnDraw(ICanvas* canvas) {
    if (m_dir.empty() || m_pieces.empty() || !canvas) return;
    const long vx = m_scroll.GetViewTopX(), vy = m_scroll.GetViewTopY();
    const long vw = m_scroll.GetViewportWidth(), vh = m_scroll.GetViewportHeight();
    if (vw <= 0 || vh <= 0) return;
    const long firstCol = vx / m_pieceW, firstRow = vy / m_pieceH;
    // The -1 addresses the last visible pixel: a view of 1024 at 0 with pieces of 512 ends at
    // column 1, not 2.
    const long lastCol = (vx + vw - 1) / m_pieceW, lastRow = (vy + vh - 1) / m_pieceH;
    if (GetMapDrawSettings().drawFlags & kDrawFlagNoTerrain) return;
    ICanvas* buffer = GetRenderSystem()->GetTerrainBufferCanvas();
    if (!buffer) return;
    buffer->BeginDraw(WPixel(0, 0, 0, 0));
    const XRect view(0, 0, int(vw), int(vh));
    for (long r = firstRow; r <= lastRow; ++r)
        for (long c = firstCol; c <= lastCol; ++c) {
            // The position comes from the map column alone, while the offset below only selects
            // the picture. At vx 700 with pieces of 512, column 1 starts at -188, partly off the
            // left edge.
            XRect cell(int(c * m_pieceW - vx), int(r * m_pieceH - vy), 0, 0);
            cell.right = cell.left + m_pieceW;
            cell.bottom = cell.top + m_pieceH;
            // The test runs on a copy so that cell keeps its full corner for drawing.
            if (!XRect(cell).IntersectRect(view)) continue;
            // A map reaching past the picture's right or bottom edge shows nothing there.
            const int index = PieceIndex(m_colOffset + c, m_rowOffset + r);
            if (index < 0) continue;
            MapPicInfo& piece = m_pieces[size_t(index)];
            RequestPiece(piece);
            // The lock holds the picture for the length of the draw. If there is none, the cell
            // stays unpainted this time and is requested again at the next draw.
            if (boost::shared_ptr<PicResource> pic = piece.pic.lock()) pic->Draw(buffer, cell.left, cell.top);
        }
    buffer->EndDraw();
    boost::shared_ptr<IBitmap> bitmap = buffer->GetBitmap();
    if (bitmap) canvas->Draw(0, 0, bitmap.get());
}

// Requested at the first draw and then held by a strong reference, unlike the pieces. While the
// request yields nothing, each call tries again.
void TerrainLayerRenderer::DrawWholeMask(ICanvas* canvas) {
    if (!m_mask && !m_maskPath.empty()) m_mask = ResourceMgr::GetInstance()->RequestPic(m_maskPath, false);
    if (!m_mask || !canvas) return;
    m_mask->Draw(canvas, 0, 0, int(m_scroll.GetViewportWidth()), int(m_scroll.GetViewportHeight()),
                 int(m_scroll.GetViewTopX()), int(m_scroll.GetViewTopY()), nullptr);
}

// Draws two families of parallel lines, falling and rising 32 pixels per 64 across, which cross to
// form diamonds. For a 640 by 320 view at the origin, cols and rows are both 12: falling lines
// start at y -368 up to -16, both kinds from 16 to 368, and rising ones from 400 to 752. All three
// loops advance the same y, so their order matters.
void TerrainLayerRenderer::DrawTileLine(ICanvas* canvas) {
    if (!canvas) return;
    const int vx = int(m_scroll.GetViewTopX()), vy = int(m_scroll.GetViewTopY());
    const int vw = int(m_scroll.GetViewportWidth()), vh = int(m_scroll.GetViewportHeight());
    const int tx = vx / 64, ty = vy / 32;
    const int cols = vw / 64 + 2, rows = vh / 32 + 2;
    const int lenX = cols * 64, lenY = cols * 32;
    // Starts at the tile boundary at or left of the view: vx 100 gives 64 - 100 = -36. The two
    // extra columns cover the partial tiles at both sides.
    const int x0 = tx * 64 - vx;
    int y = ty * 32 - vy - cols * 32 + 16;
    const WPixel colour(30, 120, 30);
    for (int i = 0; i < cols; ++i, y += 32)
        canvas->DrawLine(XPoint(x0, y), XPoint(x0 + lenX, y + lenY), colour, 4, 255);
    for (int i = 0; i < rows; ++i, y += 32) {
        canvas->DrawLine(XPoint(x0, y), XPoint(x0 + lenX, y + lenY), colour, 4, 255);
        canvas->DrawLine(XPoint(x0, y), XPoint(x0 + lenX, y - lenY), colour, 4, 255);
    }
    for (int i = 0; i < cols; ++i, y += 32)
        canvas->DrawLine(XPoint(x0, y), XPoint(x0 + lenX, y - lenY), colour, 4, 255);
}

bool TerrainLayerRenderer::MoveViewportTo(long x, long y) {
    m_scroll.MoveViewportTo(x, y);
    LoadTerrainPic();
    return true;
}

bool TerrainLayerRenderer::ScrollViewport(int dx, int dy) {
    // A step that the clamping reduces to nothing leaves the centre where it was, so no new
    // request is needed.
    if (!m_scroll.ScrollViewport(dx, dy)) return false;
    LoadTerrainPic();
    return true;
}

// The given point becomes the centre of the new viewport, in world pixels. No pieces are requested
// here; the next draw or move does that.
bool TerrainLayerRenderer::NotifyViewportSizeChanged(long w, long h, const XPoint* origin) {
    if (w == 0 || h == 0) return false;
    m_scroll.NotifyViewportSizeChanged(w, h, origin);
    return true;
}

void TerrainLayerRenderer::WorldToScreen(const XPoint& world, XPoint& screen) const {
    screen = XPoint(world.x - int(GetViewTopX()), world.y - int(GetViewTopY()));
}

void TerrainLayerRenderer::ScreenToWorld(const XPoint& screen, XPoint& world) const {
    world = XPoint(screen.x + int(GetViewTopX()), screen.y + int(GetViewTopY()));
}

void TerrainLayerRenderer::TileToScreen(const XPoint& tile, XPoint& screen) const {
    XPoint world;
    if (m_view) m_view->TileToWorld(tile, world);
    WorldToScreen(world, screen);
}

void TerrainLayerRenderer::ScreenToTile(const XPoint& screen, XPoint& tile, bool scaled) const {
    XPoint world;
    if (!scaled) {
        ScreenToWorld(screen, world);
    } else {
        engine::GLView* gl = engine::Director::getInstance()->getOpenGLView();
        const float sx = gl ? gl->getScaleX() : 1.0f, sy = gl ? gl->getScaleY() : 1.0f;
        const engine::Vec2 o = gl ? gl->getVisibleOrigin() : engine::Vec2();
        // Scale and visible origin apply to the screen point before the viewport is added: 300 at
        // scale 1.5 with origin 0 and view left 100 gives 200 + 100 = 300.
        world.x = int(float(screen.x) / sx + o.x + float(GetViewTopX()));
        world.y = int(float(screen.y) / sy + o.y + float(GetViewTopY()));
    }
    // Reset first, so that without a view the caller does not keep an old value.
    tile = XPoint();
    if (m_view) m_view->WorldToTile(world, tile);
}

namespace {
// Looked up at each call instead of being stored, so the size functions follow the current mode;
// they have to test it for null.
IDisplayMode* DisplayMode() { return gp ? gp->GetDisplayMode() : nullptr; }
}  // namespace

long GetSCRWidth() { return DisplayMode() ? DisplayMode()->GetDisplayWidth() : 0; }
long GetSCRHeight() { return DisplayMode() ? DisplayMode()->GetDisplayHeight() : 0; }
long GetSaveCanvasWidth() { return DisplayMode() ? DisplayMode()->GetMaxDisplayWidth() : 0; }
long GetSaveCanvasHeight() { return DisplayMode() ? DisplayMode()->GetMaxDisplayHeight() : 0; }
