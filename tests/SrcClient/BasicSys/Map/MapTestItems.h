/*
 * Lets map code store and reload items without real resources or drawing. TestFactory builds a
 * TestItem with an empty id and at once fills it from the buffer through OnSerialize, the same
 * method that writes it, so both directions share one record layout. Tests steer an item through
 * its setters and public fields, and read the requested class ids back from the factory.
 */
#pragma once
// Small concrete map items for the map tests: a view that stores its 46-byte record like
// a static object, and a factory that makes them by class id.
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "IDisplayMgr.h"
#include "MapItem/AnchorRenderEntity.h"

class TestItem : public AnchorRenderEntity<IMapItemView> {
public:
    explicit TestItem(enMapItemClassID id = MIC_STATIC_OBJECT, const std::string& res = "obj") : resId(res) {
        SetClassID(id);
        m_occupies = 1;
    }
    bool Create(SMapItemViewCreateContext*) override { return true; }
    void OnDraw(ICanvas*, const XPoint&, unsigned long) override {}
    XRect GetLocalBoundingBox() override { return box; }
    boost::shared_ptr<IResource> RequestRes() override { return {}; }
    std::string GetResID() override { return resId; }

    bool OnSerialize(bool store, basic_buffer& buffer) override {
        SStaticObjectCreateContext record;
        if (store) {
            // Refuses before anything is written, so the buffer stays untouched; loading ignores
            // the flag.
            if (failStore) return false;
            // Copies at most sizeof(ResID) - 1 characters, so a longer id comes back shortened
            // after a reload.
            std::strncpy(record.ResID, resId.c_str(), sizeof(record.ResID) - 1);
            record.anchorOffsetX = m_anchorOffset.x;
            record.anchorOffsetY = m_anchorOffset.y;
            buffer << record;
            return !buffer.fail();
        }
        buffer >> record;
        // On a failed read resId and the offset keep their old values, since both are assigned
        // only after this check.
        if (buffer.fail()) return false;
        resId = record.GetResID();
        m_anchorOffset = XPoint(record.anchorOffsetX, record.anchorOffsetY);
        return true;
    }

    void SetAnchor(XPoint a) { m_anchor = a; }
    void SetAnchorOffset(XPoint a) { m_anchorOffset = a; }
    void SetSortOffsets(XPoint a, XPoint b) {
        m_sortOffset1 = a;
        m_sortOffset2 = b;
    }
    void SetOccupies(bool on) { m_occupies = on ? 1 : 0; }

    std::string resId;
    XRect box;
    bool failStore = false;
};

// Makes TestItems for classes 0 and 2; every other class is refused.
class TestFactory : public IDisplayMgr {
public:
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, basic_buffer& buffer) override {
        // Recorded before the class check, so refused and failed requests are listed too.
        calls.push_back(int(id));
        if (id != MIC_STATIC_OBJECT && id != MIC_MAGIC_OBJECT) return {};
        auto item = boost::make_shared<TestItem>(id, "");
        if (!item->OnSerialize(false, buffer)) return {};
        return item;
    }
    std::vector<int> calls;
};
