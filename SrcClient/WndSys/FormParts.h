#pragma once
// Forms that are classes of their own (flip window, message box, tooltip) build
// themselves from their description and then one child per sub-object.
class IResObject;
class WndSystem;
class XWindow;

// False for a null argument, when the window could not be built from the description,
// or for a missing sub-object; children that make no window are skipped.
bool BuildFormWithParts(WndSystem* system, XWindow* self, XWindow* parent, IResObject* obj);
