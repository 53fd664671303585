/*
 * Turns the engine's touch, key and text callbacks into system event objects and passes them to
 * the one registered handler. The public callbacks only pick an event type; the private helpers
 * build the event and drop it when no handler is set. Delivery is synchronous, within the engine's
 * callback.
 */
#include "InputEventReceiver.h"

#include "ITrace.h"
#include "SystemEvent.h"

// The event lives on the stack, so the handler must copy what it wants to keep. Coordinates lose
// their fraction: 10.9 becomes 10.
void InputEventReceiver::__Touch(int type, const engine::Touch& touch) {
    if (!m_handler) return;
    seMouseEvent e;
    e.type = type;
    e.touchId = touch.id;
    e.position = XPoint(int(touch.x), int(touch.y));
    m_handler->OnSystemEvent(&e);
}

void InputEventReceiver::__Touches(int type, const engine::TouchList& touches) {
    if (!m_handler) return;
    for (const engine::Touch& t : touches) {
        // The handler may drop itself from inside its call.
        if (!m_handler) return;
        __Touch(type, t);
    }
}

void InputEventReceiver::__Key(int type, int key, int param) {
    if (!m_handler) return;
    seKeyEvent e;
    e.type = type;
    e.keyCode = key;
    e.param = param;
    m_handler->OnSystemEvent(&e);
}

// Takes an explicit length, so a zero byte inside the text does not cut it short.
void InputEventReceiver::__Text(const char* text, size_t length) {
    if (!m_handler) return;
    seTextInputEvent e;
    e.type = SE_TEXT_INPUT;
    e.text.assign(text, length);
    m_handler->OnSystemEvent(&e);
}

void InputEventReceiver::touchesBegan(const engine::TouchList& touches) { __Touches(SE_TOUCH_DOWN, touches); }
void InputEventReceiver::touchesMoved(const engine::TouchList& touches) { __Touches(SE_TOUCH_MOVE, touches); }
void InputEventReceiver::touchesEnded(const engine::TouchList& touches) { __Touches(SE_TOUCH_UP, touches); }
void InputEventReceiver::touchesCancelled(const engine::TouchList& touches) {
    __Touches(SE_TOUCH_CANCEL, touches);
}

bool InputEventReceiver::touchBegan(const engine::Touch& touch) {
    __Touch(SE_TOUCH_DOWN, touch);
    return true;
}
void InputEventReceiver::touchMoved(const engine::Touch& touch) { __Touch(SE_TOUCH_MOVE, touch); }
void InputEventReceiver::touchEnded(const engine::Touch& touch) { __Touch(SE_TOUCH_UP, touch); }
void InputEventReceiver::touchCancelled(const engine::Touch& touch) { __Touch(SE_TOUCH_CANCEL, touch); }

void InputEventReceiver::keyBackClicked() { __Key(SE_KEY_BACK, 0, 0); }
void InputEventReceiver::keyMenuClicked() { __Key(SE_KEY_MENU, 0, 0); }
// The type goes through as given, unlike the back and menu keys, which set their own.
void InputEventReceiver::windowsKeyClicked(int type, int key, int param) { __Key(type, key, param); }

// A null text is accepted only with length 0 and then arrives as an empty text event; a negative
// length would turn into a huge size_t.
void InputEventReceiver::insertText(const char* text, int length) {
    if (!m_handler) return;
    if (length < 0 || (!text && length > 0)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("insertText: bad text (length %d)", length);
        return;
    }
    __Text(text ? text : "", size_t(length));
}

// A deletion travels as a text event holding the single backspace byte, so the handler gets it in
// order with the typed text.
void InputEventReceiver::deleteBackward() { __Text("\x08", 1); }

const char* InputEventReceiver::getContentText() {
    const char* text = m_handler ? m_handler->getContentText() : nullptr;
    return text ? text : "";
}
