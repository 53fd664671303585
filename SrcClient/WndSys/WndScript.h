#pragma once
// What windows need of the script host: the host itself (through the provider) and the
// argument tuples that window events carry. Marks are full-width integers.
#include <string>

#include "IScript.h"

class XWindow;

namespace WndScript {

// The provider's script host; null before start or without one.
IScript* Host();
// "(is)" as the scripts read it: the window's mark and its name.
PyObjectPtr MarkNameArgs(const XWindow* window, const char* name);
// The script object of the first form window above (or at) the window; empty for none.
PyObjectPtr FormObject(XWindow* window);

}  // namespace WndScript
