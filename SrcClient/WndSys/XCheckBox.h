#pragma once
// A check box that toggles on a tap and shows one of four frames of its picture strip
// beside its caption, and radios that a radio group keeps to one selected.
#include <vector>

#include "XWindow.h"
#include "resource/PicResource.h"

class XCheckBox : public XWindow {
public:
    XCheckBox() = default;
    ~XCheckBox() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    int GetWindowType() override { return 7; }
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnMouseEnter() override { XWindow::OnMouseEnter(); }
    void OnMouseExit() override { XWindow::OnMouseExit(); }
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }

    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }

private:
    int32_t m_state = 0;
};

class XRadioGroup;

class XRadio : public XWindow {
public:
    XRadio() = default;
    ~XRadio() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool IsTransparent(XPoint&) override { return false; }
    int GetWindowType() override { return 12; }
    void LoadAllImage() override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnMouseEnter() override {}
    void OnMouseExit() override {}
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }
    // Leaves the group, which ends when this was its last radio.
    virtual void Release();

    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }
    void SetGroup(XRadioGroup* group) { m_group = group; }
    XRadioGroup* GetGroup() const { return m_group; }
    PicResourceEx& GetStatePicture() { return m_statePic; }

private:
    PicResourceEx m_statePic;
    XRadioGroup* m_group = nullptr;
    int32_t m_state = 0;
};

// Not a window: a list of radios (not owned) with at most one selected. Radios and the
// group forget each other when either goes away.
class XRadioGroup {
public:
    XRadioGroup() = default;
    virtual ~XRadioGroup();

    // The new count; -1 for null.
    long AddRadio(XRadio* radio);
    // Ends the group when its last radio leaves.
    void RemoveRadio(XRadio* radio);
    void Release();
    void SelectRadio(XRadio* radio);
    void SelectRadioByIndex(long index);
    XRadio* GetSelectedRadio();
    long GetSelectedIndex();
    XRadio* GetRadioByIndex(long index);
    long GetIndexOfRadio(XRadio* radio);
    long GetSize() const { return long(m_radios.size()); }

private:
    std::vector<XRadio*> m_radios;
};
