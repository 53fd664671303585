#pragma once
// Pictures that stand still on the map, chosen by ResID in the static-object table, and
// the resource box: a static object with a name label.
#include <string>

#include "ITimeAxis.h"
#include "Creature/ICreatureView.h"
#include "MapItem/AnchorRenderEntity.h"
#include "XGeometry.h"

class PicResource;

class IStaticView : public IMapItemView {
public:
    virtual void ShowAttachAni(bool show) = 0;
    virtual void SetNameColor(WPixel color) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetBoothCaptionInfo(const std::string& caption, long, long, long) = 0;
    virtual void SetResID(const std::string& resId) = 0;
    virtual boost::shared_ptr<PicResource> GetResourceObject() = 0;
};

class StaticObject : public AnchorRenderEntity<IStaticView>, public ITimerSink {
public:
    StaticObject();
    ~StaticObject() override;

    void ShowAttachAni(bool) override {}
    void SetNameColor(WPixel) override {}
    void SetName(const std::string&) override {}
    void SetBoothCaptionInfo(const std::string&, long, long, long) override {}
    void SetResID(const std::string& resId) override;
    boost::shared_ptr<PicResource> GetResourceObject() override { return m_picture; }

    virtual bool Create(SStaticObjectCreateContext* context);
    void OnTimer(unsigned long) override {}
    // Static pictures have no palettes: answers whether the picture exists.
    virtual bool ChangePalette(enPaletteType kind);
    virtual bool PlayThrowGoodsAni() { return false; }

    enMapItemClassID GetClassID() const override { return MIC_STATIC_OBJECT; }
    // true writes the 46-byte record, false reads it; both answer true, except a read
    // record whose ResID the static table does not hold (false: the item is skipped).
    bool OnSerialize(bool store, basic_buffer& buffer) override;
    // The context must be a whole SStaticObjectCreateContext.
    bool Create(SMapItemViewCreateContext* context) override;
    void OnDraw(ICanvas* canvas, const XPoint& screen, unsigned long flags) override;
    bool SetSelected(bool selected) override;
    void OnDrawTopmostObject(ICanvas* canvas, const XPoint& screen, unsigned long flags) override;
    XRect GetLocalBoundingBox() override;
    std::string GetResID() override { return m_resId; }
    bool OnEnterViewport(bool enter) override;
    bool RefreshConfig() override;
    boost::shared_ptr<IResource> RequestRes() override;

    XPoint GetAnchor() const { return m_anchor; }
    XPoint GetSortOffset1() const { return m_sortOffset1; }
    XPoint GetSortOffset2() const { return m_sortOffset2; }

    // Flag bits that mark a selected object.
    static constexpr unsigned long kSelectedBits = 3100;

protected:
    std::string m_resId;
    boost::shared_ptr<PicResource> m_picture;
};

class StaticObjectResBox : public StaticObject {
public:
    StaticObjectResBox();

    enMapItemClassID GetClassID() const override { return MIC_RESOURCE_BOX; }
    void SetNameColor(WPixel color) override { m_nameColor = color; }
    void SetName(const std::string& name) override { m_name = name; }
    bool HitTest(const XPoint& world) override;
    void OnDrawTopmostObject(ICanvas* canvas, const XPoint& screen, unsigned long flags) override;

    const std::string& GetName() const { return m_name; }
    WPixel GetNameColor() const { return m_nameColor; }

private:
    std::string m_name;
    WPixel m_nameColor;
};
