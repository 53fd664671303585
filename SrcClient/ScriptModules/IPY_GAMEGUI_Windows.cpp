// The common properties of windows of any kind, background pictures and flights.
#include "GuiRefusals.h"
#include "IPY_GAMEGUI.h"
#include "ITTFont.h"
#include "ScriptMark.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XDrawCxt.h"
#include "XMainWnd.h"
#include "XWinUtil.h"
#include "script/IResScript.h"

namespace {

// Accepts a window of any kind. The how argument only chooses the mark text for the refusal:
// passing GuiMark::formMark does not check that the window is a form, which is what FormWnd is
// for. WndMark, wndMark and Wndmark are separate constants, so the choice in each function below
// is deliberate input to the trace and should not be unified casually.
XWindow* Wnd(intptr_t mark, const char* op, const GuiMarkText& how = GuiMark::WndMark) {
    return GuiRefusals::Window(mark, op, how);
}

// The form operations of this group refuse a window that is not a form like the others.
XWindow* FormWnd(intptr_t mark, const char* op) {
    // The window is checked as an XMainWnd but handed back as its base XWindow, because the
    // callers need only what every window has.
    return GuiRefusals::WindowAs<XMainWnd>(mark, op, GuiMark::formMark, "XMainWnd");
}

}  // namespace


void IPY_GAMEGUI::SetWndShow(intptr_t mark, bool show) {
    if (XWindow* w = Wnd(mark, "SetWndShow", GuiMark::formMark)) {
        XWindowPtr keep = w->GetSharedPtr();  // "OnClose" may delete the form
        // The local keep holds a reference until the block ends, that is, until SetVisible has
        // returned. Without it the last reference could go while the window's own member function
        // is still running.
        w->SetVisible(show);
    }
}

// False means either hidden or refused; the mark is tested first, so IsVisible is never called on
// a null window.
bool IPY_GAMEGUI::GetWndShow(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndShow", GuiMark::formMark);
    return w && w->IsVisible();
}

void IPY_GAMEGUI::SetWndEnable(intptr_t mark, bool enable) {
    if (XWindow* w = Wnd(mark, "SetWndEnable")) w->SetEnabled(enable);
}

bool IPY_GAMEGUI::GetWndEnable(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndEnable");
    return w && w->IsEnabled();
}

void IPY_GAMEGUI::SetWndText(intptr_t mark, const char* text) {
    if (XWindow* w = Wnd(mark, "SetWndText")) w->SetWindowTextX(text);
}

const char* IPY_GAMEGUI::GetWndText(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndText");
    return w ? w->GetWindowTextX() : "";
}

void IPY_GAMEGUI::SetWndFont(intptr_t mark, const char* fontName) {
    if (XWindow* w = Wnd(mark, "SetWndFont")) w->SetFontName(fontName ? fontName : "");
}

// There are two ways to get 0: the mark is refused, or the window has no font. The local shared
// pointer keeps the font alive while its height is read.
int IPY_GAMEGUI::GetWndFontSize(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndFontSize", GuiMark::wndMark);
    if (!w) return 0;
    boost::shared_ptr<ITTFont> font = w->GetFont();
    return font ? font->GetHeight() : 0;
}

void IPY_GAMEGUI::SetWndData(intptr_t mark, int data) {
    if (XWindow* w = Wnd(mark, "SetWndData")) w->SetUserData(data);
}

int IPY_GAMEGUI::GetWndData(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndData");
    return w ? int(w->GetUserData()) : 0;
}

const char* IPY_GAMEGUI::GetWndName(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndName", GuiMark::formMark);
    return w ? w->GetWindowName() : "";
}

const char* IPY_GAMEGUI::GetWndResPath(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndResPath", GuiMark::formMark);
    return w ? w->GetResPath().c_str() : "";
}

// Goes from the window to its resource description and on to the type name, and each step may come
// up empty. Every gap ends in an empty string, so a script never receives null from here.
const char* IPY_GAMEGUI::GetClassName(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetClassName", GuiMark::Wndmark);
    IResObject* desc = w ? w->GetResObject() : nullptr;
    // A form made by NewGameForm has no description before CreateGameForm.
    const char* type = desc ? desc->GetTypeName() : nullptr;
    return type ? type : "";
}

int IPY_GAMEGUI::GetWndWidth(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndWidth");
    return w ? w->GetWidth() : 0;
}

int IPY_GAMEGUI::GetWndHeight(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndHeight");
    return w ? w->GetHeight() : 0;
}

int IPY_GAMEGUI::GetWndPosX(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndPosX");
    return w ? w->GetWindowXRect().left : 0;
}

int IPY_GAMEGUI::GetWndPosY(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndPosY");
    return w ? w->GetWindowXRect().top : 0;
}

// Moves the window without touching its size. The coordinates go through the same cut as in
// SetWndRect first, so both functions hold to the same limits.
void IPY_GAMEGUI::SetWndPos(intptr_t mark, int x, int y) {
    XWindow* w = Wnd(mark, "SetWndPos");
    if (!w) return;
    // CutToFormCoords works on an array of long and changes it in place. That is why the values
    // are copied into p and read back from p afterwards, not from x and y.
    long p[2] = {x, y};
    XWindow::CutToFormCoords(p, 2, "pos", w->GetWindowName(), "Function SetWndPos:");
    w->MoveWindowTo(int(p[0]), int(p[1]));
}

// Sets position and size at once. The last two values are the right and bottom edges, not a width
// and a height.
void IPY_GAMEGUI::SetWndRect(intptr_t mark, int left, int top, int right, int bottom) {
    XWindow* w = Wnd(mark, "SetWndRect");
    if (!w) return;
    // The order has to match the XRect constructor below, which takes left, top, right, bottom by
    // position.
    long r[4] = {left, top, right, bottom};
    XWindow::CutToFormCoords(r, 4, "rect", w->GetWindowName(), "Function SetWndRect:");
    w->SetWindowRect(XRect(int(r[0]), int(r[1]), int(r[2]), int(r[3])));
}

// The int is taken as 32 raw bits, so a colour with its top bit set arrives as a negative number:
// -16777216 becomes 0xFF000000.
void IPY_GAMEGUI::SetWndColor(intptr_t mark, int color) {
    if (XWindow* w = Wnd(mark, "SetWndColor")) w->SetForeColor(WPixel(uint32_t(color)));
}

void IPY_GAMEGUI::SetAlpha(intptr_t mark, int alpha) {
    if (XWindow* w = Wnd(mark, "SetAlpha")) w->SetAlpha(alpha);
}

// Scripts choose only the horizontal alignment; each call also sets the vertical one to centred,
// whatever it was before.
void IPY_GAMEGUI::SetWndAlign(intptr_t mark, int align) {
    if (XWindow* w = Wnd(mark, "SetWndAlign")) w->SetAlign(AlignStyle_X(align), ASY_CENTER);
}

// The first mark is the window to align against and the second is the window that gets aligned.
// Failing marks end the call quietly, since neither goes through the refusal helper Wnd.
void IPY_GAMEGUI::AlignWindow(intptr_t referenceMark, intptr_t mark, int align) {
    // Unchecked marks: only live windows are reached; an unknown one counts as none.
    XWindow* window = LookupMarkAs<XWindow>(mark, "XWindow");
    if (!window) return;
    // Only a reference of exactly 0 means the game desktop. A nonzero mark that no longer leads to
    // a window does not fall back to the desktop; it leaves the window where it is.
    XWindow* reference = referenceMark == 0 ? WndSystem::GetInstance()->GetGameDesktop()
                                            : LookupMarkAs<XWindow>(referenceMark, "XWindow");
    if (!reference) return;
    XWinUtil::AlignWindow(reference, window, XWinUtil::enXUAlign(align), 0, 0);
}

// Offers scripts two states only: true gives TO_ALWAYS and false gives TO_NEVER.
void IPY_GAMEGUI::SetWndTransparent(intptr_t mark, bool transparent) {
    if (XWindow* w = Wnd(mark, "SetWndTransparent")) w->SetTransparentOption(transparent ? TO_ALWAYS : TO_NEVER);
}

// The two marks are treated differently: a bad first mark is refused and changes nothing, while a
// bad parent mark still goes through and clears the parent.
void IPY_GAMEGUI::SetWndParent(intptr_t mark, intptr_t parentMark) {
    XWindow* w = Wnd(mark, "SetWndParent");
    if (!w) return;
    // A parent that is not a live window is recorded as none.
    w->SetParent(LookupMarkAs<XWindow>(parentMark, "XWindow"));
}

intptr_t IPY_GAMEGUI::GetWndParent(intptr_t mark) {
    XWindow* w = Wnd(mark, "GetWndParent");
    return w ? MakeMark(w->GetParent()) : 0;
}

bool IPY_GAMEGUI::IsWndActive(intptr_t mark) {
    XWindow* w = Wnd(mark, "IsWndActive");
    return w && w->IsActive();
}

void IPY_GAMEGUI::SetWndActive(intptr_t mark) {
    if (XWindow* w = Wnd(mark, "SetWndActive")) w->SetActive();
}

// Takes forms only. The topmost setting is stored on the form first and the desktop then reorders
// its windows, so the desktop already sees the new setting. The reordering does not depend on the
// flag: passing false clears the setting and still asks for the form to be brought to the top.
void IPY_GAMEGUI::SetWndOnTop(intptr_t mark, bool on) {
    XWindow* w = FormWnd(mark, "SetWndOnTop");
    if (!w) return;
    w->SetTopmost(on);
    if (XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop()) desktop->BringWindowToTop(w->GetSharedPtr(), 0);
}

// Mirrors SetWndOnTop at the other end of the window order, including the reordering when the flag
// is false. Without a desktop only the setting is stored.
void IPY_GAMEGUI::SetWndOnBottom(intptr_t mark, bool on) {
    XWindow* w = FormWnd(mark, "SetWndOnBottom");
    if (!w) return;
    w->SetBottommost(on);
    if (XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop())
        desktop->BringWindowToBottom(w->GetSharedPtr(), 0);
}

void IPY_GAMEGUI::SetCapture(intptr_t mark) {
    if (XWindow* w = Wnd(mark, "SetCapture", GuiMark::wndMark)) w->SetCapture();
}

void IPY_GAMEGUI::ReleaseCapture(intptr_t mark) {
    if (XWindow* w = Wnd(mark, "ReleaseCapture", GuiMark::wndMark)) w->ReleaseCapture();
}

void IPY_GAMEGUI::SetWndMouseMoveCallPy(intptr_t mark, bool on) {
    if (XWindow* w = Wnd(mark, "SetWndMouseMoveCallPy", GuiMark::wndMark)) w->SetMouseMoveCallPy(on);
}

void IPY_GAMEGUI::SetWndMouseDownCallPy(intptr_t mark, bool on) {
    if (XWindow* w = Wnd(mark, "SetWndMouseDownCallPy", GuiMark::wndMark)) w->SetMouseDownCallPy(on);
}

void IPY_GAMEGUI::SetIsOpenShadeEffect(intptr_t mark, bool on) {
    if (XWindow* w = Wnd(mark, "SetIsOpenShadeEffect")) w->SetIsOpenShadeEffect(on);
}

void IPY_GAMEGUI::SetImpactRect(intptr_t mark, const IpyRect& rect, int color) {
    XWindow* w = Wnd(mark, "SetImpactRect", GuiMark::wndMark);
    if (!w) return;
    XRect r(rect.left, rect.top, rect.right, rect.bottom);
    // The rectangle is passed by the address of a local, which is valid only until this function
    // returns.
    w->SetImpactRect(&r, WPixel(uint32_t(color)));
}

// The drawing context is built afresh on each call, so the values of an earlier call don't carry
// over into it. A null path is passed on as an empty one.
void IPY_GAMEGUI::SetWndBkImage(intptr_t mark, const char* path, float scaleX, float scaleY, bool gray,
                                float rotation) {
    XWindow* w = Wnd(mark, "SetWndBkImage");
    if (!w) return;
    XDrawCxt cxt;
    cxt.scaleX = scaleX;
    cxt.scaleY = scaleY;
    cxt.grayMode = gray;
    cxt.rotation = rotation;
    w->SetBitmap(path ? path : "", &cxt);
}

// Takes no scale or rotation, so those fields of the context keep the values XDrawCxt starts with,
// even if SetWndBkImage was given others before.
void IPY_GAMEGUI::SetWndBkImageEx(intptr_t mark, const char* path, bool autoScale, bool gray) {
    XWindow* w = Wnd(mark, "SetWndBkImageEx");
    if (!w) return;
    // Set before SetBitmap so that the picture is put in place with the new scaling choice already
    // in force.
    w->SetBkImgAutoScal(autoScale);
    XDrawCxt cxt;
    cxt.grayMode = gray;
    w->SetBitmap(path ? path : "", &cxt);
}

void IPY_GAMEGUI::SetWndBkImageRotation(intptr_t mark, float rotation, float speed) {
    if (XWindow* w = Wnd(mark, "SetWndBkImageRotation")) w->SetRotationValue(rotation, speed);
}

void IPY_GAMEGUI::SetWndBkImageShake(intptr_t mark, int x, int y, int duration) {
    if (XWindow* w = Wnd(mark, "SetWndBkImageShake")) w->SetBmpShake(XPoint(x, y), duration);
}

void IPY_GAMEGUI::SetWndTextFlash(intptr_t mark, const char* first, const char* second, int a, int b, int c, int d) {
    if (XWindow* w = Wnd(mark, "SetWndTextFlash")) w->SetTextFlash(first ? first : "", second ? second : "", a, b, c, d);
}

// Both positions are taken by non-const reference but only read here; the script's objects keep
// their values.
void IPY_GAMEGUI::SetWndFlyTo(intptr_t mark, IpyPos& start, IpyPos& end, float speed) {
    if (XWindow* w = Wnd(mark, "SetWndFlyTo"))
        w->SetWndFlyTo(XPoint(start.PosX, start.PosY), XPoint(end.PosX, end.PosY), speed);
}

// Changes the speed without start or end points, so a script need not repeat those given to
// SetWndFlyTo.
void IPY_GAMEGUI::SetWndFlySpeed(intptr_t mark, float speed) {
    if (XWindow* w = Wnd(mark, "SetWndFlySpeed")) w->SetWndFlySpeed(speed);
}
