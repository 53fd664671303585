#pragma once
// For the simple-control tests: a font of fixed metrics and a canvas that also records
// the texts it is asked to draw.
#include <cstring>
#include <sstream>
#include <string>

#include "ITTFont.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "support/FixedFont.h"

// Every character is 5 pixels wide; lines are 10 pixels high.
inline boost::shared_ptr<ITTFont> MakeFixedFont() { return boost::shared_ptr<ITTFont>(new FixedFont(5)); }

// Text draws as "text '<text>' x,y r,g,b clip=l,t,r,b".
class TextCanvas : public RecordingCanvas {
public:
    bool DrawClipText(ITTFont*, int x, int y, const char* text, WPixel c, const XRect& clip, int) override {
        RecordText(x, y, text, c, clip);
        return true;
    }
    bool DrawClipTextEx(ITTFont*, int x, int y, const char* text, WPixel c, WPixel, const XRect& clip,
                        int) override {
        RecordText(x, y, text, c, clip);
        return true;
    }
    using RecordingCanvas::Draw;
    // Picture parts also show where they are read from: "part <name> x,y wxh from=sx,sy".
    bool Draw(IBitmap* b, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) override {
        std::ostringstream s;
        s << "part " << NameOf(b) << " " << x << "," << y << " " << w << "x" << h << " from=" << sx << "," << sy;
        if (cxt && cxt->alpha != 255) s << " alpha=" << cxt->alpha;
        draws.push_back(s.str());
        return true;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const std::string& d : draws)
            if (d.compare(0, 5, "text ") == 0) out.push_back(d);
        return out;
    }

private:
    void RecordText(int x, int y, const char* text, WPixel c, const XRect& clip) {
        std::ostringstream s;
        s << "text '" << text << "' " << x << "," << y << " " << int(c.red) << "," << int(c.green) << ","
          << int(c.blue) << " clip=" << RectText(clip);
        draws.push_back(s.str());
    }
};
