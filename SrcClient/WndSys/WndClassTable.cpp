// The window classes that forms can name by type. A new control adds one line here.
#include "WndClassFactory.h"
#include "XMainWnd.h"
#include "XScrollBar.h"

void RegisterWindowClasses(WndClassFactory& factory) {
    factory.Register("window", [](const std::string& scriptClass) {
        return XWindowPtr(new XMainWnd(scriptClass, PyObjectPtr()));
    });
    factory.Register<XScrollBar>("scrollbar");
}
