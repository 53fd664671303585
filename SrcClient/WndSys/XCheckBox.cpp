/*
 * Paints and toggles a check box, and keeps the radios of a group to one selection. Both controls
 * draw one frame of a four-frame strip, picked from the enabled flag and the state, and then the
 * caption. A tap on a radio goes to its group, which clears the other radios and sets the tapped
 * one. Radio and group hold plain pointers to each other, so leaving or ending on one side has to
 * unlink the other.
 */
#include "XCheckBox.h"

#include <algorithm>

#include "ICanvas.h"
#include "IWndSystemServiceProvider.h"
#include "WndSystem.h"
#include "script/IResScript.h"

namespace {

// The colour changes only when the object gives all three numbers; otherwise the window keeps the
// one it has.
void ReadForeColor(XWindow* w, IResObject* obj) {
    long v[3] = {0, 0, 0};
    if (obj->GetArrayLong("forecolor", v, 3) == 3) w->SetForeColor(int(v[0]), int(v[1]), int(v[2]));
}

// Draws one column of a four-frame strip at the window's left, centred vertically, and
// answers the frame's width (0 without a ready picture).
int DrawStateFrame(ICanvas* canvas, const XRect& clip, const XRect& win, PicResource* pic, int column) {
    // The source offset follows the clip: with a strip 64 pixels wide, column 3 and a clip that
    // cuts 5 pixels off the left, copying starts at 5 + 48 = 53. The width is answered even when
    // the clip hides the frame, so the caption stays in place.
    if (!pic) return 0;
    const int frameW = pic->GetWidth() / 4;
    const int frameH = pic->GetHeight();
    if (frameW <= 0) return 0;
    const int y = win.top + (win.Height() - frameH) / 2;
    XRect part(win.left, y, win.left + frameW, y + frameH);
    if (part.IntersectRect(clip))
        pic->Draw(canvas, part.left, part.top, part.Width(), part.Height(),
                  part.left - win.left + column * frameW, part.top - y, nullptr);
    return frameW;
}

// Frames run off, on, disabled off, disabled on: a disabled box that is checked gives 2 + 1 = 3.
int Column(bool enabled, bool on) { return (enabled ? 0 : 2) + (on ? 1 : 0); }

}  // namespace

XCheckBox::~XCheckBox() {}

bool XCheckBox::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    ReadForeColor(this, obj);
    SetMovable(false);
    return true;
}

// The state flips before the base call, so whatever that call notifies already reads the new
// value. A release outside the window leaves the state alone.
int XCheckBox::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_rect.PtInRect(pt)) {
        m_state = m_state == 0 ? 1 : 0;
        PlayOwnSound();
    }
    return XWindow::OnMouseUp(button, flags, pt);
}

void XCheckBox::OnDraw(ICanvas* canvas, XRect& clip) {
    const int frameW = DrawStateFrame(canvas, clip, m_rect, m_picture.get(), Column(IsEnabled(), m_state != 0));
    if (m_text.empty()) return;
    boost::shared_ptr<ITTFont> font = GetFont();
    if (!font) return;
    const int textW = int(font->GetLength(m_text.c_str()));
    const int y = m_rect.top + (GetHeight() - int(font->GetHeight())) / 2;
    // Alignments other than centre and right place the caption as left does.
    int x = m_rect.left + frameW + 3;
    // In a window 100 pixels wide with a 16 pixel frame and a 40 pixel text, centring starts the
    // text at 16 + (100 - 16 - 40) / 2 = 38 and right alignment at 100 - 40 - 2 = 58.
    if (m_alignX == ASX_CENTER)
        x = m_rect.left + frameW + (GetWidth() - frameW - textW) / 2;
    else if (m_alignX == ASX_RIGHT)
        x = m_rect.left + GetWidth() - textW - 2;
    canvas->DrawClipText(font.get(), x, y, m_text.c_str(), GetForeColor(), clip, m_alpha);
}

// Called from a destructor, this reaches XRadio::Release itself and not an override in a derived
// class.
XRadio::~XRadio() { Release(); }

bool XRadio::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    m_statePic.path = obj->GetPropertyString("stateimg", "");
    m_statePic.NeedRequest(true, false);
    ReadForeColor(this, obj);
    return true;
}

void XRadio::LoadAllImage() {
    XWindow::LoadAllImage();
    if (!m_resObject) return;
    m_statePic.pic.reset();
    m_statePic.path = m_resObject->GetPropertyString("stateimg", "");
    m_statePic.NeedRequest(true, false);
}

// The pointer is cleared first because RemoveRadio may delete the group.
void XRadio::Release() {
    XRadioGroup* group = m_group;
    m_group = nullptr;
    if (group) group->RemoveRadio(this);
}

int XRadio::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_group && m_rect.PtInRect(pt)) m_group->SelectRadio(this);
    return XWindow::OnMouseUp(button, flags, pt);
}

void XRadio::OnDraw(ICanvas* canvas, XRect& clip) {
    int frameW = 0;
    // The first paint asks for the picture; a frame is drawn once nothing is left to ask.
    if (!m_statePic.NeedRequest(true, false))
        frameW = DrawStateFrame(canvas, clip, m_rect, m_statePic.pic.get(), Column(IsEnabled(), m_state == 1));
    if (m_text.empty()) return;
    boost::shared_ptr<ITTFont> font = GetFont();
    if (!font) return;
    const int y = m_rect.top + (GetHeight() - int(font->GetHeight())) / 2;
    canvas->DrawClipText(font.get(), m_rect.left + frameW + 2, y, m_text.c_str(), GetForeColor(), clip, m_alpha);
}

// A radio that has since been given another group keeps that one.
XRadioGroup::~XRadioGroup() {
    std::vector<XRadio*> radios;
    radios.swap(m_radios);
    for (XRadio* r : radios)
        if (r->GetGroup() == this) r->SetGroup(nullptr);
}

long XRadioGroup::AddRadio(XRadio* radio) {
    if (!radio) return -1;
    radio->SetGroup(this);
    m_radios.push_back(radio);
    return long(m_radios.size());
}

// Takes out one listing. An unlisted radio returns early and cannot end the group. Taking out the
// last one deletes the group, so it must come from new and callers must not touch it afterwards.
void XRadioGroup::RemoveRadio(XRadio* radio) {
    auto it = std::find(m_radios.begin(), m_radios.end(), radio);
    if (it == m_radios.end()) return;
    m_radios.erase(it);
    // A radio still listed again keeps the group; one that has left forgets it.
    if (radio && radio->GetGroup() == this && std::find(m_radios.begin(), m_radios.end(), radio) == m_radios.end())
        radio->SetGroup(nullptr);
    if (m_radios.empty()) Release();
}

void XRadioGroup::Release() { delete this; }

void XRadioGroup::SelectRadio(XRadio* radio) {
    for (XRadio* r : m_radios)
        if (r->GetState() == 1 && r != radio) r->SetState(0);
    if (radio) radio->SetState(1);
}

// An index out of range, such as -1, just clears the selection.
void XRadioGroup::SelectRadioByIndex(long index) {
    for (size_t i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->GetState() == 1 && long(i) != index) m_radios[i]->SetState(0);
    if (XRadio* r = GetRadioByIndex(index)) r->SetState(1);
}

XRadio* XRadioGroup::GetSelectedRadio() {
    for (XRadio* r : m_radios)
        if (r->GetState() == 1) return r;
    return nullptr;
}

long XRadioGroup::GetSelectedIndex() {
    for (size_t i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->GetState() == 1) return long(i);
    return -1;
}

XRadio* XRadioGroup::GetRadioByIndex(long index) {
    if (index < 0 || index >= long(m_radios.size())) return nullptr;
    return m_radios[size_t(index)];
}

long XRadioGroup::GetIndexOfRadio(XRadio* radio) {
    auto it = std::find(m_radios.begin(), m_radios.end(), radio);
    return it == m_radios.end() ? -1 : long(it - m_radios.begin());
}
