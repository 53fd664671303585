// Any bytes as rich-text mark-up, parsed and laid out in a control with a scroll bar,
// then drawn, pressed, released and trimmed. Run with a memory bound: layout memory and
// the lines of br tags must stay in proportion to the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <boost/shared_ptr.hpp>

#include "RichTextFuzzSetup.h"
#include "XHtmlControl.h"
#include "XScrollBar.h"
#include "XTagParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RichTextFuzzSetup setup;
    if (size < 2) return 0;
    const bool wrap = data[0] & 1;
    const int width = 16 + data[0] * 2;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    boost::shared_ptr<XScrollBar> bar(new XScrollBar());
    bar->SetStyle(XScrollBar::STYLE_VERT);
    bar->GetContext().trackTile = XSize(8, 8);
    boost::shared_ptr<XHtmlControl> html(new XHtmlControl());
    html->SetFont(setup.font);
    html->SetAutoWrap(wrap);
    html->SetAutoScroll(true);
    html->SetMargin(2);
    html->SetWindowRect(XRect(0, 0, width, 120));
    html->SetVScrollBar(bar.get());

    XTagParser parser;
    parser.Parse(text, html.get(), nullptr);
    if (html->GetLineCount() > int(XTagParser::kMaxBreakLines) + int(text.size()) + 1) std::abort();

    RecordingCanvas canvas;
    XRect clip(0, 0, width, 120);
    html->OnDraw(&canvas, clip);
    const XPoint at(data[1] % width, data[1] % 120);
    html->OnMouseDown(1, 0, at);
    html->OnMouseUp(1, 0, at);
    html->OnMouseExit();
    html->DeleteLines(data[1] % 8);
    html->OnDraw(&canvas, clip);
    html->Clear();
    setup.sys.trace.Clear();
    return 0;
}
