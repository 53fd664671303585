/*
 * Animates and draws a row of pictures for a creature. Create copies the description, BeginHeadAni
 * starts the clock and the step timer, and from then on OnTimer changes scale, alpha and offset
 * while OnDraw reads them. The object can be deleted by its owner from inside a timer step.
 */
#include "Magic/HeadAniObject.h"

#include <algorithm>

#include "Creature/CreatureServices.h"
#include "Creature/CreatureView.h"
#include "IDisplayMgr.h"
#include "Magic/MagicObject.h"
#include "XDrawCxt.h"

void HeadAniInfo::AddPicture(const std::string& path) {
    pictures.push_back(PicResourceEx(path));
    // The request is made on the stored element, so the picture is held by the row and not by a
    // temporary.
    pictures.back().NeedRequest(true, false);
}

HeadAniObject::HeadAniObject(CreatureView* owner)
    : m_started(false), m_owner(owner), m_xOffset(0.0f), m_yOffset(0.0f), m_laidOut(false) {}

// The timers point at this object, so none may outlive it.
HeadAniObject::~HeadAniObject() { CreatureServices::KillAllTimer(this); }

bool HeadAniObject::Create(HeadAniCreateContext* context) {
    if (m_owner == nullptr || context == nullptr) return false;
    m_info = *context;
    return true;
}

void HeadAniObject::BeginHeadAni() {
    if (m_started) return;
    m_info.beginTime = XGetTickCount();
    m_started = true;
    CreatureServices::ResetTimer(kStepTimer, this, kStepMs, "BasicSys!!HeadAniObject::OnTimer");
}

void HeadAniObject::OnTimer(unsigned long) {
    if (!m_started || m_owner == nullptr) return;
    const int64_t elapsed = XGetTickCount() - m_info.beginTime;
    // The boundary belongs to the appear phase: at 1200 ms exactly a default row still takes an
    // appear step.
    if (elapsed <= m_info.existTime) {
        m_info.scale = std::min(m_info.scale + m_info.scaleSpeed, 1.0f);
        m_info.alpha = std::min(m_info.alpha + m_info.alphaSpeed, 255);
        m_xOffset += m_info.xSpeed;
        m_yOffset += m_info.ySpeed;
        return;
    }
    switch (m_info.disappearType) {
        case HAD_VANISH:
            m_owner->OnHeadAniDestroy(this);  // deletes this
            return;
        // Whichever of scale or alpha reaches zero first ends the row. Alpha 255 with a speed of
        // -51 goes on the fifth step, while speeds of 0 leave it standing. After OnHeadAniDestroy
        // no member may be touched, hence the immediate returns.
        case HAD_FADE:
            m_info.scale = std::min(m_info.scale + m_info.disappearScaleSpeed, 1.0f);
            if (m_info.scale <= 0.0f) {
                m_owner->OnHeadAniDestroy(this);
                return;
            }
            m_info.alpha = std::min(m_info.alpha + m_info.disappearAlphaSpeed, 255);
            if (m_info.alpha <= 0) {
                m_owner->OnHeadAniDestroy(this);
                return;
            }
            m_xOffset += m_info.disappearXSpeed;
            m_yOffset += m_info.disappearYSpeed;
            return;
        default:
            return;  // keeps its last look until the owner removes it
    }
}

// Goes through the whole row even after a miss, so all missing pictures are requested in one pass;
// an empty row is complete.
bool HeadAniObject::LoadResComplete() {
    bool complete = true;
    for (PicResourceEx& p : m_info.pictures) {
        if (p.pic) continue;
        p.NeedRequest(true, false);
        if (!p.pic) complete = false;
    }
    return complete;
}

void HeadAniObject::OnDraw(ICanvas* canvas, const XPoint&, unsigned long) {
    if (!m_started || m_owner == nullptr || !LoadResComplete()) return;
    // Layout needs the real picture sizes, so it waits for the first draw with all of them held.
    // Widths of 20 and 30 at a creature x of 100 put the left edge at 75.
    if (!m_laidOut) {
        int total = 0;
        int tallest = 0;
        for (const PicResourceEx& p : m_info.pictures) {
            total += p.pic->GetWidth();
            tallest = std::max(tallest, p.pic->GetHeight());
        }
        m_info.tallestPicture = tallest;
        m_info.position = m_owner->GetScreenPrecisePosition();
        m_info.position.y += m_owner->GetCreatureHeight() - tallest;
        m_info.position.x -= total / 2;
        m_laidOut = true;
    }
    XDrawCxt cxt;
    cxt.scaleX = cxt.scaleY = m_info.scale;
    cxt.alpha = m_info.alpha;
    float x = float(m_info.position.x);
    for (PicResourceEx& p : m_info.pictures) {
        if (!p.pic) continue;
        // Centres shorter pictures on the tallest: a height of 12 in a row of 20 moves down by 4.
        const int dy = std::max(0, m_info.tallestPicture - p.pic->GetHeight()) / 2;
        p.pic->Draw(canvas, int(x + m_xOffset), int(float(m_info.position.y) + m_yOffset + float(dy)), &cxt);
        x += float(p.pic->GetWidth());
    }
    if (m_info.effectMark.empty()) return;
    IDisplayMgr* display = CreatureServices::DisplayMgr();
    boost::shared_ptr<MagicObject> back;
    // The background shares the row's place and drift but is not given its scale or alpha.
    if (display) back = display->GetHeadAniBackMagicObject(m_info.effectMark);
    if (back) back->OnDraw(canvas, XPoint(int(x + m_xOffset), int(float(m_info.position.y) + m_yOffset)), 4);
}
