// Configuration from a description object, the background picture and the paint pass.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <typeinfo>

#include "ICanvas.h"
#include "IBitmap.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "TTick.h"
#include "WndScript.h"
#include "XScrollBar.h"
#include "XWindow.h"
#include "font/XFontMgr.h"
#include "resource/PicResource.h"
#include "resource/ResourceMgr.h"
#include "script/IResScript.h"
#include "script/ResObject.h"

namespace {

// The keys of a window's own configuration.
enum ConfigKey {
    // Each value is the index of its name in kConfigKeys, so both lists must keep the same order.
    // K_KEY_COUNT stays last: it sizes the tables and also stands for "no such key".
    K_SRC, K_RECT, K_ERECT, K_WITH_V_SCROLL, K_WITH_H_SCROLL, K_SPLIT9_PARAMS, K_FONT, K_CAPTION,
    K_FORECOLOR, K_BACKCOLOR, K_ALIGN, K_TRANSPARENT, K_ALPHA, K_MASK, K_ENABLED, K_MOVABLE,
    K_VISIBLE, K_ESCAPE, K_UPDATE, K_TOPMOST, K_SOUND_ID, K_DRAW_BACK_BOX, K_EFFECT, K_KEY_COUNT
};

constexpr std::string_view kConfigKeys[K_KEY_COUNT] = {
    "src",       "rect",      "erect",     "with_v_scroll", "with_h_scroll", "split9_params", "font",    "caption",
    "forecolor", "backcolor", "align",     "transparent",   "alpha",         "mask",          "enabled", "movable",
    "visible",   "escape",    "update",    "topmost",       "soundID",       "draw_back_box", "effect",
};

// The configuration keys by length, so a property name is compared only with keys of its
// own length.
constexpr size_t kLongestKey = 13, kKeysPerLength = 6;
// Seven-letter names already fill their row with six keys (caption, enabled, movable, visible,
// topmost, soundID). One more of that length needs a larger kKeysPerLength, and a longer name a
// larger kLongestKey.
static_assert([] {
    size_t perLength[kLongestKey + 1] = {};
    for (const std::string_view& key : kConfigKeys)
        if (key.size() > kLongestKey || ++perLength[key.size()] > kKeysPerLength) return false;
    return true;
}(), "the table of keys by length holds every key");

struct KeysByLength {
    int8_t keys[kLongestKey + 1][kKeysPerLength] = {};
    uint8_t count[kLongestKey + 1] = {};
};

constexpr KeysByLength kKeysByLength = [] {
    KeysByLength t;
    for (int k = 0; k < K_KEY_COUNT; ++k) {
        const size_t n = kConfigKeys[k].size();
        // Appends the key to the row of its length: "src" goes to row 3, and the count tells
        // ConfigKeyOf how much of the row is filled.
        t.keys[n][t.count[n]++] = int8_t(k);
    }
    return t;
}();

// The configuration key a property name is, or K_KEY_COUNT.
int ConfigKeyOf(const std::string& name) {
    const size_t n = name.size();
    // This must come before the row is indexed, since a property name can be of any length.
    if (n > kLongestKey) return K_KEY_COUNT;
    for (int i = 0; i < kKeysByLength.count[n]; ++i) {
        const int key = kKeysByLength.keys[n][i];
        if (std::memcmp(name.data(), kConfigKeys[key].data(), n) == 0) return key;
    }
    return K_KEY_COUNT;
}

// Longest element text an array reader of a description converts; longer ones are cut.
constexpr size_t kMaxElementText = 2047;

// A sign and 1 to 18 decimal digits and nothing else: what atol makes of them, without
// overflow. False for any other text.
bool PlainDecimal(const char* text, size_t size, long* out) {
    size_t i = size && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Empty text and a lone sign end here, so text[0] may be read below.
    if (size - i < 1 || size - i > 18) return false;
    const bool negative = text[0] == '-';
    long v = 0;
    for (; i < size; ++i) {
        // Characters below '0' wrap round to huge unsigned values, so one comparison rejects
        // everything that is not a digit.
        const unsigned digit = unsigned(text[i]) - '0';
        if (digit > 9) return false;
        v = v * 10 + long(digit);
    }
    *out = negative ? -v : v;
    return true;
}

// atol over the first `size` bytes at `text` (at most kMaxElementText), as if they were a
// string of their own.
long ElementLong(const char* text, size_t size) {
    size = std::min(size, kMaxElementText);
    long v = 0;
    if (PlainDecimal(text, size, &v)) return v;
    // The element is a piece of a longer text, so atol needs a terminated copy. Up to 31
    // characters fit here with their terminator; " 12px" gives 12, and an empty element gives 0.
    char small[32];
    if (size < sizeof small) {
        std::memcpy(small, text, size);
        small[size] = 0;
        return std::atol(small);
    }
    return std::atol(std::string(text, size).c_str());
}

static_assert(K_KEY_COUNT <= 32, "one bit per key");

// The configuration values a description gives, found in one pass over its properties, and
// read as the description's own getters read them (GetPropertyString, GetPropertyLong,
// GetArrayLong); a description of another kind is asked by name for each key.
class GivenKeys {
public:
    // The object must not be null. The type has to match exactly: a class derived from ResObject
    // is asked by name too, as its getters may answer differently.
    explicit GivenKeys(IResObject* obj) : m_obj(obj) {
        if (typeid(*obj) != typeid(ResObject)) {
            m_byName = true;
            return;
        }
        for (const auto& property : static_cast<const ResObject*>(obj)->GetProperties()) {
            const int key = ConfigKeyOf(property.first);
            if (key == K_KEY_COUNT) continue;
            m_given |= 1u << key;
            // Points into the description's own strings, so the description must outlive this
            // object and keep its properties unchanged meanwhile.
            m_values[key] = &property.second;
        }
    }
    // The default stands in for a missing key only; a key given with empty text returns the empty
    // text.
    const char* String(ConfigKey key, const char* def) const {
        if (m_byName) return m_obj->GetPropertyString(Name(key), def);
        const std::string* value = Value(key);
        return value ? value->c_str() : def;
    }
    long Long(ConfigKey key, long def) const {
        long v = def;
        if (m_byName) {
            m_obj->GetPropertyLong(Name(key), v, def);
        } else if (const std::string* value = Value(key)) {
            // Text without a number gives 0, not the default: a missing alpha reads as the
            // caller's 255, an alpha of "abc" as 0.
            if (!PlainDecimal(value->data(), value->size(), &v)) v = std::atol(value->c_str());
        }
        return v;
    }
    bool Flag(ConfigKey key, bool def) const { return Long(key, def ? 1 : 0) != 0; }
    // The elements between commas, up to max of them; with no out, how many there are.
    int Array(ConfigKey key, long* out, int max) const {
        if (m_byName || (out && max < 1)) return m_obj->GetArrayLong(Name(key), out, max);
        const std::string* value = Value(key);
        if (!value || value->empty()) return 0;
        // Counts by commas: "1,2,3,4" has three of them, so four elements. A trailing comma adds
        // an empty element, which the loop below stores as 0, so both ways agree.
        if (!out) return int(std::count(value->begin(), value->end(), ',')) + 1;
        int stored = 0;
        const char* element = value->data();
        const char* const last = element + value->size();
        for (;;) {
            const char* end = element;
            while (end != last && *end != ',') ++end;
            out[stored++] = ElementLong(element, size_t(end - element));
            // Stops at max or at the end of the text, whichever comes first. "10,,30" with max 4
            // stores 10, 0, 30 and returns 3.
            if (stored == max || end == last) return stored;
            element = end + 1;
        }
    }
    bool Color(ConfigKey key, WPixel& out) const {
        long c[3] = {0, 0, 0};
        // With fewer than three numbers the output is left alone, so the window keeps its present
        // colour; numbers after the third are ignored.
        if (Array(key, c, 3) != 3) return false;
        out = WPixel(int(c[0]), int(c[1]), int(c[2]));
        return true;
    }

private:
    // The names come from string literals, so data() is properly terminated for getters that take
    // a C string.
    static const char* Name(ConfigKey key) { return kConfigKeys[key].data(); }
    const std::string* Value(ConfigKey key) const { return (m_given >> key) & 1u ? m_values[key] : nullptr; }

    IResObject* m_obj;
    bool m_byName = false;
    uint32_t m_given = 0;                        // one bit per key the description gives
    const std::string* m_values[K_KEY_COUNT];  // set for the keys given only
};

// Positions and sizes a form may give: far past any screen, small enough that sums and
// differences of window coordinates stay within int.
constexpr long kMaxFormCoord = 1L << 20;

// Bounds the four numbers of a rectangle; traces the window whose numbers were cut.
void ClampRect(long (&r)[4], const char* key, const std::string& name) { XWindow::CutToFormCoords(r, 4, key, name); }

}  // namespace

// Works in place: 2000000 becomes 1048576, and -2000000 becomes -1048576. However many values are
// cut, one line is traced for the whole array.
void XWindow::CutToFormCoords(long* values, int count, const char* key, const std::string& name, const char* source) {
    bool cut = false;
    for (int k = 0; k < count; ++k) {
        const long c = std::max(-kMaxFormCoord, std::min(kMaxFormCoord, values[k]));
        cut = cut || c != values[k];
        values[k] = c;
    }
    if (cut && g_pTrace)
        g_pTrace->TraceErrorLn("%s object('%s') %s beyond +-%ld, cut to it", source, name, key, kMaxFormCoord);
}

// Returns false without a description or when the split9 numbers cannot be read. In the second
// case the name, path and scroll bars are already set, while the rectangle, font, colours and
// flags still have their earlier values.
bool XWindow::RefreshConfig(IResObject* obj) {
    if (!obj) {
        if (g_pTrace) g_pTrace->TraceErrorLn("XWindow::RefreshConfig() window '%s' has no description object", m_name);
        return false;
    }
    m_name = obj->GetObjectName();
    const GivenKeys given(obj);
    m_resPath = given.String(K_SRC, "");

    long r[4] = {0, 0, 0, 0};
    // The numbers are left, top, width and height, and those not given stay 0. A "rect" is used as
    // it stands and takes precedence over "erect".
    if (given.Array(K_RECT, r, 4) > 0) {
        ClampRect(r, "rect", m_name);
    } else {
        if (given.Array(K_ERECT, r, 4) > 0) {
            ClampRect(r, "erect", m_name);
            if (m_parent) {
                // An "erect" is relative to the parent: with the parent at left 100, "10,20,50,30"
                // starts at x 110 and ends at 160. The shift comes after the cut, so the bound
                // applies to the numbers as the form gave them.
                r[0] += m_parent->GetWindowXRect().left;
                r[1] += m_parent->GetWindowXRect().top;
            }
        } else {
            r[0] = r[1] = r[2] = r[3] = 0;
            if (m_parent && g_pTrace)
                g_pTrace->TraceErrorLn("WndSystem::CreateXWindow() object('%s') not find 'rect' property!", m_name);
        }
    }

    // A bar that exists is kept, so refreshing again does not make a second one. Turning the flag
    // off does not remove it.
    if (given.Flag(K_WITH_V_SCROLL, false) && !m_vScroll) m_vScroll = MakeScrollBar(XScrollBar::STYLE_VERT);
    if (given.Flag(K_WITH_H_SCROLL, false) && !m_hScroll) m_hScroll = MakeScrollBar(XScrollBar::STYLE_HORZ);

    // Fewer than four numbers leave the split settings as they were; nothing here turns m_is9Split
    // off.
    if (given.Array(K_SPLIT9_PARAMS, nullptr, 0) > 3) {
        m_is9Split = true;
        long s[4] = {0, 0, 0, 0};
        if (given.Array(K_SPLIT9_PARAMS, s, 4) < 4) {
            if (g_pTrace) g_pTrace->TraceErrorLn("WndSystem::CreateXWindow() object('%s') split9_params  error!", m_name);
            return false;
        }
        ClampRect(s, "split9_params", m_name);
        // The third and fourth numbers are a width and a height, turned here into right and bottom
        // edges.
        m_split9 = XRect(int(s[0]), int(s[1]), int(s[0] + s[2]), int(s[1] + s[3]));
    }

    SetWindowRect(XRect(int(r[0]), int(r[1]), int(r[0] + r[2]), int(r[1] + r[3])));

    m_fontName = given.String(K_FONT, "system");
    // A missing font key asks for "system". If the name is given empty, or the manager has no such
    // font, the present font stays.
    if (!m_fontName.empty()) {
        boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetFont(m_fontName.c_str());
        if (font) SetFont(font);
    }
    SetWindowTextX(given.String(K_CAPTION, ""));
    WPixel c;
    if (given.Color(K_FORECOLOR, c)) SetForeColor(c);
    if (given.Color(K_BACKCOLOR, c)) SetBackColor(c);

    SetAlign(static_cast<AlignStyle_X>(given.Long(K_ALIGN, 0)), ASY_CENTER);
    SetTransparentOption(static_cast<TransparentOption>(given.Long(K_TRANSPARENT, 0)));
    SetAlpha(int(given.Long(K_ALPHA, 255)));
    const uint32_t configured = XWT_MASK | XWT_ENABLED | XWT_MOVABLE | XWT_VISIBLE | XWT_ESCAPE | XWT_UPDATE | XWT_TOPMOST;
    const uint32_t on = (given.Flag(K_MASK, true) ? XWT_MASK : 0) | (given.Flag(K_ENABLED, true) ? XWT_ENABLED : 0) |
                        (given.Flag(K_MOVABLE, false) ? XWT_MOVABLE : 0) | (given.Flag(K_VISIBLE, true) ? XWT_VISIBLE : 0) |
                        (given.Flag(K_ESCAPE, false) ? XWT_ESCAPE : 0) | (given.Flag(K_UPDATE, false) ? XWT_UPDATE : 0) |
                        (given.Flag(K_TOPMOST, false) ? XWT_TOPMOST : 0);
    // Replaces only the seven traits a form can set and keeps the others, such as XWT_ACTIVATE. A
    // key left out gets its default again, not its earlier value.
    m_traits = (m_traits & ~configured) | on;
    m_soundId = given.String(K_SOUND_ID, "");
    m_drawBackBox = given.Flag(K_DRAW_BACK_BOX, false);
    const long effect = given.Long(K_EFFECT, 0);
    // A negative number leaves the effect type unchanged.
    if (effect >= 0) m_effectType = static_cast<enWndEffectType>(effect);
    return true;
}

void XWindow::LoadAllImage() {
    if (m_resObject && !m_picture && !m_resPath.empty()) m_picture = ResourceMgr::GetInstance()->RequestPic(m_resPath, false);
    ChildList children = m_children;
    for (auto& c : children) c->LoadAllImage();
}

boost::shared_ptr<PicResource> XWindow::RequestRes() {
    if (m_resPath.empty()) {
        // A picture handed over as an object has no path to request again: it is kept.
        if (!m_picture)
            m_scale9.reset();
        else if (!m_scale9)
            Rebuild9Split();
        return m_picture;
    }
    if (!m_picture) m_picture = ResourceMgr::GetInstance()->RequestPic(m_resPath, false);
    // While the picture has no bitmap, Rebuild9Split does nothing and m_scale9 stays null, so each
    // paint tries again until the bitmap is there.
    if (!m_scale9) Rebuild9Split();
    return m_picture;
}

void XWindow::Rebuild9Split() {
    if (!m_is9Split || !m_picture || !m_picture->GetBitmap()) return;
    SetWindowRect(m_rect);
    m_scale9 = ResourceMgr::GetInstance()->CreateScale9Bitmap(m_picture->GetBitmap(), m_split9);
}

// The scaled bitmap is made from the old picture and has to go with it. An empty path leaves the
// window without a picture.
void XWindow::SetBitmap(const std::string& path, const XDrawCxt* cxt) {
    SetDrawCxt(cxt);
    m_resPath = path;
    m_picture.reset();
    m_scale9.reset();
    if (path.empty()) return;
    m_picture = ResourceMgr::GetInstance()->RequestPic(path, false);
    Rebuild9Split();
}

// Hands back the picture it replaces. The path is not touched, so after a null picture RequestRes
// loads from m_resPath again if one is set.
boost::shared_ptr<PicResource> XWindow::SetBitmap(boost::shared_ptr<PicResource> pic, const XDrawCxt* cxt) {
    boost::shared_ptr<PicResource> previous = m_picture;
    m_picture = pic;
    SetDrawCxt(cxt);
    m_scale9.reset();
    Rebuild9Split();
    return previous;
}

void XWindow::SetDrawCxt(const XDrawCxt* cxt) {
    if (cxt)
        m_drawCxt = *cxt;
    else
        m_drawCxt.Reset();
}

// Right and bottom of the argument are read as width and height: (5,5,20,10) is stored as
// (5,5,25,15). Dropping m_scale9 makes the next paint build it with the new split.
void XWindow::Set9SplitParam(bool on, XRect split) {
    m_is9Split = on;
    m_split9 = XRect(split.left, split.top, split.left + split.right, split.top + split.bottom);
    m_scale9.reset();
}

void XWindow::SetBkImgAutoScal(bool on) {
    m_bkAutoScale = on;
    // Makes the next OnEraseBkgnd work out the scale again from the window and picture sizes.
    m_autoScaleDone = false;
}

// The speed is added once per paint, so the turning rate follows the paint rate. Calling this with
// zeros still sets m_rotated, which keeps the wider clip in OnEraseBkgnd.
void XWindow::SetRotationValue(float rotation, float speed) {
    m_drawCxt.rotation = rotation;
    m_rotationSpeed = speed;
    m_rotated = true;
}

// The duration is in the ticks of XGetTickCount, counted from this call.
void XWindow::SetBmpShake(const XPoint& offset, long duration) {
    m_shakeOffset = offset;
    m_shakeDuration = int32_t(duration);
    m_shakeStart = XGetTickCount();
    m_shaking = true;
}

long XWindow::OnPaint(ICanvas* canvas, XRect* clip) {
    if (!IsVisible()) return 0;
    XRect paint = m_rect;
    if (!IsEditorMode()) {
        // Flight advances one step per paint, so a hidden window stands still. It must run before
        // the clip is computed, because it changes m_rect.
        if (m_flySpeed != 0) FlyWnd();
        paint = m_rect;
        if (clip)
            paint.IntersectRect(&m_rect, clip);
        else if (m_parent) {
            XRect pr = m_parent->GetWindowXRect();
            paint.IntersectRect(&m_rect, &pr);
        }
    }
    if (paint.IsRectEmpty()) return 0;
    PaintContent(canvas, paint);
    return 0;
}

// The rectangle is shared by all the steps: when OnEraseBkgnd shifts it for a shake or widens it
// for a rotation, the drawing and the children after it get the changed one.
void XWindow::PaintContent(ICanvas* canvas, XRect& paint) {
    RequestRes();
    OnEraseBkgnd(canvas, paint);
    OnDraw(canvas, paint);
    OnDrawLine(canvas, paint);
    // Walks a copy, because a child's paint can end a flight and raise an event whose handler may
    // change m_children.
    ChildList children = m_children;
    for (auto& c : children) c->OnPaint(canvas, &paint);
}

// Paints the window as if it stood at (x, y): it is really moved there, painted and moved back, so
// its own position is unchanged afterwards.
long XWindow::OnPaint(ICanvas* canvas, long x, long y, bool checkVisible, bool clipToParent) {
    if (checkVisible && !IsVisible()) return 0;
    const XPoint saved(m_rect.left, m_rect.top);
    MoveWindowTo(x, y);
    XRect paint = m_rect;
    // The parent's rectangle clips the window, except when the parent is the desktop and the
    // caller did not ask for clipping.
    if (m_parent && !(m_parent->IsDesktop() && !clipToParent)) {
        XRect pr = m_parent->GetWindowXRect();
        paint.IntersectRect(&m_rect, &pr);
    }
    if (!paint.IsRectEmpty() || IsEditorMode()) PaintContent(canvas, paint);
    MoveWindowTo(saved.x, saved.y);
    return 0;
}

void XWindow::OnRealtimePaint(ICanvas* canvas, XRect* rect) {
    if (!IsVisible()) return;
    ChildList children = m_children;
    for (auto& c : children) c->OnRealtimePaint(canvas, rect);
}

long XWindow::OnEraseBkgnd(ICanvas* canvas, XRect& rect) {
    if (!m_picture) return 0;
    // A split picture takes its own path, so shake, rotation and auto scaling below do not apply
    // to it.
    if (m_is9Split) {
        Draw9Split(canvas, rect);
        return 0;
    }
    if (!m_picture->GetBitmap()) {
        if (m_alpha != 0 && m_drawBackBox) canvas->DrawBox(rect, m_backColor, 0, m_alpha);
        return 0;
    }
    if (m_alpha == 0) return 0;
    if (m_rotationSpeed != 0) {
        m_drawCxt.rotation += m_rotationSpeed;
        // The angle starts again from 0 once it reaches a full turn either way: 350 plus a speed
        // of 15 gives 365, which becomes 0.
        if (std::fabs(m_drawCxt.rotation) >= 360.0f) m_drawCxt.rotation = 0;
    }
    if (m_shaking) {
        if (XGetTickCount() - m_shakeStart < m_shakeDuration) {
            // The sign flips at each paint, so an offset of (3,0) puts the picture 3 to the left,
            // then 3 to the right, and the clip moves along with it.
            m_shakeOffset = XPoint(-m_shakeOffset.x, -m_shakeOffset.y);
            rect.OffsetRect(m_shakeOffset.x, m_shakeOffset.y);
        } else {
            m_shakeOffset = XPoint();
            m_shaking = false;
        }
    }
    if (m_rotated) rect.InflateRect(8, 8);
    const int pw = m_picture->GetWidth(), ph = m_picture->GetHeight();
    if (!m_bkAutoScale) {
        m_drawCxt.clip = rect;
        m_picture->Draw(canvas, m_rect.left + m_shakeOffset.x, m_rect.top + m_shakeOffset.y, pw, ph, 0, 0, &m_drawCxt);
        return 0;
    }
    // Guards the divisions below.
    if (pw <= 0 || ph <= 0) return 0;
    // The scale is computed once: a window 200 wide with a picture 100 wide gives 2.0. While
    // m_autoScaleDone stays set, a later change of window size does not alter it.
    if (!m_autoScaleDone) {
        m_drawCxt.scaleX = float(GetWidth()) / float(pw);
        m_drawCxt.scaleY = float(GetHeight()) / float(ph);
        m_autoScaleDone = true;
        BackUpScal();
    }
    if (m_drawCxt.scaleX <= 0 || m_drawCxt.scaleY <= 0) return 0;
    const XPoint c = m_rect.GetCenterPoint();
    m_drawCxt.clip = rect;
    // The unscaled picture is centred on the window: with the centre at 100 and a width of 100 it
    // starts at 50. Scaled by 2 about its own centre, it covers 0 to 200.
    m_picture->Draw(canvas, c.x - pw / 2 + m_shakeOffset.x, c.y - ph / 2 + m_shakeOffset.y, pw, ph, 0, 0, &m_drawCxt);
    return 0;
}

void XWindow::Draw9Split(ICanvas* canvas, XRect& rect) {
    if (!m_picture) return;
    if (!m_scale9) {
        SetWindowRect(m_rect);
        if (m_picture->GetBitmap())
            m_scale9 = ResourceMgr::GetInstance()->CreateScale9Bitmap(m_picture->GetBitmap(), m_split9);
        if (!m_scale9) return;
    }
    // Set at each draw, so a resized window needs no new scaled bitmap.
    m_scale9->SetSize(GetWidth(), GetHeight());
    // A fresh context carries only the alpha; rotation and scale in m_drawCxt have no effect on a
    // split picture.
    XDrawCxt cxt;
    cxt.alpha = m_alpha;
    m_scale9->Draw(canvas, m_rect.left, m_rect.top, rect, &cxt);
}

void XWindow::RenderMultilayerScrollWnd(ICanvas* canvas, long x, long y) {
    ChildList children = m_children;
    for (auto& c : children) {
        // Each layer moves by its own share of the offset: for x 100, a factor of 0.5 places the
        // child at 50 and a factor of 1 at 100. Fractions are cut off.
        const long cx = long(float(x) * c->GetLayerScrollConfficentX());
        const long cy = long(float(y) * c->GetLayerScrollConfficentY());
        c->OnPaint(canvas, cx, cy, true, true);
    }
}

// Jumps to the start at once; OnPaint then moves the window by about `speed` pixels per paint. A
// speed of 0 means no flight.
void XWindow::SetWndFlyTo(const XPoint& from, const XPoint& to, float speed) {
    MoveWindowTo(from.x, from.y);
    m_flyTarget = to;
    m_flySpeed = speed;
}

void XWindow::FlyWnd() {
    const XPoint c(m_rect.left, m_rect.top);
    const XPoint t = m_flyTarget;
    XPoint next = c;
    // At the target the distance is 0, and dividing by it has to be avoided.
    if (!(c == t)) {
        const float dx = float(t.x - c.x), dy = float(t.y - c.y);
        const float d = std::sqrt(dx * dx + dy * dy);
        // From (0,0) to (30,40) the distance is 50, so a speed of 10 gives a step to (6,8).
        next = XPoint(int(float(c.x) + m_flySpeed * dx / d), int(float(c.y) + m_flySpeed * dy / d));
    }
    const float nx = float(t.x - next.x), ny = float(t.y - next.y);
    // Measured from the next position: if less than one step would remain, the window goes
    // straight to the target, so it cannot overshoot and swing back.
    if (std::fabs(m_flySpeed) > std::sqrt(nx * nx + ny * ny)) {
        MoveWindowTo(t.x, t.y);
        // Cleared before the event is raised, so a handler that starts another flight with
        // SetWndFlyTo keeps its new speed.
        m_flySpeed = 0;
        OnPythonEvent("FlyWnd_FlyEnd", WndScript::MarkNameArgs(this, GetWindowName()));
    } else {
        MoveWindowTo(next.x, next.y);
    }
}
