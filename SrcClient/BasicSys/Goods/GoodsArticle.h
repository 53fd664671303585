#pragma once
// Goods lying on the ground: an animation sheet or an icon chosen by ResID, a short throw
// arc, an attached magic effect and a name label.
#include <string>

#include <boost/shared_ptr.hpp>

#include "ITimeAxis.h"
#include "MapItem/AnchorRenderEntity.h"

class AniGroup;
class MagicObject;
class PicResource;

class IArticleView : public IMapItemView {
public:
    virtual bool PlayThrowGoodsAni() = 0;
    virtual void ShowAttachAni(bool show) = 0;
    virtual void SetNameColor(WPixel colour) = 0;
    virtual void SetName(const std::string& name) = 0;
};

class GoodsArticle : public AnchorRenderEntity<IArticleView>, public ITimerSink {
public:
    static constexpr unsigned long kTimer = 1;

    GoodsArticle();
    ~GoodsArticle() override;

    bool PlayThrowGoodsAni() override;
    void ShowAttachAni(bool show) override;
    void SetNameColor(WPixel colour) override { m_nameColor = colour; }
    void SetName(const std::string& name) override { m_name = name; }
    virtual bool Create(SCreateArticleContext* context);
    void OnTimer(unsigned long id) override;

    enMapItemClassID GetClassID() const override { return MIC_GOODS; }
    unsigned long GetLayerValue() override { return m_lowLayer ? 38 : 50; }
    unsigned long GetOccupantValue() override { return 0; }
    std::string GetResID() override { return m_resId; }
    boost::shared_ptr<IArticleView> LockArticleView() override { return GetArticleSharedPtr(); }
    // The caller passes a whole SCreateArticleContext.
    bool Create(SMapItemViewCreateContext* context) override;
    void OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    bool HitTest(const XPoint& world) override;
    void OnDrawTopmostObject(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    // With a picture: (0, -throw height) and the picture's size. LocalToWorld subtracts
    // the anchor, so the world box covers the drawn icon.
    XRect GetLocalBoundingBox() override;
    boost::shared_ptr<IResource> RequestRes() override;

    boost::shared_ptr<IArticleView> GetArticleSharedPtr();
    void StartPlayAni();

    int GetThrowHeight() const { return m_throwHeight; }
    bool IsThrowing() const { return m_throwing; }
    int GetCurFrame() const { return m_ani.GetCurFrame(); }
    XPoint GetAnchor() const { return m_anchor; }
    boost::shared_ptr<MagicObject> GetEffect() const { return m_effect; }

private:
    std::string m_name;
    WPixel m_nameColor;
    std::string m_resId;
    boost::shared_ptr<PicResource> m_picture;
    boost::shared_ptr<AniGroup> m_group;
    std::string m_effectId;
    boost::shared_ptr<MagicObject> m_effect;
    int32_t m_throwHeight;
    int32_t m_throwStep;
    bool m_throwing;
    XPoint m_throwStart;
    bool m_lowLayer;
    bool m_showEffect;
    SSimpleAniContext m_ani;
};
