#pragma once
// The engine object that takes touches, keys and text input from the engine's
// dispatchers and hands each as a system event to one handler. Without a handler every
// event is dropped.
#include "Engine/InputMethodDispatcher.h"
#include "Engine/KeypadDispatcher.h"
#include "Engine/Ref.h"
#include "Engine/TouchDispatcher.h"
#include "ISystemEventeHandler.h"

class InputEventReceiver : public engine::Ref,
                           public engine::ITouchDelegate,
                           public engine::IKeypadDelegate,
                           public engine::IInputMethodDelegate {
public:
    InputEventReceiver() : m_handler(nullptr) {}

    void SetSystemEventHandler(ISystemEventeHandler* handler) { m_handler = handler; }
    ISystemEventeHandler* GetSystemEventHandler() const { return m_handler; }

    // Multi-touch: one event per touch, in the list's order.
    void touchesBegan(const engine::TouchList& touches) override;
    void touchesMoved(const engine::TouchList& touches) override;
    void touchesEnded(const engine::TouchList& touches) override;
    void touchesCancelled(const engine::TouchList& touches) override;

    // Single touch (not registered for); the begin claims the touch.
    bool touchBegan(const engine::Touch& touch);
    void touchMoved(const engine::Touch& touch);
    void touchEnded(const engine::Touch& touch);
    void touchCancelled(const engine::Touch& touch);

    void keyBackClicked() override;
    void keyMenuClicked() override;
    void windowsKeyClicked(int type, int key, int param) override;

    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    // The handler's text; empty without a handler.
    const char* getContentText() override;

private:
    void __Touch(int type, const engine::Touch& touch);
    void __Touches(int type, const engine::TouchList& touches);
    void __Key(int type, int key, int param);
    void __Text(const char* text, size_t length);

    ISystemEventeHandler* m_handler;
};
