/*
 * Gives derived windows a common body of state and a wide set of virtual hooks for input,
 * painting, text and focus, most of which do little or nothing until overridden. Ownership runs
 * downward only: the child list holds strong pointers, while parent, scroll bars, description and
 * event target are raw. Setters with side effects, such as the ones for visibility, text and
 * rectangle, sit beside plain ones that merely store a value, so the choice between them matters.
 * The usual order is to construct under a shared pointer, call Create, and then change attributes.
 */
#pragma once
// The base of every window: a node of the window tree with its rectangle in desktop
// coordinates, trait bits, text, font, colours, a background picture, the description
// object it was configured from and its UI-event observers.
#include <string>
#include <unordered_map>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <list>

#include "IScript.h"
#include "ITTFont.h"
#include "TTick.h"
#include "UIEvent.h"
#include "XDrawCxt.h"
#include "XGeometry.h"
#include "memory/PoolObject.h"

// These types appear here only behind pointers, references and boost::shared_ptr, which accept an
// incomplete type; a source that uses their members includes the real header.
class ICanvas;
class IResObject;
class IResScript;
class IScale9Bitmap;
class ITimeAxis;
class PicResource;
class XDesktop;
class XScrollBar;

// Fixed underlying types: forms may name any number.
enum AlignStyle_X : int32_t { ASX_LEFT = 0, ASX_CENTER = 1, ASX_RIGHT = 2 };
enum AlignStyle_Y : int32_t { ASY_TOP = 0, ASY_CENTER = 1, ASY_BOTTOM = 2 };
enum TransparentOption : int32_t { TO_PICTURE = 0, TO_ALWAYS = 1, TO_NEVER = 2 };
// A fixed underlying type: forms may name any number.
enum enWndEffectType : int32_t {
    WET_NONE = 0,
    WET_FADE = 1,
    WET_FROM_BOTTOM = 2,
    WET_FROM_TOP = 3,
    WET_FROM_RIGHT = 4,
    WET_FROM_LEFT = 5,
    WET_GROW = 6,
};

// Trait bits.
enum {
    // Each trait is a bit of its own, so SetWndTraits can switch several at once.
    XWT_VISIBLE = 0x1,
    XWT_ENABLED = 0x2,
    XWT_HEADWND = 0x4,
    XWT_MASK = 0x8,
    XWT_MOVABLE = 0x10,
    XWT_TOPMOST = 0x40,
    XWT_ESCAPE = 0x100,
    XWT_ACTIVATE = 0x400,
    XWT_FOCUSABLE = 0x800,
    XWT_UPDATE = 0x2000,
    XWT_LONGCLICK = 0x4000,
    XWT_BOTTOMMOST = 0x8000,
    // 0x800 + 0x400 + 0x8 + 0x2 + 0x1: focusable, activate, mask, enabled and visible. Movable,
    // topmost and escape start switched off.
    XWT_DEFAULT = 0xC0B,
};

// Hit-test flags.
enum { XWHT_VISIBLE = 1, XWHT_ENABLED = 2 };

class XWindow;
// The strong pointer kept in child lists; a window lives at least as long as its entry there.
typedef boost::shared_ptr<XWindow> XWindowPtr;
typedef boost::weak_ptr<XWindow> XWindowWeak;

// Shared ownership is part of the contract: the tree gets its strong pointer from the window
// itself, so one on the stack or held by a bare pointer cannot become a child.
class XWindow : public PoolObject<6>, public boost::enable_shared_from_this<XWindow> {
public:
    // The order carries meaning, with the front lowest. A linked list lets an entry be taken out
    // or moved without disturbing iterators to the others.
    typedef std::list<XWindowPtr> ChildList;

    XWindow();
    explicit XWindow(XWindow* parent);
    virtual ~XWindow();

    virtual bool Create(XWindow* parent, IResObject* obj, int id);
    virtual bool Create(XWindow* parent, int id);
    virtual void SetFontName(const std::string& name);
    virtual boost::shared_ptr<ITTFont> SetFont(boost::shared_ptr<ITTFont> font);
    virtual bool IsMainWindow() { return false; }
    // The kind of a window follows from the number GetWindowType returns: 0 is the desktop and 3 a
    // control. The base answers 2 and XTree 10, so neither counts as one of these.
    virtual bool IsDesktop() { return GetWindowType() == 0; }
    virtual bool IsControl() { return GetWindowType() == 3; }
    virtual bool IsTransparent(XPoint& pt);
    virtual void SetMouseMoveCallPy(bool on) { m_mouseMoveCallPy = on; }
    virtual void SetMouseDownCallPy(bool on) { m_mouseDownCallPy = on; }
    virtual void SetVisible(bool show);
    virtual void SetEnabled(bool enable);
    // The trait is off by default, so OnEscape hides nothing until it is set.
    virtual bool CanEscape() { return (m_traits & XWT_ESCAPE) != 0; }
    virtual void OnEscape();
    virtual bool GetCallMouseUp() { return m_callMouseUp; }
    virtual bool RefreshConfig(IResObject* obj);
    virtual void AddWindow(XWindow* child, bool append);
    virtual void RemoveWindow(XWindow* child);
    // Takes a child out of the list without hiding it or telling anyone; false when it
    // is not a child.
    bool DetachWindow(XWindow* child);
    virtual XWindow* FindWindowByID(long id);
    virtual XWindow* FindWindowByName(const std::string& name);
    virtual void ChangeSubWndPos(const std::string& name, const std::string& beforeName);
    virtual void SetAlpha(int alpha);
    virtual void SetWindowRect(const XRect& rect);
    // Writes through the pointer without a test, so it must not be null. The result is in desktop
    // coordinates.
    virtual void GetWindowRect(XRect* rect) { *rect = m_rect; }
    virtual XRect GetWindowXRect() const { return m_rect; }
    // Carries the size only: a window from (200, 100) to (260, 130) gives (0, 0, 60, 30).
    virtual void GetClientRect(XRect* rect) { rect->SetRect(0, 0, GetWidth(), GetHeight()); }
    virtual void MoveWindow(int dx, int dy);
    virtual void MoveWindowTo(long x, long y);
    virtual int GetWidth() { return m_rect.Width(); }
    virtual int GetHeight() { return m_rect.Height(); }
    virtual void SetWindowTextX(const char* text);
    // Points into the stored text, so copy it if it must outlast the next text change or the
    // window. For text set with '@' this is the looked-up message, not the key.
    virtual const char* GetWindowTextX() { return m_text.c_str(); }
    // Kept in 32 bits. Windows that were never numbered have id 0, so looking up 0 can find the
    // first of those.
    virtual void SetID(long id) { m_id = static_cast<int32_t>(id); }
    virtual long GetID() { return m_id; }
    // The name from the description object, empty without one; it can differ from GetWindowName(),
    // which returns the stored m_name.
    virtual std::string GetName() const;
    virtual XWindow* GetParent() { return m_parent; }
    // Changes only the pointer and no child list. To attach or detach a window use AddWindow,
    // RemoveWindow or DetachWindow, which keep both sides in step.
    virtual void SetParent(XWindow* parent) { m_parent = parent; }
    virtual int GetWindowType() { return 2; }
    virtual XWindow* GetChildWindowFromPoint(XPoint pt, int flags);
    virtual XWindow* GetWindowBelowCursor(XPoint pt, int flags);
    virtual IResObject* GetResObject() { return m_resObject; }
    // A description made for this window alone (not from a cached form file), kept as long
    // as the window lives.
    void HoldDescription(boost::shared_ptr<IResScript> desc) { m_ownDesc = std::move(desc); }
    virtual void LoadAllImage();
    virtual bool SetActive() { return false; }
    virtual bool IsActive() { return false; }
    virtual void SetBkImgAutoScal(bool on);
    virtual void BackUpScal() {}
    virtual void SetTextFlash(const std::string&, const std::string&, long, long, long, long) {}
    virtual void SetRotationValue(float rotation, float speed);
    virtual void SetBmpShake(const XPoint& offset, long duration);
    virtual void RenderMultilayerScrollWnd(ICanvas* canvas, long x, long y);
    virtual void SetLayerScrollConfficentX(float f) { m_layerScrollX = f; }
    virtual float GetLayerScrollConfficentX() { return m_layerScrollX; }
    virtual void SetLayerScrollConfficentY(float f) { m_layerScrollY = f; }
    virtual float GetLayerScrollConfficentY() { return m_layerScrollY; }
    virtual int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt);
    virtual int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt);
    virtual int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt);
    virtual int OnMouseWheel(unsigned long, unsigned long, short, XPoint) { return -1; }
    virtual int OnMouseDBClick(unsigned long button, unsigned long flags, XPoint pt);
    virtual int OnKeyDown(unsigned long, unsigned long) { return -1; }
    virtual int OnKeyUp(unsigned long, unsigned long) { return -1; }
    virtual int OnChar(unsigned long) { return -1; }
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnMouseEnter();
    virtual void OnMouseExit();
    // Called by SetWindowTextX after the text and any growth in height are in place, and only when
    // the text really differs.
    virtual void OnTextChanged() {}
    virtual void OnActivate(bool) {}
    virtual bool OnCreated() { return true; }
    virtual void OnChildMessage(XWindow* from, XWIN_EVENT ev, long p1, long p2);
    virtual void OnPythonEvent(const std::string& name, PyObjectPtr args);
    virtual long OnPaint(ICanvas* canvas, XRect* clip);
    virtual long OnPaint(ICanvas* canvas, long x, long y, bool checkVisible, bool clipToParent);
    virtual void OnRealtimePaint(ICanvas* canvas, XRect* rect);
    virtual void OnDraw(ICanvas*, XRect&) {}
    virtual void OnDrawLine(ICanvas*, XRect&) {}
    // A hook apart from OnDraw, so a class can drop the background alone: XTree returns 0 here
    // because its picture belongs behind the selected row.
    virtual long OnEraseBkgnd(ICanvas* canvas, XRect& rect);
    virtual void OnTimeUpdate() {}
    virtual void SetWndEffectType(enWndEffectType type) { m_effectType = type; }
    virtual bool IsEditorMode();
    virtual bool IsAcceptInput() { return m_acceptInput; }
    // Without a bar the position reads as 0 and the setters have no effect.
    virtual long GetHScroollPos();
    virtual long GetVScroollPos();
    virtual void SetHScroollPos(long pos);
    virtual void SetVScroollPos(long pos);
    virtual void SetIsOpenShadeEffect(bool) {}
    virtual void SetWndFlyTo(const XPoint& from, const XPoint& to, float speed);
    virtual void SetWndFlySpeed(float speed) { m_flySpeed = speed; }
    virtual void SetSoundID(const std::string& id) { m_soundId = id; }
    virtual void SetImpactRect(XRect*, WPixel) {}
    // Panels go below their siblings when added without append.
    virtual bool IsPanel() { return false; }

    // Tree and lookups.
    static XDesktop* GetDesktop();
    static ITimeAxis* GetTimeAxis();
    XWindow* GetMainWnd();
    // The live list, not a copy. Code that may add or remove windows while walking it should copy
    // it first, as MoveWindow does. Editing it directly would bypass the parent and scroll bar
    // pointers that AddWindow and DetachWindow look after.
    ChildList& GetChildWindowList() { return m_children; }
    XWindowPtr GetSharedPtr();

    // Font.
    boost::shared_ptr<ITTFont> GetFont();
    boost::shared_ptr<ITTFont> GetSysFont();
    // SetFont leaves this name alone, so after a direct SetFont it may not match the font in use.
    const std::string& GetFontName() const { return m_fontName; }

    // Traits.
    bool IsVisible() const { return (m_traits & XWT_VISIBLE) != 0; }
    // Like IsVisible, this reads the window's own bit; a hidden or disabled parent does not show
    // up here.
    bool IsEnabled() const { return (m_traits & XWT_ENABLED) != 0; }
    bool IsMask() const { return (m_traits & XWT_MASK) != 0; }
    bool IsMovable() const { return (m_traits & XWT_MOVABLE) != 0; }
    bool IsTopmost() const { return (m_traits & XWT_TOPMOST) != 0; }
    bool IsBottommost() const { return (m_traits & XWT_BOTTOMMOST) != 0; }
    void SetMask(bool on) { SetWndTraits(XWT_MASK, on); }
    void SetMovable(bool on) { SetWndTraits(XWT_MOVABLE, on); }
    // Topmost and bottommost are independent bits: setting one does not clear the other, and
    // neither reorders the child list.
    void SetTopmost(bool on) { SetWndTraits(XWT_TOPMOST, on); }
    void SetBottommost(bool on) { SetWndTraits(XWT_BOTTOMMOST, on); }
    // Flips bits and nothing more. Visibility and enabling should go through SetVisible and
    // SetEnabled, which also release focus and capture and, for visibility, fire the event.
    void SetWndTraits(unsigned long bits, bool on);
    unsigned long GetWndTraits() const { return m_traits; }

    // Plain attributes.
    void SetForeColor(WPixel c) { m_foreColor = c; }
    void SetForeColor(int r, int g, int b) { m_foreColor = WPixel(r, g, b); }
    WPixel GetForeColor() const { return m_foreColor; }
    void SetBackColor(WPixel c) { m_backColor = c; }
    WPixel GetBackColor() const { return m_backColor; }
    void SetAlign(AlignStyle_X x, AlignStyle_Y y) {
        m_alignX = x;
        m_alignY = y;
    }
    std::pair<AlignStyle_X, AlignStyle_Y> GetAlign() const { return {m_alignX, m_alignY}; }
    void SetTransparentOption(TransparentOption o) { m_transparent = o; }
    TransparentOption GetTransparentOption() const { return m_transparent; }
    // Cut to 32 bits, so it is no place for a pointer where those are wider.
    void SetUserData(long v) { m_userData = static_cast<int32_t>(v); }
    long GetUserData() const { return m_userData; }
    const char* GetWindowName() const { return m_name.c_str(); }
    const std::string& GetResPath() const { return m_resPath; }
    void SetDrawBackBox(bool on) { m_drawBackBox = on; }
    bool GetDrawBackBox() const { return m_drawBackBox; }
    void SetEventToWindow(XWindow* w) { m_eventTarget = w; }
    XWindow* GetEventToWindow() const { return m_eventTarget; }
    // Ranges from 0 to 255, since the value is held in one byte.
    int GetAlpha() const { return m_alpha; }
    enWndEffectType GetWndEffectType() const { return m_effectType; }
    const std::string& GetSoundID() const { return m_soundId; }
    void SetCallMouseUp(bool on) { m_callMouseUp = on; }
    void SetAcceptInput(bool on) { m_acceptInput = on; }
    // Null while the window has no such bar; the same holds for the horizontal one.
    XScrollBar* GetVScrollBar() const { return m_vScroll; }
    XScrollBar* GetHScrollBar() const { return m_hScroll; }
    const XDrawCxt& GetDrawCxt() const { return m_drawCxt; }
    float GetFlySpeed() const { return m_flySpeed; }
    XPoint GetShakeOffset() const { return m_shakeOffset; }

    // Pictures and painting.
    boost::shared_ptr<PicResource> RequestRes();
    void SetBitmap(const std::string& path, const XDrawCxt* cxt);
    boost::shared_ptr<PicResource> SetBitmap(boost::shared_ptr<PicResource> pic, const XDrawCxt* cxt);
    boost::shared_ptr<PicResource> GetBitmap() const { return m_picture; }
    void SetDrawCxt(const XDrawCxt* cxt);
    void Set9SplitParam(bool on, XRect split);
    XRect Get9SplitRect() const { return m_split9; }
    bool Is9Split() const { return m_is9Split; }
    void Draw9Split(ICanvas* canvas, XRect& rect);
    void ScrollToTop();
    // Tells whether a bar exists, not whether the content is larger than the window.
    bool IsCanScroll() const { return m_vScroll || m_hScroll; }
    void OnVScrollPosChanged(long previous);
    void FlyWnd();

    // Hit testing helpers, UI events, focus and capture.
    bool IsTransparentBy9Split(XPoint& pt);
    bool RegisterEvent(XWIN_EVENT ev, IUIEventObserver* o);
    void UnRegisterEvent(XWIN_EVENT ev, IUIEventObserver* o);
    bool ExistEvent(XWIN_EVENT ev, IUIEventObserver* o);
    void FireEvent(UIEvent* ev);
    void SetFocus();
    XWindow* GetFocus();
    bool IsFocus();
    void SetCapture();
    XWindow* GetCapture();
    bool IsCapture();
    void ReleaseCapture();
    void WritePoint(XPoint pt);
    XPoint ReadPoint();
    void WriteRect(XRect& rect);
    XRect ReadRect();
    static bool IsClick(const XPoint& a, const XPoint& b);
    // Cuts window coordinates to the +-2^20 a form description may give, tracing the
    // window `name` (by `source`: the form loader's or an operation's name) when it cut.
    static void CutToFormCoords(long* values, int count, const char* key, const std::string& name,
                                const char* source = "WndSystem::CreateXWindow()");

protected:
    // Plays the window's sound id through the service provider's sound engine, when both exist.
    void PlayOwnSound() const;
    // Called by both constructors to give the members their starting values. A new plain member
    // needs a line there or an initialiser at its declaration, as m_everAdded has, or it starts
    // undefined.
    void Init();
    // Keeps only what every window shares; used by the destructor and the desktop.
    void ReleaseChildren();
    // Returns the bar without storing it in m_vScroll or m_hScroll; the caller does that, and
    // until then the scrolling methods do not know the bar.
    XScrollBar* MakeScrollBar(int style);
    void GiveUpFocusAndCapture();
    // Remakes the nine-slice bitmap once the picture's bitmap exists.
    void Rebuild9Split();
    // Background, content, lines, then the children clipped to the paint rectangle.
    void PaintContent(ICanvas* canvas, XRect& paint);

    // The owning side of the tree. An entry here should agree with the child's m_parent.
    ChildList m_children;
    // Raw on purpose of lifetime: a strong pointer up together with the strong ones down would
    // form a cycle that never frees. DetachWindow and ReleaseChildren clear it.
    XWindow* m_parent;
    // Set once AddWindow has put this window in a child list; a window without a parent that
    // never was in one needs no search of the list it joins.
    bool m_everAdded = false;
    // Holds the final text, after any message lookup.
    std::string m_text;
    std::string m_name;
    boost::shared_ptr<PicResource> m_picture;
    bool m_bkAutoScale;
    bool m_autoScaleDone;
    // Contains its own copy of the alpha, which SetAlpha keeps equal to m_alpha.
    XDrawCxt m_drawCxt;
    // Measured in picture pixels, not window pixels: SetWindowRect sets it to 0 up to the
    // picture's width or height when the window is smaller.
    XRect m_split9;
    bool m_is9Split;
    boost::shared_ptr<IScale9Bitmap> m_scale9;
    XRect m_rect;
    uint8_t m_alpha;
    int32_t m_id;
    // Empty means that the desktop's system font is used, looked up afresh on each GetFont call.
    boost::shared_ptr<ITTFont> m_font;
    std::string m_fontName;
    uint32_t m_traits;
    WPixel m_foreColor;
    WPixel m_backColor;
    AlignStyle_X m_alignX;
    AlignStyle_Y m_alignY;
    // Not owned. The description has to outlive its use here; one made for this window alone is
    // kept by HoldDescription.
    IResObject* m_resObject;
    bool m_drawBackBox;
    TransparentOption m_transparent;
    std::unordered_map<long, boost::shared_ptr<UIEventObserverList>> m_observers;
    enWndEffectType m_effectType;
    int32_t m_userData;
    // Points to a bar that a child list owns when it came from MakeScrollBar. DetachWindow and
    // ReleaseChildren reset it so that it does not outlive the bar's place in the list.
    XScrollBar* m_vScroll;
    XScrollBar* m_hScroll;
    bool m_acceptInput;
    std::string m_resPath;
    float m_rotationSpeed;
    XPoint m_mouseDownPt;
    bool m_mouseMoveCallPy;
    bool m_mouseDownCallPy;
    float m_layerScrollX;
    float m_layerScrollY;
    XPoint m_flyTarget;
    float m_flySpeed;
    std::string m_soundId;
    bool m_callMouseUp;
    bool m_shaking;
    XPoint m_shakeOffset;
    TTick m_shakeStart;
    int32_t m_shakeDuration;
    bool m_rotated;
    // Does not keep the target alive.
    XWindow* m_eventTarget;
    // The destructor body empties the child list before any member is destroyed, which gives this
    // order although the last member declared is the first to go.
    boost::shared_ptr<IResScript> m_ownDesc;  // released after the children
};
