#pragma once
// Tile filters: Visit answers true when the tile is to be rejected.
#include "Map/MapTile.h"

class MapContainer;

class TileVisitor {
public:
    virtual bool Visit(MapTile* tile, MapContainer* map, unsigned long param) = 0;

protected:
    ~TileVisitor() = default;
};

class TileBlockFilterVisitor : public TileVisitor {
public:
    bool Visit(MapTile* t, MapContainer*, unsigned long) override { return !t->IsValid() || t->IsBlock(); }
};

class TileFlyFilterVisitor : public TileVisitor {
public:
    bool Visit(MapTile* t, MapContainer*, unsigned long) override { return !t->IsValid() || t->IsFlyBlock(); }
};

class TileDiffuseFilterVisitor : public TileVisitor {
public:
    bool Visit(MapTile* t, MapContainer*, unsigned long) override { return !t->IsValid() || t->IsDiffuseBlock(); }
};

// Bit 0 of the parameter set: an item block bit without an item standing there counts.
class TileTerrainBlockFilterVisitor : public TileVisitor {
public:
    bool Visit(MapTile* t, MapContainer*, unsigned long param) override {
        if (!t->IsValid() || t->IsBlock_Terrain()) return true;
        return !(param & 1) && t->IsBlock_Item() && t->GetLayerCount() == 0;
    }
};

// Integer line stepper between two tiles (Bresenham).
class CRadial {
public:
    CRadial() = default;
    CRadial(const XPoint& from, const XPoint& to) { Init(from, to); }
    virtual ~CRadial() = default;

    void Init(const XPoint& from, const XPoint& to);
    void Move(XPoint& out);
    void Move(unsigned long& x, unsigned long& y);
    int Steps() const { return m_count; }

private:
    int m_sx = 0, m_sy = 0;
    int m_x = 0, m_y = 0;
    int m_adx = 0, m_ady = 0;
    int m_error = 0, m_inc1 = 0, m_inc2 = 0;
    int m_count = 0;
};
