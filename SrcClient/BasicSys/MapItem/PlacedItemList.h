#pragma once
// An insertion-ordered list of map items that finds an item through the place the item
// keeps of its entry, so adding, finding and removing cost the same however long the
// list is. A removed entry leaves a hole that the next read of the list closes (or the
// next push, once holes outnumber the items), keeping the order of the rest.
// An item in more than one list of the same kind, or twice in one, has no single place:
// its look-ups scan, as a plain vector would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "MapItem/MapItem.h"

template <class T, MapItem::enListKind Kind>
class PlacedItemList {
public:
    typedef std::vector<boost::shared_ptr<T>> Items;

    PlacedItemList() = default;
    PlacedItemList(const PlacedItemList&) = delete;
    PlacedItemList& operator=(const PlacedItemList&) = delete;
    ~PlacedItemList() { clear(); }

    // The items in insertion order.
    const Items& items() const {
        Compact();
        return m_slots;
    }
    size_t size() const { return m_slots.size() - m_holes; }
    bool empty() const { return size() == 0; }

    // Appends a non-null item (a duplicate too).
    void push_back(const boost::shared_ptr<T>& item) {
        if (!item) return;
        if (m_holes > 16 && m_holes > size()) Compact();
        MapItem::ListPlace& place = item->GetListPlace(Kind);
        if (place.count > 0 || place.scattered) place.scattered = true;
        ++place.count;
        place.index = uint32_t(m_slots.size());
        m_slots.push_back(item);
    }

    bool contains(const boost::shared_ptr<T>& item) const { return Find(item.get()) != kNone; }

    // Removes the first entry of the item; false when it is not in the list.
    bool remove_first(const boost::shared_ptr<T>& item) {
        const size_t at = Find(item.get());
        if (at == kNone) return false;
        MapItem::ListPlace& place = item->GetListPlace(Kind);
        if (place.count > 0) --place.count;
        m_slots[at].reset();
        ++m_holes;
        if (at + 1 == m_slots.size()) TrimTail();
        return true;
    }

    // Removes every entry of the item; the number removed.
    size_t remove_all(const boost::shared_ptr<T>& item) {
        size_t n = 0;
        while (remove_first(item)) ++n;
        return n;
    }

    void clear() {
        for (boost::shared_ptr<T>& item : m_slots)
            if (item) Forget(*item);
        m_slots.clear();
        m_holes = 0;
    }

private:
    static constexpr size_t kNone = size_t(-1);

    void Forget(T& item) {
        MapItem::ListPlace& place = item.GetListPlace(Kind);
        if (place.count > 0) --place.count;
    }

    size_t Find(const T* item) const {
        if (!item) return kNone;
        const MapItem::ListPlace& place = const_cast<T*>(item)->GetListPlace(Kind);
        if (!place.scattered) {
            if (place.count == 0 || place.index >= m_slots.size() || m_slots[place.index].get() != item) return kNone;
            return place.index;
        }
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].get() == item) return i;
        return kNone;
    }

    void TrimTail() {
        while (!m_slots.empty() && !m_slots.back()) {
            m_slots.pop_back();
            --m_holes;
        }
    }

    // Closes the holes, keeping the order, and tells each moved item its new place.
    void Compact() const {
        if (m_holes == 0) return;
        size_t out = 0;
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i]) continue;
            if (out != i) m_slots[out] = std::move(m_slots[i]);
            m_slots[out]->GetListPlace(Kind).index = uint32_t(out);
            ++out;
        }
        m_slots.resize(out);
        m_holes = 0;
    }

    mutable Items m_slots;
    mutable size_t m_holes = 0;
};
