/*
 * Turns drawing and viewport callbacks into plain data that a test can compare. A LoggedItem
 * writes its pass and name through DrawString, FakeCloud writes "cloud" the same way, and
 * RecordingCanvas appends both to entries, so Texts() gives the drawing order across items, cloud
 * and passes. Callbacks go to a vector that the test owns. UseTestSettings puts one shared
 * settings object behind the map draw settings source, and ViewHolder ties a view to a scope.
 */
#pragma once
// Shared by the map view tests: a canvas that records what is drawn on it, items that
// draw their name in each pass and log viewport callbacks, and a cloud window.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ICanvas.h"
#include "MapView/ICloudWnd.h"
#include "MapView/MapDrawSettings.h"
#include "MapView/MapView.h"
#include "SrcClient/BasicSys/Map/MapTestItems.h"

namespace mapviewtest {

// Shapes and bitmaps are logged under a fixed word such as "box", text calls under the text
// itself. Only a position is kept with it; bitmaps, sizes, colours and clip rectangles are
// dropped.
class RecordingCanvas : public ICanvas {
public:
    bool Create(int, int) override { return true; }
    void Release() override {}
    // Frame starts and ends are not logged and do not clear entries, so several frames add up in
    // one list unless the test empties it.
    bool BeginDraw(WPixel) override { return true; }
    bool BeginDrawNoClear() override { return true; }
    bool EndDraw() override { return true; }
    int GetWidth() override { return 800; }
    int GetHeight() override { return 480; }
    bool Draw(int x, int y, IBitmap*) override { return Log("bitmap", x, y); }
    bool Draw(int x, int y, int, int, IBitmap*, int, int) override { return Log("bitmap part", x, y); }
    bool DrawFullScreen(IBitmap*, bool, float) override { return Log("full screen", 0, 0); }
    void Draw(int x, int y, const XRect&, IScale9Bitmap*, XDrawCxt*) override { Log("scale9", x, y); }
    bool Draw(IBitmap*, int x, int y, XDrawCxt*) override { return Log("bitmap cxt", x, y); }
    bool Draw(IBitmap*, int x, int y, int, int, int, int, XDrawCxt*) override { return Log("bitmap part cxt", x, y); }
    // Log takes the text as a std::string, so t must not be null.
    bool DrawClipText(ITTFont*, int x, int y, const char* t, WPixel, const XRect&, int) override {
        return Log(t, x, y);
    }
    bool DrawClipTextEx(ITTFont*, int x, int y, const char* t, WPixel, WPixel, const XRect&, int) override {
        return Log(t, x, y);
    }
    bool DrawBox(const XRect& r, WPixel, unsigned long, int) override { return Log("box", r.left, r.top); }
    bool DrawLine(const XPoint& a, const XPoint&, WPixel, unsigned long, int) override { return Log("line", a.x, a.y); }
    bool DrawString(ITTFont*, int x, int y, const char* t, WPixel, int) override { return Log(t, x, y); }
    bool DrawStringEx(ITTFont*, int x, int y, const char* t, WPixel, WPixel, int) override { return Log(t, x, y); }
    boost::shared_ptr<IBitmap> GetBitmap() override { return {}; }
    bool DrawRectangle(const XRect& r, WPixel) override { return Log("rectangle", r.left, r.top); }
    bool BeginDrawLighting(float, float, float, float, float) override { return true; }
    bool SaveToFile(const std::string&) override { return false; }

    // Texts only, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.text);
        return out;
    }
    struct Entry {
        std::string text;
        int x, y;
    };
    std::vector<Entry> entries;

private:
    bool Log(const std::string& text, int x, int y) {
        entries.push_back({text, x, y});
        return true;
    }
};

// Draws "<pass> <name>" at the screen point it is given; logs viewport callbacks.
class LoggedItem : public TestItem {
public:
    // callbackLog is not owned and must outlive the item's callbacks; null turns callback logging
    // off.
    LoggedItem(const std::string& itemName, std::vector<std::string>* callbackLog)
        : name(itemName), log(callbackLog) {
        box = XRect(-10, -10, 10, 10);  // around the world point
    }
    void OnDraw(ICanvas* c, const XPoint& p, unsigned long flags) override { Draw(c, "body", p, flags); }
    void OnDrawGrdAttachObj(ICanvas* c, const XPoint& p, unsigned long flags) override {
        Draw(c, "ground", p, flags);
    }
    void OnDrawTopmostObject(ICanvas* c, const XPoint& p, unsigned long flags) override {
        Draw(c, "topmost", p, flags);
    }
    bool OnEnterViewport(bool enter) override {
        if (log) log->push_back((enter ? "enter " : "leave ") + name);
        return true;
    }
    boost::shared_ptr<IResource> RequestRes() override {
        // Counts the request and hands back an empty pointer, so the caller gets no resource.
        ++requests;
        return {};
    }
    void SetSortPoints(XPoint a, XPoint b) {
        m_sortPoint1 = a;
        m_sortPoint2 = b;
    }
    // Replaces the whole flag word instead of adding bits; anything above the low 32 bits is cut
    // off.
    void SetObjectFlag(unsigned long bits) { m_objectFlag = uint32_t(bits); }

    std::string name;
    std::vector<std::string>* log;
    int requests = 0;
    unsigned long lastFlags = 0;

private:
    void Draw(ICanvas* c, const char* pass, const XPoint& p, unsigned long flags) {
        // Stored before the canvas check, so a draw with a null canvas still updates it. Each pass
        // overwrites the value of the one before.
        lastFlags = flags;
        if (c) c->DrawString(nullptr, p.x, p.y, (std::string(pass) + " " + name).c_str(), WPixel(255, 255, 255), 255);
    }
};

class FakeCloud final : public ICloudWnd {
public:
    void MoveWindowTo(long x, long y) override { moves.push_back(XPoint(int(x), int(y))); }
    void SetVisible(bool on) override { visible = on; }
    // Needs a canvas: unlike LoggedItem::Draw, there is no null check here.
    void RenderMultilayerScrollWnd(ICanvas* c, long x, long y) override {
        c->DrawString(nullptr, int(x), int(y), "cloud", WPixel(255, 255, 255), 255);
    }
    std::vector<XPoint> moves;
    bool visible = false;
};

// Draw settings a test controls.
inline MapDrawSettings& TestSettings() {
    // One object for the whole test program, so values set by one test stay until the next
    // assignment.
    static MapDrawSettings s;
    return s;
}
inline void UseTestSettings(const MapDrawSettings& s) {
    TestSettings() = s;
    // The source reads TestSettings() on each call, so a test may also change that object later
    // without installing the source again.
    SetMapDrawSettingsSource([] { return TestSettings(); });
}

// A map view released at the end of the scope.
struct ViewHolder {
    MapView* view = new MapView();
    // Runs on every way out of the scope, also when a failed ASSERT returns early from the test.
    ~ViewHolder() { view->Release(); }
    MapView* operator->() { return view; }
};

}  // namespace mapviewtest
