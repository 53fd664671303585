#pragma once
// Receiver of the input events that the render system's input receiver builds; the
// client shell implements it.
struct seSystemEvent;

class ISystemEventeHandler {
public:
    virtual void OnSystemEvent(seSystemEvent*) {}
    virtual void OnSystemEvent(seSystemEvent*, int, int) {}
    // Text of the focused text-input window; empty by default.
    virtual const char* getContentText() { return ""; }
};
