#pragma once
// Input events as the render system's input receiver hands them to the event handler.
// Each lives on the receiver's stack for one call; the handler must not keep it.
#include <string>

#include "XGeometry.h"

enum enSystemEventType {
    SE_TOUCH_DOWN = 16,
    SE_TOUCH_MOVE = 17,
    SE_TOUCH_UP = 18,
    SE_TOUCH_CANCEL = 19,
    SE_KEY_BACK = 32,
    SE_KEY_MENU = 33,
    SE_TEXT_INPUT = 48,  // a delete-backward is the one character 0x08
};

struct seSystemEvent {
    int type;
};

// Position in GL-view pixels, origin top-left, y down, truncated toward zero.
struct seMouseEvent : seSystemEvent {
    int touchId;
    XPoint position;
};

struct seKeyEvent : seSystemEvent {
    int keyCode;
    int param;
};

struct seTextInputEvent : seSystemEvent {
    std::string text;  // UTF-8 bytes as the engine delivers them
};
