#pragma once
// The opening and closing effect of a form: fade, slide in from an edge while growing,
// or grow in place, and the reverse on closing. While it runs the form is painted into
// a pooled off-screen canvas whose picture is drawn moved, scaled and rotated.
#include <string>

#include "XGeometry.h"

class ICanvas;
class XMainWnd;

enum enEffectCmd { EC_NONE = 0, EC_OPEN = 1, EC_CLOSE = 2 };

class IWndEffectListener {
public:
    virtual void OnEffectStoped(enEffectCmd cmd) = 0;

protected:
    ~IWndEffectListener() {}
};

struct tagWndEffectParam {
    XPoint position;
    float moveSpeed = 30.0f;
    float scale = 0;
    float rotation = 0;
    float alpha = 255.0f;
    float scaleSpeed = 0.05f;
    float rotationSpeed = 0;
    float alphaSpeed = 0;
};

// Set while a window tree is painted into an off-screen canvas.
extern bool g_isScreenShot;

class CWndEffect {
public:
    explicit CWndEffect(XMainWnd* owner);
    // Gives a borrowed canvas slot back; tells nobody.
    ~CWndEffect();
    CWndEffect(const CWndEffect&) = delete;
    CWndEffect& operator=(const CWndEffect&) = delete;

    virtual void StartEffect(IWndEffectListener* listener, int type, enEffectCmd cmd);
    virtual void StopEffect(bool raise);
    // One frame: 1 when the effect drew the window, 0 when the window paints itself.
    virtual int OnEffect(ICanvas* target);
    virtual void SetAlphaSpeed(float v) { m_param.alphaSpeed = v; }
    virtual void SetScalSpeed(float v) { m_param.scaleSpeed = v; }
    virtual void SetRotationSpeed(float v) { m_param.rotationSpeed = v; }
    virtual void SetMoveSpeed(float v) { m_param.moveSpeed = v; }

    enEffectCmd GetCommand() const { return m_cmd; }
    int GetType() const { return m_type; }
    long GetCanvasSlot() const { return m_slot; }
    const tagWndEffectParam& GetParam() const { return m_param; }

private:
    void GiveSlotBack();

    XMainWnd* m_owner;
    enEffectCmd m_cmd;
    int m_type;
    IWndEffectListener* m_listener;
    tagWndEffectParam m_param;
    long m_slot;
};

// Alternates a label's text and colour a number of times, half a period apart.
class XWindow;
struct tagWndTextFlash {
    XWindow* owner = nullptr;
    std::string savedText;
    std::string flashText;
    std::string endText;
    uint32_t savedColor = 0;
    uint32_t flashColor = 0;
    uint32_t endColor = 0xFFFFFFFFu;
    int32_t count = -1;
    int32_t period = 1000;
    int32_t lastStep = 0;

    void FlashText(int now);
};
