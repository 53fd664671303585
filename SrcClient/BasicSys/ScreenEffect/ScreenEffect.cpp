/*
 * Runs timed fades and positioned magic effects, which one manager keeps in two lists and draws by
 * pass. A fade's Create copies its settings and sets a timer; when that fires, the fade takes
 * itself off the manager's list. Its opacity advances as it is drawn, not by the timer. A magic
 * reports its end through the listener interface, and the manager then drops it.
 */
#include "ScreenEffect/ScreenEffect.h"

#include "ICanvas.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "ITrace.h"
#include "Magic/MagicObject.h"
#include "MapItem/MapItem.h"
#include "ScreenEffect/ScreenShader.h"
#include "memory/HeapMgr.h"

namespace {

// The client's own axis is preferred, with the global one as fallback; the result can still be
// null.
ITimeAxis* TimeAxis() {
    if (gp && gp->GetTimeAxis()) return gp->GetTimeAxis();
    return g_pTimeAxis;
}

IMapView* CurrentMapView() { return gp ? gp->GetMapView() : nullptr; }

template <class T>
boost::shared_ptr<IScreenEffect> xnew() {
    boost::shared_ptr<T> effect(new T());
    HeapMgr::GetInstance()->PushDeleteList(effect);
    return effect;
}

}  // namespace

// ---- box fade

bool ScreenFadeEffect::Create(void* context) {
    if (!context) return false;
    // The untyped pointer has to refer to a ScreenEffectFadeContext. Its values are copied, so the
    // caller need not keep it.
    const ScreenEffectFadeContext* c = static_cast<const ScreenEffectFadeContext*>(context);
    m_toAlpha = c->toAlpha;
    m_fromAlpha = c->fromAlpha;
    m_window = c->window;
    m_alpha = m_fromAlpha;
    m_colour = c->colour;
    m_lastUpdate = XGetTickCount();
    ITimeAxis* axis = TimeAxis();
    if (!axis) {
        if (g_pTrace) g_pTrace->TraceErrorLn("ScreenFadeEffect::Create: no timer axis");
        return false;
    }
    // The lifetime in seconds decides when the effect is removed, 3 becoming 3000, and not how
    // fast it fades; Update sets that pace.
    return axis->SetTimer(0, this, (unsigned long)(long(c->lifetime) * 1000), 
                          "virtual bool ScreenFadeEffect::Create(void*)effect_LastTime", false);
}

void ScreenFadeEffect::OnTimer(unsigned long) {
    if (ITimeAxis* axis = TimeAxis()) axis->KillAllTimer(this);
    // Removal can release the last reference and destroy this object, so the timers are killed
    // before it and nothing may touch a member after it.
    ScreenEffectMgr::GetInstance()->RemoveEffect(this);
}

void ScreenFadeEffect::BindMapItem(boost::shared_ptr<IMapItemView> item) {
    IMapView* view = CurrentMapView();
    if (!item || !view) return;
    m_item = item;
    // The starting point for Update, which shifts the window by how far the item has moved on
    // screen since the last call.
    m_itemScreen = view->WorldToScreen(item->GetPreciseWorld());
}

void ScreenFadeEffect::Update() {
    IMapView* view = CurrentMapView();
    if (m_item && view) {
        const XPoint now = view->WorldToScreen(m_item->GetPreciseWorld());
        m_window.OffsetRect(now.x - m_itemScreen.x, now.y - m_itemScreen.y);
        m_itemScreen = now;
    }
    if ((m_fromAlpha > m_toAlpha && m_alpha <= m_toAlpha) || (m_fromAlpha < m_toAlpha && m_alpha >= m_toAlpha)) {
        m_alpha = m_toAlpha;
        return;
    }
    const TTick now = XGetTickCount();
    const double elapsed = double(now - m_lastUpdate);
    // The full ramp takes 500 ticks whatever its span: from 0 to 1, 50 elapsed ticks add 0.1.
    // Equal start and target give a step of 0.
    m_alpha = float(m_alpha - elapsed / 500.0 * (m_fromAlpha - m_toAlpha));
    m_lastUpdate = now;
    // A step past the target would draw an alpha outside the ramp (below 0 or above 1).
    if ((m_fromAlpha > m_toAlpha && m_alpha < m_toAlpha) || (m_fromAlpha < m_toAlpha && m_alpha > m_toAlpha))
        m_alpha = m_toAlpha;
}

void ScreenFadeEffect::OnDraw(ICanvas* canvas) {
    // Comes before the canvas test, so the fade goes on even when there is nothing to draw on.
    Update();
    if (!canvas) return;
    const int W = canvas->GetWidth(), H = canvas->GetHeight();
    const int a = int(m_alpha * 255.0f);
    const XRect& w = m_window;
    if (w.left < w.right && w.top < w.bottom) {
        // Top and bottom strips take the full width and the side boxes just the height between
        // them, so a window inside the canvas is framed without overlap and no pixel gets the
        // alpha twice.
        canvas->DrawBox(XRect(0, 0, W, w.top), m_colour, 2, a);
        canvas->DrawBox(XRect(0, w.bottom, W, H), m_colour, 2, a);
        canvas->DrawBox(XRect(0, w.top, w.left, w.bottom), m_colour, 2, a);
        canvas->DrawBox(XRect(w.right, w.top, W, w.bottom), m_colour, 2, a);
    } else {
        canvas->DrawBox(XRect(0, 0, W, H), m_colour, 2, a);
    }
}

// ---- shader fade

ScreenFadeEffect_Shader::~ScreenFadeEffect_Shader() { delete m_shader; }

// The shader is chosen and initialised before the base class sets the timer, so an unknown kind
// fails with no timer pending. If the base fails, the destructor still frees the shader.
bool ScreenFadeEffect_Shader::Create(void* context) {
    if (!context) return false;
    const ScreenEffectFadeContext* c = static_cast<const ScreenEffectFadeContext*>(context);
    m_kind = c->shaderKind;
    if (m_kind == 0)
        m_shader = new ScreenRectFadeShader();
    else if (m_kind == 1)
        m_shader = new ScreenCircleFadeShader();
    else
        return false;
    m_shader->init();
    return ScreenFadeEffect::Create(context);
}

// Ignores the canvas and draws through the shader, which gets the current alpha and window anew
// each time because Update may change both.
void ScreenFadeEffect_Shader::OnDraw(ICanvas*) {
    Update();
    if (!m_shader) return;
    if (m_kind == 0) {
        ScreenRectFadeShaderCxt cxt{m_alpha, m_window};
        m_shader->updateData(&cxt);
    } else {
        // A window from (100, 50) to (300, 150) gives the centre (200, 100) and 100, half the
        // width; the height does not affect that last value.
        ScreenCircleFadeShaderCxt cxt{m_alpha,
                                      XPoint((m_window.left + m_window.right) / 2, (m_window.top + m_window.bottom) / 2),
                                      m_window.Width() / 2};
        m_shader->updateData(&cxt);
    }
    m_shader->draw();
}

// ---- manager

ScreenEffectMgr* ScreenEffectMgr::GetInstance() {
    static ScreenEffectMgr instance;
    return &instance;
}

bool ScreenEffectMgr::AddEffect(const std::string& magicId, XPoint pos, bool pass) {
    IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr;
    boost::shared_ptr<MagicObject> magic;
    if (display) magic = boost::dynamic_pointer_cast<MagicObject>(display->CreateMagicObject(magicId, -1));
    if (!magic) {
        if (g_pTrace) g_pTrace->TraceErrorLn("ScreenEffectMgr::AddEffect: no magic \"%s\"", magicId);
        return false;
    }
    magic->OnEnterViewport(true);
    // Registers the manager so that the magic's end arrives in OnMagicPlayOver, which takes the
    // entry out.
    magic->SetListener(this);
    m_magics.push_back(MagicObjectInfo{magic, pos, pass});
    return true;
}

void ScreenEffectMgr::Detach(const boost::shared_ptr<MagicObject>& magic) {
    if (!magic) return;
    // A listener other than the manager is left in place.
    if (magic->GetListener() == GetInstance()) magic->SetListener(nullptr);
    magic->OnEnterViewport(false);
}

// Removes the oldest entry with this id; others with the same id go on playing.
bool ScreenEffectMgr::RemoveEffect(const std::string& magicId) {
    for (std::vector<MagicObjectInfo>::iterator it = m_magics.begin(); it != m_magics.end(); ++it)
        if (it->magic && it->magic->GetResID() == magicId) {
            // This copy keeps the magic alive past the erase. Detach runs last, when the list no
            // longer holds the entry and the iterator is no longer needed.
            const boost::shared_ptr<MagicObject> magic = it->magic;
            m_magics.erase(it);
            Detach(magic);
            return true;
        }
    return false;
}

void ScreenEffectMgr::OnMagicPlayOver(boost::shared_ptr<IAnimationView> view) {
    if (!view) return;
    // The entry of the magic that ended, not the first one of its id.
    for (std::vector<MagicObjectInfo>::iterator it = m_magics.begin(); it != m_magics.end(); ++it)
        if (it->magic.get() == view.get()) {
            const boost::shared_ptr<MagicObject> magic = it->magic;
            m_magics.erase(it);
            Detach(magic);
            return;
        }
    // A view that is not in the list is still told that it has left the viewport.
    view->OnEnterViewport(false);
}

void ScreenEffectMgr::Clear() {
    std::vector<MagicObjectInfo> magics;
    // The list is emptied before the magics are stopped, so a call back into the manager cannot
    // disturb this loop.
    magics.swap(m_magics);
    for (const MagicObjectInfo& m : magics) Detach(m.magic);
    m_effects.clear();
}

boost::shared_ptr<IScreenEffect> ScreenEffectMgr::AddEffect(enScreenEffectType type, void* context,
                                                            enScreenEffectGroup group, bool pass) {
    boost::shared_ptr<IScreenEffect> effect;
    if (type == SET_FADE)
        effect = xnew<ScreenFadeEffect>();
    else if (type == SET_FADE_SHADER)
        effect = xnew<ScreenFadeEffect_Shader>();
    // An effect enters the list after its Create succeeds; an unknown type or a failed Create
    // gives the caller a null pointer.
    if (!effect || !effect->Create(context)) return boost::shared_ptr<IScreenEffect>();
    m_effects.push_back(ScreenEffectInfo{effect, pass, group});
    return effect;
}

void ScreenEffectMgr::RemoveEffect(enScreenEffectGroup group) {
    std::vector<ScreenEffectInfo> kept;
    for (const ScreenEffectInfo& e : m_effects)
        if (e.group != group) kept.push_back(e);
    // After the swap, kept holds the old list, so the dropped effects are released when m_effects
    // is already complete. The order of the rest is unchanged.
    m_effects.swap(kept);
}

// Compares addresses without using the object, and an unknown pointer changes nothing. The erase
// may destroy the effect, so callers should not use the pointer afterwards.
void ScreenEffectMgr::RemoveEffect(IScreenEffect* effect) {
    for (std::vector<ScreenEffectInfo>::iterator it = m_effects.begin(); it != m_effects.end(); ++it)
        if (it->effect.get() == effect) {
            m_effects.erase(it);
            return;
        }
}

void ScreenEffectMgr::OnDraw(ICanvas* canvas, bool pass) {
    // Copies: an entry may remove itself while the list is walked.
    const std::vector<MagicObjectInfo> magics = m_magics;
    for (const MagicObjectInfo& m : magics)
        if (m.pass == pass && m.magic) m.magic->OnDraw(canvas, m.pos, 4);
    // Copied after the magics have drawn, so changes they made to this list count. The copy also
    // holds references, so an effect removed during the walk stays valid until the end. Fades come
    // second and thus cover the magics of the same pass.
    const std::vector<ScreenEffectInfo> effects = m_effects;
    for (const ScreenEffectInfo& e : effects)
        if (e.pass == pass && e.effect) e.effect->OnDraw(canvas);
}
