// Buttons, check boxes, rich-text controls and text edits.
#include "GuiRefusals.h"
#include "IPY_GAMEGUI.h"
#include "XButton.h"
#include "XCheckBox.h"
#include "XDesktop.h"
#include "XEdit.h"
#include "XHtmlControl.h"
#include "XTagParser.h"

namespace {

// Gives the script access to buttons, check boxes, rich-text controls and edits by window mark.
// The small lookup helpers resolve a mark to the wanted class through GuiRefusals, and each entry
// point acts only on a non-null result; getters fall back to false or 0. Check boxes can be
// reached by their own mark or by name under a parent window. Rich text runs through AppendMarkup,
// which parses the text straight into the control, so setting text is a clear followed by an
// append.
XButton* Button(intptr_t mark, const char* op) {
    return GuiRefusals::WindowAs<XButton>(mark, op, GuiMark::WndMark, "XButton");
}

// Uses the nWndMark text where the other helpers here default to WndMark, and names the class
// "checkbox" in the refusal.
XCheckBox* CheckBox(intptr_t mark, const char* op) {
    return GuiRefusals::WindowAs<XCheckBox>(mark, op, GuiMark::nWndMark, "checkbox");
}

// The check box named `name` among the direct children of the window of `mark`.
XCheckBox* ChildCheckBox(intptr_t mark, const char* name, const char* op, const GuiMarkText& how,
                         GuiRefusal notFound, GuiRefusal wrongClass) {
    // The parent is resolved first, and a refused one ends the call before the child search. The
    // caller supplies both later refusals, so SetWndCheck and GetWndCheck report different codes
    // for the same kind of failure.
    XWindow* parent = GuiRefusals::Window(mark, op, how);
    if (!parent) return nullptr;
    XWindow* child = GuiRefusals::Child(parent, name, op, notFound);
    return GuiRefusals::As<XCheckBox>(child, op, "checkbox", name, wrongClass);
}

XHtmlControl* Html(intptr_t mark, const char* op) {
    return GuiRefusals::WindowAs<XHtmlControl>(mark, op, GuiMark::WndMark, "XHtmlControl", "");
}

// SetEditMaxLen and SetEditFocus override the default text with editMark; the other callers keep
// WndMark.
XEdit* Edit(intptr_t mark, const char* op, const GuiMarkText& how = GuiMark::WndMark) {
    return GuiRefusals::WindowAs<XEdit>(mark, op, how, "XEdit", "");
}

// Appends the items of `text` to the control, starting from the control's own font and
// colour: the parser and its open styles end with the call.
void AppendMarkup(XHtmlControl* control, const char* text) {
    XTagParser parser;
    // Font and colour must be set before Parse, since items are added to the control while parsing
    // and take the style current at that moment.
    parser.SetFont(control->GetFontName());
    parser.SetColor(control->GetForeColor());
    // Null text is parsed as an empty string.
    parser.Parse(text ? text : "", control, nullptr);
}

}  // namespace

void IPY_GAMEGUI::EnableBtnLongClick(intptr_t mark, bool enable) {
    if (XButton* b = Button(mark, "EnableBtnLongClick")) b->EnableLongClick(enable);
}

// The control has separate start and stop calls, so the flag selects one of them.
void IPY_GAMEGUI::SetBtnFlash(intptr_t mark, bool flash) {
    XButton* b = Button(mark, "SetBtnFlash");
    if (!b) return;
    if (flash)
        b->StartFlashing();
    else
        b->StopFlashing();
}

void IPY_GAMEGUI::SetWndCheck(intptr_t mark, const char* name, bool on) {
    // The flag is stored as state 1 or 0.
    if (XCheckBox* c = ChildCheckBox(mark, name, "SetWndCheck", GuiMark::formMark, GR_NOT_FOUND, GR_WRONG_CLASS))
        c->SetState(on ? 1 : 0);
}

void IPY_GAMEGUI::SetWndCheckEx(intptr_t mark, bool on) {
    if (XCheckBox* c = CheckBox(mark, "SetWndCheckEx")) c->SetState(on ? 1 : 0);
}

bool IPY_GAMEGUI::GetWndCheck(intptr_t mark, const char* name) {
    XCheckBox* c = ChildCheckBox(mark, name, "GetWndCheck", GuiMark::frmMark, GR_NOT_FOUND_2, GR_WRONG_CLASS_2);
    // A state other than 0 counts as checked, so a state of 2 also gives true. A refused lookup
    // gives false, the same as an unchecked box.
    return c && c->GetState() != 0;
}

bool IPY_GAMEGUI::GetWndCheckEx(intptr_t mark) {
    XCheckBox* c = CheckBox(mark, "GetWndCheckEx");
    return c && c->GetState() != 0;
}

void IPY_GAMEGUI::SetRichEditText(intptr_t mark, const char* text) {
    XHtmlControl* h = Html(mark, "SetRichEditText");
    if (!h) return;
    // Clearing comes first because AppendMarkup adds to what is there; without it the new text
    // would follow the old. Null text therefore leaves the control cleared.
    h->Clear();
    AppendMarkup(h, text);
}

// Shares the whole path of SetRichEditText, so a refused mark is reported under that operation's
// name, not this one.
void IPY_GAMEGUI::XmlLabel_SetHtml(intptr_t mark, const char* text) { SetRichEditText(mark, text); }

// Keeps the existing content. A style left open by an earlier call does not carry over, because a
// new parser starts from the control's own font and colour.
void IPY_GAMEGUI::AddRichEditText(intptr_t mark, const char* text) {
    if (XHtmlControl* h = Html(mark, "AddRichEditText")) AppendMarkup(h, text);
}

void IPY_GAMEGUI::ClearRichEdit(intptr_t mark) {
    if (XHtmlControl* h = Html(mark, "ClearRichEdit")) h->Clear();
}

void IPY_GAMEGUI::RichEditGoTop(intptr_t mark) {
    if (XHtmlControl* h = Html(mark, "RichEditGoTop")) h->ScrollToTop();
}

// 0 stands for a refused mark as well as for a content width of 0.
int IPY_GAMEGUI::GetRichEditTextMaxWidth(intptr_t mark) {
    XHtmlControl* h = Html(mark, "GetRichEditTextMaxWidth");
    return h ? h->GetContentWidth() : 0;
}

void IPY_GAMEGUI::SetRichEditCanClickTrough(intptr_t mark, bool through) {
    if (XHtmlControl* h = Html(mark, "SetRichEditCanClickTrough")) h->SetClickThrough(through);
}

void IPY_GAMEGUI::EnableRichEditClickPenetrateNormalArea(intptr_t mark, bool) {
    // Transparent to the mouse whatever the flag.
    if (XHtmlControl* h = Html(mark, "EnableRichEditClickPenetrateNormalArea")) h->SetTransparentOption(TO_ALWAYS);
}

void IPY_GAMEGUI::SetRichEditAutoScroll(intptr_t mark, bool autoScroll) {
    if (XHtmlControl* h = Html(mark, "SetRichEditAutoScroll")) h->SetAutoScroll(autoScroll);
}

// Sets the control's X margin; XmlLabel_SetVerticalDistancee is the counterpart for Y.
void IPY_GAMEGUI::XmlLabel_SetLevelDistance(intptr_t mark, int margin) {
    if (XHtmlControl* h = Html(mark, "XmlLabel_SetLevelDistance")) h->SetMarginX(margin);
}

void IPY_GAMEGUI::XmlLabel_SetVerticalDistancee(intptr_t mark, int margin) {
    if (XHtmlControl* h = Html(mark, "XmlLabel_SetVerticalDistancee")) h->SetMarginY(margin);
}

void IPY_GAMEGUI::XEdit_SetDigitOnly(intptr_t mark, bool digits) {
    if (XEdit* e = Edit(mark, "XEdit_SetDigitOnly")) e->SetDigitOnly(digits);
}

void IPY_GAMEGUI::XEdit_SetPassword(intptr_t mark, bool masked) {
    if (XEdit* e = Edit(mark, "XEdit_SetPassword")) e->SetPassword(masked);
}

void IPY_GAMEGUI::XEdit_SetMultiLine(intptr_t mark, bool multi) {
    XEdit* e = Edit(mark, "XEdit_SetMultiLine");
    if (!e) return;
    // Wrapping follows the multi-line flag in both directions, so going back to a single line also
    // turns wrapping off.
    e->SetMultiLine(multi);
    e->SetAutoWrap(multi);
}

// Sets the same limit as SetEditMaxLen; the two differ only in the operation name and mark text
// used for a refusal.
void IPY_GAMEGUI::NumEdit_SetLimit(intptr_t mark, int length) {
    if (XEdit* e = Edit(mark, "NumEdit_SetLimit")) e->SetMaxLen(length);
}

void IPY_GAMEGUI::SetEditMaxLen(intptr_t mark, int length) {
    if (XEdit* e = Edit(mark, "SetEditMaxLen", GuiMark::editMark)) e->SetMaxLen(length);
}

void IPY_GAMEGUI::SetEditFocus(intptr_t mark) {
    XEdit* e = Edit(mark, "SetEditFocus", GuiMark::editMark);
    // Focus belongs to the desktop, not to the edit, so nothing happens while no desktop instance
    // exists.
    if (e && XDesktop::GetInstance()) XDesktop::GetInstance()->SetFocusWindow(e);
}
