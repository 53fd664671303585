// The creature's draw passes and bounding boxes.
#include <cstring>

#include "Creature/CreatureServices.h"
#include "Creature/CreatureView.h"
#include "ICanvas.h"
#include "IDisplayMgr.h"
#include "Magic/AttachMagicObject.h"
#include "Magic/HeadAniObject.h"
#include "XDrawCxt.h"
#include "XWindow.h"
#include "anim/AniGroup.h"

// OnDraw, OnDrawGrdAttachObj and OnDrawTopmostObject all start from this point, so body, shadow,
// attached magic and head window shift together. The two Draw overloads use the caller's point as
// it is.
XPoint CreatureView::Origin(const XPoint& point) const {
    return XPoint(point.x + m_tileOffset.x + m_drawOffset.x, point.y + m_tileOffset.y + m_drawOffset.y);
}

// A part without a palette setting keeps its own colours.
WPixel CreatureView::PartColour(int part) const {
    const CreaturePartConfig& p = m_look.parts[part];
    if (!p.HavePalSetting()) return WPixel(255, 255, 255, 255);
    return WPixel(int(p.pal[0]), int(p.pal[1]), int(p.pal[2]), 255);
}

// Walks the four slots of a draw order and paints each part whose resource is there. The direction
// is not a parameter: the order lookup, the frame count and the drawing all read m_direction, so a
// caller that wants another direction must set the member first, as DrawBody does.
void CreatureView::DrawParts(ICanvas* canvas, int x, int y, int action, int frame, bool clampFrame,
                             const XDrawCxt& base, const WPixel* colour) {
    // Built once on the first call. It is the order 0, 1, 2, 3, used when the type or the display
    // manager is missing, so the parts can still be drawn.
    static const FrameDrawOrder kPlain = [] {
        FrameDrawOrder o;
        for (int k = 0; k < 4; ++k) o.order[k] = static_cast<int8_t>(k);
        return o;
    }();
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    const FrameDrawOrder& order =
        (m_type != nullptr && mgr != nullptr)
            ? mgr->GetFrameSort(m_type->id, action, m_direction, static_cast<unsigned char>(frame))
            : kPlain;
    for (int k = 0; k < 4; ++k) {
        const int part = order.order[k];
        // A slot may hold a number that is no part, such as a negative one. It is skipped and the
        // later slots still draw.
        if (part < 0 || part >= CP_COUNT) continue;
        boost::shared_ptr<AniGroup> group = RequestRes(static_cast<enCreaturePart>(part));
        if (!group) continue;
        int f = frame;
        // Parts can have different frame counts. With 8 frames, frame 10 becomes 7. With no frames
        // the first test gives -1 and the second lifts it to 0, so the two tests must stay in this
        // order.
        if (clampFrame) {
            const int count = group->GetTotalFrames(action, m_direction);
            if (f > count - 1) f = count - 1;
            if (f < 0) f = 0;
        }
        // Each part gets its own copy, so the colour set for one does not carry over to the next
        // or change the caller's context.
        XDrawCxt cxt = base;
        cxt.color = colour != nullptr ? *colour : PartColour(part);
        group->Draw(canvas, x - m_anchor.x, y - m_anchor.y, action, m_direction, f, &cxt, false);
    }
}

// Draws one layer of magic. Both lists are scanned on every call and only effects with the asked
// order are painted. Within a layer m_attackAttached comes second and so lands on top of
// m_attached.
void CreatureView::DrawAttached(ICanvas* canvas, const XPoint& origin, unsigned long flags, int order) {
    for (const boost::shared_ptr<AttachMagicObject>& magic : m_attached)
        if (magic->GetDrawOrder() == order) magic->OnDraw(canvas, origin, flags);
    for (const boost::shared_ptr<AttachMagicObject>& magic : m_attackAttached)
        if (magic->GetDrawOrder() == order) magic->OnDraw(canvas, origin, flags);
}

// Attached magic is drawn whether the creature shows or not; each effect decides that itself.
void CreatureView::OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    if (canvas == nullptr) return;
    const XPoint origin = Origin(point);
    DrawAttached(canvas, origin, flags, ADO_BEFORE_BODY);
    if (IsVisible()) DrawBody(canvas, origin, flags);
    DrawAttached(canvas, origin, flags, ADO_AFTER_BODY);
}

// Called only for a visible creature with a current action state, since m_current is used without
// a test.
void CreatureView::DrawBody(ICanvas* canvas, const XPoint& origin, unsigned long flags) {
    SAniContext ani = m_current->GetAniContext();
    const enCreatureDir ownDir = m_direction;
    // While the creature rotates, the rotation supplies action, frame and direction. The direction
    // goes into the member because DrawParts reads it there. It must be put back at the end, so an
    // early return added in between would leave the creature facing the wrong way.
    if (m_rotate.IsRotating()) {
        ani.action = m_rotate.GetRotateAction();
        ani.curFrame = m_rotate.GetCurrentFrame();
        m_direction = m_rotate.GetCurrentDir();
    }
    XDrawCxt cxt;
    cxt.scaleX = cxt.scaleY = m_scale;
    cxt.alpha = GetCreatureAlpha();
    // Flag 2 makes only a fully opaque creature translucent: 255 becomes 100, while one already
    // faded to 60 stays at 60.
    if ((flags & 2) != 0 && cxt.alpha == 255) cxt.alpha = 100;
    DrawParts(canvas, origin.x, origin.y, ani.action, ani.curFrame, true, cxt, nullptr);
    m_direction = ownDir;
}

void CreatureView::OnDrawGrdAttachObj(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    if (canvas == nullptr) return;
    const XPoint origin = Origin(point);
    // The order of the tests matters: NeedRequest runs only for types that have a shadow, and
    // before the picture pointer is looked at. The shadow disappears with a hidden or fully
    // transparent creature, but the ground magic below is still drawn.
    if (m_type != nullptr && m_type->shadow && !m_shadow.NeedRequest(true, false) && m_shadow.pic && IsVisible() &&
        GetCreatureAlpha() != 0) {
        XDrawCxt cxt;
        cxt.scaleX = cxt.scaleY = m_shadowScale;
        cxt.alpha = GetCreatureAlpha();
        m_shadow.pic->Draw(canvas, origin.x - 57, origin.y - 55, &cxt);
    }
    DrawAttached(canvas, origin, flags, ADO_GROUND);
}

// Head animations and topmost magic get the fixed flag 4. The caller's flags reach only the base
// class, which also gets the unshifted point. A hidden creature stops after the magic, so it shows
// no head window.
void CreatureView::OnDrawTopmostObject(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    const XPoint origin = Origin(point);
    for (HeadAniObject* ani : m_headAnis) ani->OnDraw(canvas, origin, 4);
    DrawAttached(canvas, origin, 4, ADO_TOPMOST);
    if (!IsVisible()) return;
    XPoint head = origin;
    head.y += GetCreatureHeight();
    DrawHeadWnd(canvas, head);
    AnchorRenderEntity<ICreatureView>::OnDrawTopmostObject(canvas, point, flags);
}

// Centres the window on the point and rests its bottom edge there before adding the offset. An 80
// by 20 window at (200, 100) with no offset is painted from (160, 80). A window without size is
// skipped.
void CreatureView::DrawHeadWnd(ICanvas* canvas, XPoint& point) {
    if (!m_headWnd) return;
    const int w = m_headWnd->GetWidth();
    const int h = m_headWnd->GetHeight();
    if (w == 0 || h == 0) return;
    m_headWnd->OnPaint(canvas, point.x - w / 2 + m_headWndOffset.x, point.y - h + m_headWndOffset.y, true, true);
}

// Paints the parts with an action and frame chosen by the caller, and with the caller's alpha. It
// does nothing unless the creature itself is visible and fully opaque. The frame is passed on
// unclamped, so it must be valid for the parts drawn.
void CreatureView::Draw(ICanvas* canvas, const XPoint& point, unsigned long, SAniContext* ctx, unsigned char alpha) {
    if (canvas == nullptr || ctx == nullptr || !IsVisible() || GetCreatureAlpha() != 255) return;
    XDrawCxt cxt;
    cxt.alpha = alpha;
    cxt.scaleX = cxt.scaleY = m_scale;
    DrawParts(canvas, point.x, point.y, ctx->action, ctx->curFrame, false, cxt, nullptr);
}

// As the overload above, but the given scale replaces m_scale and one colour replaces the palette
// of each part.
void CreatureView::Draw(ICanvas* canvas, const XPoint& point, unsigned long, SAniContext* ctx, unsigned char alpha,
                        float scale, WPixel colour) {
    if (canvas == nullptr || ctx == nullptr || !IsVisible() || GetCreatureAlpha() != 255) return;
    XDrawCxt cxt;
    cxt.alpha = alpha;
    cxt.scaleX = cxt.scaleY = scale;
    DrawParts(canvas, point.x, point.y, ctx->action, ctx->curFrame, false, cxt, &colour);
}

// --- bounding boxes

void CreatureView::ClearLocalBoundingBox() {
    // Resets the entries but keeps the blocks allocated, so the next query refills them in place.
    for (auto& block : m_boxCache)
        if (block)
            for (auto& byDir : block[0])
                for (SItemShowRect& e : byDir) e = SItemShowRect();
}

// Allocates the boxes of an action on its first use. The index is not checked here;
// GetLocalBoundingBox tests the range before calling.
CreatureView::ActionBoxes& CreatureView::BoxBlock(enCreatureAction action) {
    std::unique_ptr<ActionBoxes[]>& block = m_boxCache[action];
    if (!block) block.reset(new ActionBoxes[1]());
    return block[0];
}

// Only the body part shapes the box; weapon and equipment do not count. If the body is missing or
// its animation is not loaded, valid is false and the result is just an empty box grown by the
// bounding offset.
XRect CreatureView::ComputeLocalBoundingBox(enCreatureAction action, enCreatureDir dir, long frame, bool* valid) {
    bool found = false, loaded = true;
    XRect box;
    XSize size;
    int width = 0, height = 0;
    const boost::shared_ptr<AniGroup>& body = m_parts[CP_BODY];
    if (body) {
        if (!body->IsAnimationLoaded(action, dir)) {
            loaded = false;
        } else {
            found = true;
            int x = 0, y = 0;
            const int f = static_cast<int>(frame);
            body->GetOffset(static_cast<long>(action), static_cast<long>(dir), f, x, y);
            width = body->GetWidth(static_cast<long>(action), static_cast<long>(dir), f);
            height = body->GetHeight(static_cast<long>(action), static_cast<long>(dir), f);
            body->GetOriginalSize(size, action, dir, f);
            box.SetRect(x, y, x + width, y + height);
        }
    }
    *valid = found && loaded;
    // Directions 5 to 7 are drawn mirrored, so the box is reflected about the middle of the
    // original picture. With picture width 200 and a box from 60 to 110, c is 40 and the shift is
    // 2 * 40 - 50 = 30, giving 90 to 140.
    if (*valid && dir >= CD_DOWN_LEFT && dir <= CD_UP_LEFT) {
        const int c = static_cast<int>(static_cast<float>(size.width) / 2.0f - static_cast<float>(box.left));
        box.OffsetRect(2 * c - width, 0);
    }
    // Scales about the picture's centre in two moves: grow the box around its own centre, then
    // shift it. At scale 2, a box from 90 to 140 in a picture 200 wide grows to 65 to 165. Its
    // centre 115 gives dx = -15, times (1 - 2) is 15, so it ends at 80 to 180.
    if (*valid && m_scale != 1.0f) {
        const int sw = static_cast<int>(static_cast<float>(width) * m_scale);
        const int sh = static_cast<int>(static_cast<float>(height) * m_scale);
        box.InflateRect((sw - width) / 2, (sh - height) / 2);
        const float cx = static_cast<float>(box.left + box.right) / 2.0f;
        const float cy = static_cast<float>(box.top + box.bottom) / 2.0f;
        const int dx = static_cast<int>(static_cast<float>(size.width) / 2.0f - cx);
        const int dy = static_cast<int>(static_cast<float>(size.height) / 2.0f - cy);
        box.OffsetRect(static_cast<int>(static_cast<float>(dx) * (1.0f - m_scale)),
                       static_cast<int>(static_cast<float>(dy) * (1.0f - m_scale)));
    }
    // Added after scaling, so this margin does not change with m_scale.
    box.InflateRect(m_boundingOffset.x, m_boundingOffset.y);
    return box;
}

// The cache key holds neither scale, bounding offset nor body, so a change to one of them needs
// ClearLocalBoundingBox to drop old boxes.
XRect CreatureView::GetLocalBoundingBox(enCreatureAction action, enCreatureDir dir, long frame) {
    // Only actions, directions and frames the cache has room for are cached.
    const bool cacheable = action >= 0 && action < CA_COUNT && dir >= 0 && dir < 8 && frame >= 0 && frame < kCachedFrames;
    if (cacheable) {
        SItemShowRect& entry = BoxBlock(action)[dir][frame];
        if (entry.valid) return entry.rect;
        bool valid = false;
        entry.rect = ComputeLocalBoundingBox(action, dir, frame, &valid);
        // A box computed before the animation has loaded stays marked invalid and is computed
        // again on the next query.
        entry.valid = valid;
        return entry.rect;
    }
    bool valid = false;
    return ComputeLocalBoundingBox(action, dir, frame, &valid);
}

XRect CreatureView::GetLocalBoundingBox() {
    const SAniContext ani = m_current->GetAniContext();
    return GetLocalBoundingBox(static_cast<enCreatureAction>(ani.action), m_direction, ani.curFrame);
}
