#pragma once
// The base of everything that stands on the map: the per-tile item record (MapItem) and
// the view interface the map view draws and hit-tests (IMapItemView). Header-only, so the
// window system can hold map item views without linking the map side.
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include <boost/shared_ptr.hpp>

#include "DataStream.h"
#include "IResource.h"
#include "Map/OccupantTileDiamond.h"
#include "MapItem/MapItemTypes.h"
#include "ScriptMark.h"
#include "XGeometry.h"
#include "memory/PoolObject.h"
#include "memory/XHeapObject.h"

class ICanvas;
class IMapView;
class ICreatureView;
class IArticleView;

class MapItem : public XHeapObject, public PoolObject<5> {
public:
    MapItem() : m_itemData(nullptr), m_classId(MIC_NONE), m_miniPic(MINI_PIC_DEFAULT), m_visibleOnMinimap(true) {}
    ~MapItem() override {}
    MapItem(const MapItem&) = delete;
    MapItem& operator=(const MapItem&) = delete;

    virtual enMapItemClassID GetClassID() const { return m_classId; }
    virtual void SetClassID(enMapItemClassID id) { m_classId = id; }
    // The class the factory made the item as; some views answer another in GetClassID.
    enMapItemClassID GetStoredClassID() const { return m_classId; }
    virtual unsigned long GetLayerValue() { return 100; }
    virtual void* GetItemData() const { return m_itemData; }
    virtual void SetItemData(void* data) { m_itemData = data; }
    virtual bool OnSerialize(bool /*store*/, basic_buffer& /*buffer*/) { return false; }
    virtual unsigned long GetOccupantValue() { return 0x2000; }
    virtual const OccupantTileDiamond* GetOccupantInfo() const { return m_occupant.get(); }
    // Drops the current copy; given a shape, keeps a copy of it.
    virtual bool SetOccupantInfo(const OccupantTileDiamond* shape) {
        m_occupant.reset();
        if (!shape) return true;
        OccupantTileDiamond* copy = nullptr;
        try {
            copy = new OccupantTileDiamond(*shape);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_occupant.reset(copy);
        return true;
    }
    virtual XPoint GetTile() { return m_tile; }
    virtual void SetFlagColorOnMinmap(unsigned long) {}
    virtual unsigned long GetFlagColorOnMinmap() { return 0; }
    virtual void SetVisibleOnMinmap(bool visible) { m_visibleOnMinimap = visible; }
    virtual bool GetVisibleOnMinmap() { return m_visibleOnMinimap; }
    virtual void SetMiniPic(enMINI_PIC_TYPE type) { m_miniPic = type; }
    virtual enMINI_PIC_TYPE GetMiniPic() { return m_miniPic; }

    // The ordered lists that hold items (PlacedItemList): the tile's, the terrain grid's,
    // the map's and the map view's object list. Each keeps here where the item stands in it.
    enum enListKind { LK_TILE, LK_GRID, LK_MAP, LK_VIEW, LK_COUNT };
    struct ListPlace {
        uint32_t index = 0;      // the entry's place, while count is 1 and not scattered
        uint16_t count = 0;      // entries in lists of this kind
        bool scattered = false;  // ever in two entries at once: found by a scan
    };
    ListPlace& GetListPlace(enListKind kind) { return m_places[kind]; }

protected:
    XPoint m_tile;
    std::unique_ptr<OccupantTileDiamond> m_occupant;
    void* m_itemData;
    enMapItemClassID m_classId;
    enMINI_PIC_TYPE m_miniPic;
    bool m_visibleOnMinimap;
    ListPlace m_places[LK_COUNT];
};

// Flag word bits of a view.
enum enMapItemFlag : uint32_t {
    MIF_VISIBLE = 0x1,
    MIF_NO_HITTEST = 0x2,
    MIF_SELECTED_MARK = 0x4,
    MIF_DEBUG_BOX = 0x8,
    MIF_DEBUG_LABEL = 0x10,
    MIF_SHOW_NAME = 0x80,
    MIF_DEBUG_ANCHOR = 0x400,
    MIF_DEBUG_OCCUPANT = 0x800,
};

class IMapItemView : public MapItem {
public:
    // Scripts get the IMapItemView address as the item's mark.
    IMapItemView() : m_flag(MIF_VISIBLE), m_objectFlag(0), m_scriptObjId(0), m_thingClass(gotNone) {
        RegisterMark(static_cast<IMapItemView*>(this), "IMapItemView");
    }
    ~IMapItemView() override { UnregisterMark(static_cast<IMapItemView*>(this)); }

    virtual bool Create(SMapItemViewCreateContext* context) = 0;
    virtual void OnDraw(ICanvas* canvas, const XPoint& screen, unsigned long flags) = 0;
    virtual bool HitTest(const XPoint&) { return false; }
    virtual bool SetSelected(bool) { return false; }
    virtual void AddFlag(unsigned long bits) { m_flag |= uint32_t(bits); }
    virtual void RemoveFlag(unsigned long bits) { m_flag &= ~uint32_t(bits); }
    virtual unsigned long GetFlag() { return m_flag; }
    virtual bool IsVisible() { return (m_flag & MIF_VISIBLE) != 0; }
    virtual void OnDrawTopmostObject(ICanvas*, const XPoint&, unsigned long) {}
    virtual void OnDrawGrdAttachObj(ICanvas*, const XPoint&, unsigned long) {}
    virtual void SetLayerValue(unsigned long) {}
    virtual XPoint GetWorld() const = 0;
    virtual XRect GetLocalBoundingBox() = 0;
    virtual void NotifyTileChanged(const XPoint& tile, IMapView* view) = 0;
    virtual std::string GetResID() { return std::string(); }
    virtual long GetPyObjID() { return m_scriptObjId; }
    virtual enThing_Class GetThingClass() { return m_thingClass; }
    virtual boost::shared_ptr<ICreatureView> LockCreatureView() { return boost::shared_ptr<ICreatureView>(); }
    virtual boost::shared_ptr<IArticleView> LockArticleView() { return boost::shared_ptr<IArticleView>(); }
    virtual bool OnEnterViewport(bool enter) = 0;
    virtual XRect GetWorldBoundingBox() const = 0;
    virtual bool RefreshConfig() { return true; }
    virtual void SetLock(bool locked) = 0;
    virtual bool IsLocked() = 0;
    virtual XPoint GetPreciseWorld() const = 0;
    virtual boost::shared_ptr<IResource> RequestRes() = 0;
    virtual void SetTileOffset(const XPoint& offset) = 0;

    XPoint GetAnchorOffset() const { return m_anchorOffset; }
    XPoint GetDrawOffset() const { return m_drawOffset; }
    void SetDrawOffset(const XPoint& offset) { m_drawOffset = offset; }
    void AddOjectFlag(unsigned long bits) { m_objectFlag |= uint32_t(bits); }
    unsigned long GetObjectFlag() const { return m_objectFlag; }
    XPoint GetSortPoint1() const { return m_sortPoint1; }
    XPoint GetSortPoint2() const { return m_sortPoint2; }
    // Views live under shared pointers made by the factory.
    boost::shared_ptr<IMapItemView> GetSharedPtr() {
        return boost::static_pointer_cast<IMapItemView>(shared_from_this());
    }

protected:
    XPoint m_sortPoint1;
    XPoint m_sortPoint2;
    XPoint m_anchorOffset;
    XPoint m_drawOffset;
    uint32_t m_flag;
    uint32_t m_objectFlag;
    int32_t m_scriptObjId;
    enThing_Class m_thingClass;
};

typedef boost::shared_ptr<MapItem> MapItemPtr;
typedef boost::shared_ptr<IMapItemView> MapItemViewPtr;
