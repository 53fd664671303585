/*
 * Adds position state and its accessors to a view interface T. NotifyTileChanged is the source of
 * the world point and both sort points; the world box, the hit test and the overlay all derive
 * from that world point through LocalToWorld. A tile offset moves the box and the precise world
 * point at once, but leaves GetWorld and the sort points, and so the draw order, where they were.
 */
#pragma once
// Position model shared by every concrete view: the tile, its world point, the anchor of
// the picture, the two sort points and the bounding boxes.
#include "IMapView.h"
#include "MapItem/MapItem.h"
#include "MapItem/MapItemOverlay.h"

template <class T>
class AnchorRenderEntity : public T {
public:
    AnchorRenderEntity() : m_occupies(0), m_layerValue(100), m_locked(false), m_scale(1.0f) {}

    unsigned long GetLayerValue() override { return m_layerValue; }
    void SetLayerValue(unsigned long value) override { m_layerValue = uint32_t(value); }
    // Unlike the MapItem default, which answers 0x2000, this answers 0 until a derived class sets
    // m_occupies.
    unsigned long GetOccupantValue() override { return m_occupies ? 0x2000 : 0; }
    XPoint GetWorld() const override { return m_world; }
    XPoint GetPreciseWorld() const override {
        return XPoint(m_world.x + m_tileOffset.x, m_world.y + m_tileOffset.y);
    }
    void SetTileOffset(const XPoint& offset) override { m_tileOffset = offset; }
    XPoint GetTileOffset() const { return m_tileOffset; }
    void SetLock(bool locked) override { m_locked = locked; }
    bool IsLocked() override { return m_locked; }
    bool OnEnterViewport(bool) override { return true; }

    // local + world + tile offset - anchor - anchor offset
    XPoint LocalToWorld(const XPoint& local) const {
        // With local (0, 0), world (100, 200), tile offset (5, 0), anchor (32, 48) and no anchor
        // offset the result is (73, 152).
        return XPoint(local.x + m_world.x + m_tileOffset.x - m_anchor.x - this->m_anchorOffset.x,
                      local.y + m_world.y + m_tileOffset.y - m_anchor.y - this->m_anchorOffset.y);
    }
    XRect GetWorldBoundingBox() const override {
        // GetLocalBoundingBox is not const in the interface, hence the cast; overrides should not
        // change the entity.
        const XRect local = const_cast<AnchorRenderEntity*>(this)->GetLocalBoundingBox();
        XRect r;
        r.SetRect(LocalToWorld(local.TopLeft()), LocalToWorld(local.BottomRight()));
        return r;
    }
    bool HitTest(const XPoint& world) override { return GetWorldBoundingBox().PtInRect(world); }
    void OnDrawTopmostObject(ICanvas* canvas, const XPoint& point, unsigned long) override {
        DrawMapItemOverlay(*this, canvas, point, MapItemOverlayInput{GetWorldBoundingBox(), m_sortOffset1, m_sortOffset2});
    }

    void NotifyTileChanged(const XPoint& tile, IMapView* view) override {
        this->m_tile = tile;
        // Without a view only the tile changes; the world and sort points keep their previous
        // values.
        if (!view) return;
        // The sort offsets count tiles, so they are added before the conversion and the results
        // are world points.
        view->TileToWorld(XPoint(tile.x + m_sortOffset1.x, tile.y + m_sortOffset1.y), this->m_sortPoint1);
        view->TileToWorld(XPoint(tile.x + m_sortOffset2.x, tile.y + m_sortOffset2.y), this->m_sortPoint2);
        view->TileToWorld(tile, m_world);
    }

protected:
    XPoint m_anchor;
    XPoint m_sortOffset1;
    XPoint m_sortOffset2;
    uint32_t m_occupies;
    XPoint m_tileOffset;
    uint32_t m_layerValue;
    XPoint m_world;
    bool m_locked;
    float m_scale;
};
