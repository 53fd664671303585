/*
 * Builds and runs the start-up dialog: a frame, a read-only text and three buttons, of which
 * either OK or the Yes and No pair is visible. ShowMsgBox stores the text and a caller-defined
 * number, labels the buttons through the owner and centres the box. A button's message reaches
 * OnChildMessage, which hides the box and hands the answer with the stored number back to the
 * owner. The owner is held as a plain pointer and must outlive the box.
 */
#include "MiniMsgBox.h"

#include <boost/make_shared.hpp>

#include "IRenderSystem.h"
#include "XButton.h"
#include "XEdit.h"
#include "resource/PicResource.h"

namespace {

// Used by path when the owner has no loaded picture to give.
const char* const kButtonPic = "StartupRes/Button.png";
const char* const kFramePic = "StartupRes/FrameBg.png";
const int kTextWidth = 380;

}  // namespace

MiniMsgBox::MiniMsgBox(IMiniMsgBoxOwner* owner) : m_owner(owner) {}

MiniMsgBox::~MiniMsgBox() {
    // The child pointers are members, so they are released before the XWindow base is destroyed;
    // removing them first keeps the base from still listing them. They are null if Create failed
    // early.
    for (XWindow* child : {static_cast<XWindow*>(m_text.get()), static_cast<XWindow*>(m_ok.get()),
                           static_cast<XWindow*>(m_yes.get()), static_cast<XWindow*>(m_no.get())})
        if (child) RemoveWindow(child);
}

WButton* MiniMsgBox::GetButton(int i) const {
    return i == 0 ? m_ok.get() : i == 1 ? m_yes.get() : i == 2 ? m_no.get() : nullptr;
}

bool MiniMsgBox::Create(XWindow* parent, int id) {
    if (!XWindow::Create(parent, id)) return false;
    SetWindowRect(XRect(0, 0, 400, 210));
    boost::shared_ptr<PicResource> frame = m_owner->GetBmpMsgBg();
    if (frame && frame->GetBitmap())
        SetBitmap(frame, nullptr);
    else
        SetBitmap(kFramePic, nullptr);
    Set9SplitParam(true, XRect(41, 28, 122, 75));  // left, top, width, height

    m_text = boost::make_shared<XEdit>();
    m_text->Create(this, 0);
    m_text->SetMultiLine(true);
    m_text->SetReadOnly(true);
    m_text->SetMargin(10);
    m_text->SetDrawSelection(false);
    m_text->SetTransparentOption(TO_ALWAYS);
    m_text->SetFont(m_owner->GetFont());
    m_text->SetWindowRect(XRect(10, 10, 390, 160));
    m_text->SetAutoWrap(true);
    m_text->SetWindowTextX("");

    boost::shared_ptr<PicResource> pic = m_owner->GetBmpBtn();
    // Decides both size and picture: without a loaded bitmap the buttons are 94 by 32 and take the
    // picture by path.
    const bool havePic = pic && pic->GetBitmap();
    const int bw = havePic ? pic->GetBitmap()->GetWidth() : 94;
    const int bh = havePic ? pic->GetBitmap()->GetHeight() : 32;
    // For a width of 94 the free space is 286, so OK starts at 153, Yes at 10 + 71 = 81 and No at
    // 10 + 214 = 224. The divisions round down.
    const int lefts[3] = {10 + (kTextWidth - bw) / 2, 10 + (kTextWidth - bw) / 4, 10 + (kTextWidth - bw) * 3 / 4};
    const char* texts[3] = {"OK", "Yes", "No"};
    boost::shared_ptr<WButton>* buttons[3] = {&m_ok, &m_yes, &m_no};
    for (int i = 0; i < 3; ++i) {
        boost::shared_ptr<WButton> b = boost::make_shared<WButton>();
        b->Create(this, i + 1);
        b->SetWindowRect(XRect(lefts[i], 160, lefts[i] + bw, 160 + bh));
        if (havePic)
            b->SetBitmap(pic, nullptr);
        else
            b->SetBitmap(kButtonPic, nullptr);
        b->SetFont(m_owner->GetFont());
        b->SetWindowTextX(texts[i]);
        // Names the base class, so the button's own SetVisible is bypassed; ShowMsgBox later shows
        // the ones it needs.
        b->XWindow::SetVisible(false);
        *buttons[i] = b;
    }
    return true;
}

void MiniMsgBox::ShowMsgBox(const std::string& text, enButton buttons, long long data) {
    // Kept even when the child windows do not exist, since StartupState compares GetCurMsg and
    // GetCurData to see whether a message is already on show.
    m_message = text;
    m_data = data;
    if (m_text) m_text->SetWindowTextX(text);
    if (m_ok && m_yes && m_no) {
        const bool ok = buttons == Button_OK;
        m_ok->SetVisible(ok);
        m_yes->SetVisible(!ok);
        m_no->SetVisible(!ok);
        if (ok) {
            m_ok->SetWindowTextX(m_owner->GetString(5).c_str());
        } else {
            // The numbers index the owner's text table: 5 for OK, 6 and 7 for Yes and No, 10 and
            // 11 for starting and cancelling a download.
            const bool download = buttons == Button_Download;
            m_yes->SetWindowTextX(m_owner->GetString(download ? 10 : 6).c_str());
            m_no->SetWindowTextX(m_owner->GetString(download ? 11 : 7).c_str());
        }
    }
    SetVisible(true);
}

void MiniMsgBox::SetVisible(bool show) {
    XWindow::SetVisible(show);
    // Centred again on each showing, so a changed visible area is picked up then.
    if (show) AdjWindowPos();
}

void MiniMsgBox::AdjWindowPos() {
    IRenderSystem* render = GetRenderSystem();
    if (!render) return;
    const XPoint origin = render->GetScreenVisibleOrigin();
    const XSize size = render->GetScreenVisibleSize();
    XRect r;
    GetWindowRect(&r);
    // A 400-wide box in a visible width of 960 with origin 0 gets left = 280.
    const int left = origin.x + (size.width - r.Width()) / 2;
    const int top = origin.y + (size.height - r.Height()) / 2;
    MoveWindowTo(left, top);
}

// The kind of event is not looked at: a message from one of the three buttons counts as its
// answer, and messages from the text window match none of them.
void MiniMsgBox::OnChildMessage(XWindow* child, XWIN_EVENT, long, long) {
    if (!child) return;
    if (child == m_yes.get())
        OnBtnYes();
    else if (child == m_ok.get())
        OnBtnOK();
    else if (child == m_no.get())
        OnBtnNo();
}

void MiniMsgBox::Answer(char code) {
    // Hidden first, so a handler that shows the box again wins.
    SetVisible(false);
    if (m_owner) m_owner->OnMsgBoxClick(code, m_data);
}
