/*
 * Offers static helpers for window layout and small drawing jobs, so no object is ever needed to
 * call them. Callers pass the windows, canvas and clip on each call; the progress bar takes its
 * many settings bundled in a struct. Bitmaps come as shared pointers by value, which keeps them
 * alive for the length of a draw.
 */
#pragma once
// Stateless helpers shared by windows and the script bridge: placing one window against
// another, a quarter turn of a window's rectangle, clipped bitmap and box drawing,
// centring, a line-filled progress bar, and window text from a number.
#include <string>

#include <boost/shared_ptr.hpp>

#include "StringUtil.h"
#include "XGeometry.h"
#include "XWindow.h"

// The header uses these types only through pointers and shared pointers, so a declaration is
// enough; code that calls into them includes their own headers.
class IBitmap;
class ICanvas;
class ITTFont;

class XWinUtil {
public:
    // The values are spelled out, and a number outside 0 to 9 makes AlignWindow return without
    // moving anything.
    enum enXUAlign {
        XUA_LEFT_LEFT = 0,
        XUA_LEFT_RIGHT = 1,
        XUA_RIGHT_LEFT = 2,
        XUA_RIGHT_RIGHT = 3,
        XUA_TOP_TOP = 4,
        XUA_TOP_BOTTOM = 5,
        XUA_BOTTOM_TOP = 6,
        XUA_BOTTOM_BOTTOM = 7,
        XUA_CENTER_H = 8,
        XUA_CENTER_V = 9,
    };

    // The defaults describe a bar with no size and no text, so a caller sets at least width,
    // height and colour. Width and height include the one-pixel border.
    struct SDrawPB {
        int32_t width = 0;
        int32_t height = 0;
        int32_t percent = 0;
        WPixel barColor;
        WPixel textColor;
        std::string text;
        // Borrowed for the call, not owned. Null suppresses the text even when text is set.
        ITTFont* font = nullptr;
        bool edged = false;
    };

    template <class T>
    static void SetWindowTextX(XWindow* window, const char* format, const T& value) {
        // The formatted result goes through the window's own setter, which in XWindow treats a
        // leading '@' as a message key and ignores text equal to the present one.
        if (window) window->SetWindowTextX(StringUtil::FormatString(format, value).c_str());
    }

    static void AlignWindow(XWindow* reference, XWindow* window, enXUAlign align, long offset, float fraction);
    static void AlignWindow(long referenceID, long windowID, enXUAlign align, long offset, float fraction);
    static void TurnRAnglePos(XWindow* window, XPoint& pivot, int dx, int dy);
    static void DrawBitmap(ICanvas* canvas, long x, long y, const XRect& clip, boost::shared_ptr<IBitmap> bitmap);
    static void DrawBitmap(ICanvas* canvas, long x, long y, const XRect& clip, boost::shared_ptr<IBitmap> source,
                           const XRect& part);
    static void DrawBitmap(ICanvas* canvas, long x, long y, const XRect& clip, boost::shared_ptr<IBitmap> front,
                           boost::shared_ptr<IBitmap> back, bool centre);
    static void DrawBox(ICanvas* canvas, long x, long y, long w, long h, const XRect& clip, WPixel colour, long alpha);
    static XPoint CenterImage(const XRect& area, boost::shared_ptr<IBitmap> bitmap);
    static void CenterRect(XRect& rect, const XRect& outer);
    static void Draw3SplitBitmap(ICanvas*, IBitmap*, const XRect&, long) {}
    static void DrawProgressBar(ICanvas* canvas, long x, long y, const XRect& clip, const SDrawPB& bar);
};
