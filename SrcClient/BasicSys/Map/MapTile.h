/*
 * Holds one tile's state as a 32-bit flag word plus a list of shared item pointers. Terrain and
 * items block through separate bits, and the paired masks let one query answer for both sources.
 * The list and the item bits are changed by separate calls, so a caller adding or removing an item
 * must update both.
 */
#pragma once
// One diamond tile: its flag word and the items standing on it.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "MapItem/PlacedItemList.h"
#include "XGeometry.h"
#include "memory/PoolObject.h"

// Flag bits of a tile.
enum enTileFlag : uint32_t {
    TF_VALID = 0x0001,
    TF_TERRAIN_BLOCK = 0x0010,
    TF_TERRAIN_FLY_BLOCK = 0x0020,
    TF_TERRAIN_DIFFUSE_BLOCK = 0x0040,
    TF_ITEM_BLOCK = 0x2000,
    TF_ITEM_DIFFUSE_BLOCK = 0x4000,
    TF_ITEM_FLY_BLOCK = 0x8000,
    // The three item bits together, 0x2000 + 0x4000 + 0x8000; the masks below each pair one
    // terrain bit with its item counterpart.
    TF_OCCUPANT_MASK = 0xE000,
    TF_BLOCK_MASK = 0x2010,
    TF_FLY_MASK = 0x8020,
    TF_DIFFUSE_MASK = 0x4040,
};

class MapTile : public PoolObject<5> {
public:
    typedef std::vector<boost::shared_ptr<MapItem>> ItemList;

    MapTile() : m_flag(0) {}
    MapTile(const MapTile&) = delete;
    MapTile& operator=(const MapTile&) = delete;

    // Overwrites the whole word, so block bits set earlier are lost; the item list stays as it is.
    void Create() { m_flag = TF_VALID; }
    bool IsValid() const { return (m_flag & TF_VALID) != 0; }
    unsigned long GetFlag() const { return m_flag; }
    void SetFlag(unsigned long flag) { m_flag = uint32_t(flag); }
    // Needs every bit of mask, while IsAnyFlagSet is content with one: a flag of 0x0011 fails
    // TF_BLOCK_MASK (0x2010) here but passes there.
    bool IsMapTileFlagSet(unsigned long mask) const { return (m_flag & mask) == mask; }
    bool IsAnyFlagSet(unsigned long mask) const { return (m_flag & mask) != 0; }
    bool IsBlock() const { return IsAnyFlagSet(TF_BLOCK_MASK); }
    bool IsFlyBlock() const { return IsAnyFlagSet(TF_FLY_MASK); }
    bool IsDiffuseBlock() const { return IsAnyFlagSet(TF_DIFFUSE_MASK); }
    bool IsBlock_Terrain() const { return IsAnyFlagSet(TF_TERRAIN_BLOCK); }
    bool IsBlock_Item() const { return IsAnyFlagSet(TF_ITEM_BLOCK); }
    void Set_Block_Terrain(unsigned long v) { m_flag |= uint32_t(v) & TF_TERRAIN_BLOCK; }
    void Clear_Block_Terrain() { m_flag &= ~uint32_t(TF_TERRAIN_BLOCK); }
    void Set_Occupant_Item(unsigned long v) { m_flag |= uint32_t(v) & TF_OCCUPANT_MASK; }
    void SetItemOccupantValue(unsigned long v) { Set_Occupant_Item(v); }
    // Applies v unmasked, unlike the setter, so bits outside TF_OCCUPANT_MASK are cleared too.
    void ClearItemOccupantValue(unsigned long v) { m_flag &= ~uint32_t(v); }
    // Clears v, then puts back the occupant bits of the items still standing here.
    void RemoveItemOccupant(unsigned long v);
    void OnUpdateItems();

    void AddMapItem(boost::shared_ptr<MapItem> item);
    bool RemoveMapItem(boost::shared_ptr<MapItem> item);
    bool FindItem(boost::shared_ptr<MapItem> item) const;
    const ItemList& GetItemList() const { return m_items.items(); }
    int GetLayerCount() const { return int(m_items.size()); }
    // Valid, no other bit, nothing standing on it.
    bool IsMostTileValue() const { return m_flag == TF_VALID && m_items.empty(); }

private:
    uint32_t m_flag;
    PlacedItemList<MapItem, MapItem::LK_TILE> m_items;
};
