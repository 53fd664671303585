#pragma once
// The map's ground: one large picture cut into equal pieces stored as numbered files in
// a terrain directory. Pieces around the viewport are requested from the resource
// manager (loaded in the background) and drawn, once ready, through the terrain buffer
// canvas under the map items. Also owns the viewport and the map-wide mask picture.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "MapView/ScrollMgr.h"
#include "XGeometry.h"

class ICanvas;
class IMapView;
class PicResource;

struct MapPicInfo {
    std::string name;  // file path of the piece
    int number = 0;    // 1-based
    bool load = false;
    boost::weak_ptr<PicResource> pic;
};

// The 16-byte record at the start of "metainfo.mai".
struct CutPicFileHeaderInfo {
    int32_t pieceWidth;
    int32_t pieceHeight;
    int32_t pictureWidth;
    int32_t pictureHeight;
};

class TerrainLayerRenderer {
public:
    TerrainLayerRenderer();
    ~TerrainLayerRenderer();
    TerrainLayerRenderer(const TerrainLayerRenderer&) = delete;
    TerrainLayerRenderer& operator=(const TerrainLayerRenderer&) = delete;

    // The map's size comes from the view. gridX and gridY place the map inside the
    // terrain picture in grids of 1024 by 512 pixels. An empty dir, or a dir without
    // "metainfo.mai", gives a map without terrain; a description that cannot be read or
    // makes no sense fails.
    bool Create(IMapView* view, std::string dir, XRect* viewport, long gridX, long gridY);
    bool Create(long mapWidth, long mapHeight, std::string dir, XRect* viewport, long gridX, long gridY);
    void Release();

    void OnDraw(ICanvas* canvas);
    void DrawWholeMask(ICanvas* canvas);
    void DrawTileLine(ICanvas* canvas);

    void LoadTerrainPic();
    XSize GetTerrainLoadRadius() const;

    bool MoveViewportTo(long x, long y);
    bool ScrollViewport(int dx, int dy);
    bool NotifyViewportSizeChanged(long w, long h, const XPoint* origin);
    XRect GetViewportRect() const { return m_scroll.GetViewportRect(); }
    long GetViewTopX() const { return m_scroll.GetViewTopX(); }
    long GetViewTopY() const { return m_scroll.GetViewTopY(); }
    long GetViewportWidth() const { return m_scroll.GetViewportWidth(); }
    long GetViewportHeight() const { return m_scroll.GetViewportHeight(); }

    void WorldToScreen(const XPoint& world, XPoint& screen) const;
    void ScreenToWorld(const XPoint& screen, XPoint& world) const;
    // The tile forms use the view's tile geometry; without a view they answer (0, 0).
    void TileToScreen(const XPoint& tile, XPoint& screen) const;
    // With scaled, the point is in frame pixels of the engine's GL view.
    void ScreenToTile(const XPoint& screen, XPoint& tile, bool scaled) const;

    const std::vector<MapPicInfo>& GetPieces() const { return m_pieces; }
    const std::string& GetTerrainDir() const { return m_dir; }
    const std::string& GetMaskPath() const { return m_maskPath; }
    int GetPiecesAcross() const { return m_across; }
    int GetPiecesDown() const { return m_down; }
    int GetColumnOffset() const { return m_colOffset; }
    int GetRowOffset() const { return m_rowOffset; }
    // Column and row ranges last requested by LoadTerrainPic (inclusive); -1 before.
    XRect GetLastLoadRange() const { return m_lastLoad; }

    // Pieces in one description at most.
    static const long kMaxPieces = 100000;

private:
    bool ReadDescription(long gridX, long gridY);
    // Index of the piece at terrain column and row, -1 off the piece grid.
    int PieceIndex(long col, long row) const;
    void RequestPiece(MapPicInfo& piece);

    std::vector<MapPicInfo> m_pieces;
    XRect m_map;
    std::string m_dir;
    int m_pieceW = 0, m_pieceH = 0;
    int m_across = 0, m_down = 0;
    int m_colOffset = 0, m_rowOffset = 0;
    ScrollMgr m_scroll;
    IMapView* m_view = nullptr;
    std::string m_maskPath;
    boost::shared_ptr<PicResource> m_mask;
    XRect m_lastLoad{-1, -1, -1, -1};
};

// Display sizes through the client's display mode; 0 while there is none.
long GetSCRWidth();
long GetSCRHeight();
long GetSaveCanvasWidth();
long GetSaveCanvasHeight();
