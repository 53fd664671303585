// Any bytes as a form file: loaded into windows under the desktop (every factory type
// the text names), tapped once, drawn, and taken down again without a fault or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SrcClient/WndSys/WndTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WndSysFixture sys;
    const std::string text(reinterpret_cast<const char*>(data), size);
    sys.Load("Data\\Forms\\Fuzz.scp", text);
    Down(sys.desktop, 20, 20);
    Up(sys.desktop, 20, 20);
    RecordingCanvas canvas;
    XRect clip(0, 0, 800, 600);
    for (const XWindowPtr& form : sys.desktop->GetChildWindowList()) form->OnDraw(&canvas, clip);
    while (!sys.desktop->GetChildWindowList().empty())
        sys.desktop->RemoveWindow(sys.desktop->GetChildWindowList().front().get());
    sys.provider.scripts.files.clear();
    sys.trace.Clear();
    return 0;
}
