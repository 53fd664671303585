#pragma once
// Effects drawn over the whole window above the map: timed fades that leave a
// rectangle or circle clear, drawn with boxes or with a fragment shader, and magic
// effects pinned to a screen position.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ITimeAxis.h"
#include "Magic/IAnimationView.h"
#include "MapItem/MapItemTypes.h"
#include "TTick.h"
#include "XGeometry.h"
#include "memory/XHeapObject.h"

class ICanvas;
class IMapItemView;
class MagicObject;
class ScreenShader;

enum enScreenEffectType { SET_FADE = 0, SET_FADE_SHADER = 1 };
typedef int enScreenEffectGroup;

// Read once by Create of both fade types.
struct ScreenEffectFadeContext {
    float fromAlpha = 0.0f;
    float toAlpha = 1.0f;
    int lifetime = 1;  // seconds
    XRect window;      // screen pixels left clear; empty for none
    WPixel colour = WPixel(0, 0, 0, 255);
    int shaderKind = 0;  // 0 rectangle, 1 circle
};

class IScreenEffect : public XHeapObject {
public:
    virtual ~IScreenEffect() {}
    virtual bool Create(void* context) = 0;
    virtual void OnDraw(ICanvas* canvas) = 0;
    virtual void BindMapItem(boost::shared_ptr<IMapItemView> item) = 0;
};

class ScreenFadeEffect : public IScreenEffect, public ITimerSink {
public:
    bool Create(void* context) override;
    void OnDraw(ICanvas* canvas) override;
    void BindMapItem(boost::shared_ptr<IMapItemView> item) override;
    virtual void Update();
    void OnTimer(unsigned long id) override;

    float GetAlpha() const { return m_alpha; }
    const XRect& GetWindow() const { return m_window; }

protected:
    float m_alpha = 0.0f;
    float m_toAlpha = 1.0f;
    float m_fromAlpha = 0.0f;
    XRect m_window;
    TTick m_lastUpdate;
    WPixel m_colour = WPixel(0, 0, 0, 255);
    boost::shared_ptr<IMapItemView> m_item;
    XPoint m_itemScreen;
};

class ScreenFadeEffect_Shader : public ScreenFadeEffect {
public:
    ~ScreenFadeEffect_Shader() override;
    bool Create(void* context) override;
    void OnDraw(ICanvas* canvas) override;

private:
    ScreenShader* m_shader = nullptr;
    int m_kind = 0;
};

class IScreenEffectMgr {
public:
    // A magic of the magic table played at a screen position until it ends.
    virtual bool AddEffect(const std::string& magicId, XPoint pos, bool pass) = 0;
    virtual bool RemoveEffect(const std::string& magicId) = 0;
    virtual boost::shared_ptr<IScreenEffect> AddEffect(enScreenEffectType type, void* context,
                                                       enScreenEffectGroup group, bool pass) = 0;
    virtual void RemoveEffect(enScreenEffectGroup group) = 0;
    virtual void RemoveEffect(IScreenEffect* effect) = 0;
    virtual void OnDraw(ICanvas* canvas, bool pass) = 0;
};

class ScreenEffectMgr : public IScreenEffectMgr, public IEffectListener {
public:
    struct ScreenEffectInfo {
        boost::shared_ptr<IScreenEffect> effect;
        bool pass;
        enScreenEffectGroup group;
    };
    struct MagicObjectInfo {
        boost::shared_ptr<MagicObject> magic;
        XPoint pos;
        bool pass;
    };

    static ScreenEffectMgr* GetInstance();

    bool AddEffect(const std::string& magicId, XPoint pos, bool pass) override;
    bool RemoveEffect(const std::string& magicId) override;

    boost::shared_ptr<IScreenEffect> AddEffect(enScreenEffectType type, void* context, enScreenEffectGroup group,
                                               bool pass) override;
    void RemoveEffect(enScreenEffectGroup group) override;
    void RemoveEffect(IScreenEffect* effect) override;
    void OnDraw(ICanvas* canvas, bool pass) override;

    void OnMagicPlayOver(boost::shared_ptr<IAnimationView> magic) override;
    void AddEndMagicObject(boost::shared_ptr<IAnimationView>, boost::shared_ptr<IAnimationView>) override {}

    const std::vector<ScreenEffectInfo>& GetEffects() const { return m_effects; }
    const std::vector<MagicObjectInfo>& GetMagics() const { return m_magics; }
    // Drops every entry; the magics are stopped first.
    void Clear();

private:
    // Stops a magic that leaves the list, so that its end reports nothing here.
    static void Detach(const boost::shared_ptr<MagicObject>& magic);

    std::vector<ScreenEffectInfo> m_effects;
    std::vector<MagicObjectInfo> m_magics;
};
