#pragma once
// The start-up screen's one dialog: a framed text with an OK button or a pair of answer
// buttons. Its pictures, font and button texts come from its owner, which gets the answers.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "XWindow.h"

class XEdit;
class WButton;
class PicResource;

class IMiniMsgBoxOwner {
public:
    virtual ~IMiniMsgBoxOwner() {}
    virtual std::string GetString(int n) = 0;
    virtual boost::shared_ptr<ITTFont> GetFont() = 0;
    virtual boost::shared_ptr<PicResource> GetBmpMsgBg() = 0;
    virtual boost::shared_ptr<PicResource> GetBmpBtn() = 0;
    // answer: 0 OK, 1 Yes, 2 No.
    virtual void OnMsgBoxClick(char answer, long long data) = 0;
};

class MiniMsgBox : public XWindow {
public:
    enum enButton { Button_OK = 0, Button_YesNo = 1, Button_Download = 2 };

    explicit MiniMsgBox(IMiniMsgBoxOwner* owner);
    ~MiniMsgBox() override;

    using XWindow::Create;
    bool Create(XWindow* parent, int id) override;
    void SetVisible(bool show) override;
    void OnChildMessage(XWindow* child, XWIN_EVENT ev, long a, long b) override;

    void ShowMsgBox(const std::string& text, enButton buttons, long long data);
    void AdjWindowPos();
    void OnBtnOK() { Answer(0); }
    void OnBtnYes() { Answer(1); }
    void OnBtnNo() { Answer(2); }
    const std::string& GetCurMsg() const { return m_message; }
    long long GetCurData() const { return m_data; }

    XEdit* GetTextArea() const { return m_text.get(); }
    WButton* GetButton(int i) const;  // 0 OK, 1 Yes, 2 No

private:
    void Answer(char code);

    boost::shared_ptr<XEdit> m_text;
    boost::shared_ptr<WButton> m_ok, m_yes, m_no;
    IMiniMsgBoxOwner* m_owner;
    long long m_data = 0;
    std::string m_message;
};
