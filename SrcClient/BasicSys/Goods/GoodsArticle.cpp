/*
 * Shows an article on the ground from either an animation sheet or a single icon, loaded on first
 * need by RequestRes. The choice decides the throw: a sheet plays its frames once, while an icon
 * flies an arc computed in OnTimer. Drawing, hit testing and the name label all work from
 * m_anchor, the centre of the image, which is set when the resource arrives. While m_throwing is
 * set, the article cannot be hit and shows neither effect nor label.
 */
#include "Goods/GoodsArticle.h"

#include "FileSystem/IIoServer.h"
#include "IBitmap.h"
#include "ICanvas.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "ITTFont.h"
#include "Magic/MagicObject.h"
#include "anim/AniGroup.h"
#include "resource/PicResource.h"
#include "resource/ResourceMgr.h"

GoodsArticle::GoodsArticle()
    : m_nameColor(255, 255, 255),
      m_throwHeight(0),
      m_throwStep(0),
      m_throwing(false),
      m_lowLayer(true),
      m_showEffect(false) {
    m_objectFlag = 32;
    m_ani.interval = 60;
}

GoodsArticle::~GoodsArticle() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

boost::shared_ptr<IArticleView> GoodsArticle::GetArticleSharedPtr() {
    return boost::dynamic_pointer_cast<IArticleView>(GetSharedPtr());
}

bool GoodsArticle::Create(SMapItemViewCreateContext* context) {
    return Create(static_cast<SCreateArticleContext*>(context));
}

// Only stores the identifiers; nothing is loaded until a draw, a throw or a bounding box query
// asks for it.
bool GoodsArticle::Create(SCreateArticleContext* context) {
    if (!context) return false;
    m_resId = context->GetResID();
    m_effectId = context->effectId;
    m_thingClass = enThing_Class(context->thingClass);
    m_scriptObjId = context->scriptObjId;
    return true;
}

boost::shared_ptr<IResource> GoodsArticle::RequestRes() {
    // This test also ends the mutual call with StartPlayAni, which calls back here once the
    // resource is set. After a failed load both pointers are empty, so the next call tries again.
    if (m_picture || m_group) return {};
    const std::string sheet = "Data/Effect/Article/" + m_resId + ".plist";
    IIoServer* io = gp ? gp->GetIoServer() : nullptr;
    IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr;
    if (io && io->ExistFileX(sheet, false)) {
        if (display) m_group = display->RequestEffect(sheet, std::string());
        if (m_group) {
            int x = 0, y = 0;
            m_group->GetOffset(0, x, y);
            // The frame's offset counts towards the centre: a width of 40 with offset 6 gives an
            // anchor x of 26.
            m_anchor = XPoint(m_group->GetWidth(0) / 2 + x, m_group->GetHeight(0) / 2 + y);
            m_ani.frameCount = m_group->GetTotalFrames();
            // At rest a sheet shows its last frame, the end of the throw animation.
            m_ani.curFrame = m_throwing ? 0 : m_ani.frameCount - 1;
            if (m_throwing) StartPlayAni();
        }
    } else {
        m_picture = ResourceMgr::GetInstance()->RequestPic("Data/Interfaces/Icon/" + m_resId + ".png", false);
        if (m_picture) {
            m_anchor = XPoint(m_picture->GetWidth() / 2, m_picture->GetHeight() / 2);
            if (m_throwing) StartPlayAni();
        }
    }
    return {};
}

bool GoodsArticle::PlayThrowGoodsAni() {
    // Set before StartPlayAni, so that a resource which loads only later still starts the throw
    // from RequestRes.
    m_throwing = true;
    StartPlayAni();
    return true;
}

void GoodsArticle::StartPlayAni() {
    RequestRes();
    if (!g_pTimeAxis) return;
    g_pTimeAxis->KillTimer(kTimer, this);
    if (!m_picture) {
        if (!m_group) return;
        m_ani.curFrame = 0;
        g_pTimeAxis->SetTimer(kTimer, this, unsigned(m_ani.interval), "play ani", false);
        return;
    }
    IMapView* map = gp ? gp->GetMapView() : nullptr;
    // The start is kept in world coordinates and OnDraw subtracts the view's corner each time, so
    // the arc stays in place while the map scrolls.
    if (map) map->TileToWorld(m_tile, m_throwStart);
    g_pTimeAxis->SetTimer(kTimer, this, 31, "CreateThrowAni", false);
    m_throwStep = 0;
}

void GoodsArticle::OnTimer(unsigned long id) {
    if (id != kTimer) return;
    if (!m_picture) {
        m_ani.NextFrame();
        // Coming back to frame 0 means one full pass is over; the sheet is then set to its last
        // frame to rest there.
        if (m_ani.curFrame != 0) return;
        m_throwing = false;
        m_ani.curFrame = m_ani.frameCount - 1;
        if (g_pTimeAxis) g_pTimeAxis->KillTimer(kTimer, this);
        return;
    }
    // The height is (60 - 6 * step) * step: 0 at step 0, 54 at step 1, the peak of 150 at step 5
    // and 54 at step 9. The tenth tick ends the throw, about 310 ms after its start.
    m_throwHeight = int((float(m_throwStep) * -6.0f + 60.0f) * float(m_throwStep));
    if (++m_throwStep >= 10) {
        if (g_pTimeAxis) g_pTimeAxis->KillTimer(kTimer, this);
        m_throwing = false;
        m_lowLayer = false;
    }
}

void GoodsArticle::OnDraw(ICanvas* canvas, const XPoint& point, unsigned long) {
    RequestRes();
    if (!m_picture) {
        if (m_group) m_group->DrawByFrame(canvas, point.x - m_anchor.x, point.y - m_anchor.y, m_ani.curFrame, nullptr);
        return;
    }
    if (!m_throwing) {
        m_picture->Draw(canvas, point.x - m_anchor.x, point.y - m_anchor.y);
        return;
    }
    IMapView* map = gp ? gp->GetMapView() : nullptr;
    XPoint p = m_throwStart;
    if (map) p = XPoint(int(p.x - map->GetViewTopLeftX()), int(p.y - map->GetViewTopLeftY()));
    m_picture->Draw(canvas, p.x - m_anchor.x, p.y - m_anchor.y - m_throwHeight);
}

bool GoodsArticle::HitTest(const XPoint& world) {
    if (m_throwing || (!m_picture && !m_group)) return false;
    const XPoint precise = GetPreciseWorld();
    // Adding the anchor turns the distance from the article's centre into image coordinates: with
    // an anchor of 16, a point 10 to the left gives 6.
    XPoint local(world.x - precise.x + m_anchor.x, world.y - precise.y + m_anchor.y);
    boost::shared_ptr<IBitmap> bitmap;
    if (m_group) {
        bitmap = m_group->GetBitmap(m_ani.curFrame);
        int x = 0, y = 0;
        m_group->GetOffset(m_ani.curFrame, x, y);
        // A sheet frame's bitmap begins at the frame's own offset, so that is taken off as well.
        local = XPoint(local.x - x, local.y - y);
    } else {
        bitmap = m_picture->GetBitmap();
    }
    if (!bitmap) return false;
    // The range test must come before the pixel lookup, which then sees only points inside the
    // bitmap.
    if (local.x < 0 || local.y < 0 || local.x >= bitmap->GetWidth() || local.y >= bitmap->GetHeight()) return false;
    return !bitmap->IsTransparent(local);
}

void GoodsArticle::ShowAttachAni(bool show) {
    if (m_effectId.empty()) return;
    // The effect is created on the first call, even one that hides it, and is kept for later
    // calls.
    if (!m_effect) {
        m_effect.reset(new MagicObject());
        m_effect->Create(m_effectId, -1);
    }
    m_showEffect = show;
    m_effect->PlayAni(show);
}

void GoodsArticle::OnDrawTopmostObject(ICanvas* canvas, const XPoint& point, unsigned long) {
    if (m_throwing) return;
    if (m_showEffect && m_effect) m_effect->OnDraw(canvas, XPoint(point.x + m_anchor.x, point.y - m_anchor.y), 4);
    IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr;
    if (m_name.empty() || !(GetFlag() & MIF_SHOW_NAME) || !display || !display->IsDrawFlagSet(0x800) ||
        display->IsDrawFlagSet(0x40000) || !canvas)
        return;
    // A display manager was found through gp, so gp is not null here.
    ITTFont* font = gp->GetTTFontWithOutline();
    if (!font) return;
    const int w = int(font->GetLength(m_name.c_str()));
    const int h = int(font->GetHeight());
    int x, y;
    if (m_picture) {
        // Centres the label over the icon: a name 60 wide over a 32 wide icon starts 14 pixels
        // left of it. The bottom of the text stays 8 pixels above the image.
        x = point.x - m_anchor.x + (m_picture->GetWidth() - w) / 2;
        y = point.y - m_anchor.y - h - 8;
    } else if (m_group) {
        int ox = 0, oy = 0;
        m_group->GetOffset(0, ox, oy);
        x = point.x + ox - m_anchor.x + (m_group->GetWidth(0) - w) / 2;
        y = point.y + oy - m_anchor.y - h - 8;
    } else {
        return;
    }
    canvas->DrawString(font, x, y, m_name.c_str(), m_nameColor, 255);
}

XRect GoodsArticle::GetLocalBoundingBox() {
    // Loading first gives the real size even before the first draw; a sheet article has an empty
    // box.
    RequestRes();
    if (!m_picture) return XRect(0, 0, 0, 0);
    const int top = -m_throwHeight;
    return XRect(0, top, m_picture->GetWidth(), top + m_picture->GetHeight());
}
