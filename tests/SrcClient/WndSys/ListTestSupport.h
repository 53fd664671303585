#pragma once
// For the list, tree, slot and bar tests: a font of fixed metrics, a canvas that also
// records texts, lines and the scale of each picture draw, creature models that record
// their calls, and a provider that makes them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ICreaturePreview.h"
#include "IDisplayMgr.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "support/FixedFont.h"

// Every character 6 pixels wide, lines 10 high.
inline boost::shared_ptr<ITTFont> TestFont() { return boost::shared_ptr<ITTFont>(new FixedFont); }

// Adds texts ("text <string> x,y clip=..."), lines, and the x scale of picture draws.
class ListCanvas : public RecordingCanvas {
public:
    std::vector<float> scales;
    boost::shared_ptr<IBitmap> image;

    bool DrawClipText(ITTFont*, int x, int y, const char* text, WPixel, const XRect& clip, int) override {
        Record("text", text, x, y, 0, 0, clip);
        return true;
    }
    bool DrawClipTextEx(ITTFont*, int x, int y, const char* text, WPixel, WPixel, const XRect& clip, int) override {
        Record("text", text, x, y, 0, 0, clip);
        return true;
    }
    bool DrawLine(const XPoint& a, const XPoint& b, WPixel, unsigned long, int) override {
        Record("line", "", a.x, a.y, b.x - a.x, b.y - a.y, XRect());
        return true;
    }
    bool Draw(IBitmap* b, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) override {
        if (cxt) scales.push_back(cxt->scaleX);
        Record("pic", NameOf(b), x, y, w, h, XRect(sx, sy, sx, sy));
        return true;
    }
    boost::shared_ptr<IBitmap> GetBitmap() override { return image; }
    // The draws whose line starts with `what`.
    std::vector<std::string> Only(const std::string& what) const {
        std::vector<std::string> out;
        for (const std::string& d : draws)
            if (d.compare(0, what.size() + 1, what + " ") == 0) out.push_back(d);
        return out;
    }
};

// A creature model that writes each call into a shared log.
class LoggingPreview : public ICreaturePreview {
public:
    explicit LoggingPreview(std::vector<std::string>* log) : m_log(log) {}
    bool ChangeModule(enCreaturePart p, const std::string& r) override {
        Log("module " + std::to_string(p) + " " + r);
        return true;
    }
    bool ChangePartColor(enCreaturePart p, WPixel&) override {
        Log("colour " + std::to_string(p));
        return true;
    }
    void ChangePalette(enPaletteType) override {}
    enCreatureDir GetDirection() override { return CD_DOWN; }
    void PauseAnimation(bool, enActionPauseOption, long) override {}
    void SetCurrentAction(enCreatureAction a, bool loop) override {
        Log("action " + std::to_string(a) + (loop ? " loop" : ""));
    }
    void SetDirection(enCreatureDir d) override { Log("dir " + std::to_string(d)); }
    void AddEffect(const std::string& e, long, float, int) override { Log("effect+ " + e); }
    void RemoveEffect(const std::string& e) override { Log("effect- " + e); }
    void RemoveAllEffect() override { Log("effects-"); }
    void SetModelScal(float s) override { Log("scale " + std::to_string(s)); }
    void SetDrawClip(const XRect* r) override { Log("clip " + (r ? RectText(*r) : std::string("none"))); }
    void SetRenderPos(const XPoint& p) override { m_pos = p; }
    XPoint GetRenderPos() override { return m_pos; }
    void OnDraw(ICanvas*, const XPoint& p, unsigned long flags) override {
        Log("draw " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(flags));
    }
    void SetNameMark(const std::string& n) override { Log("name " + n); }
    void SetWndMgr(XWindow* w) override { Log(std::string("wnd ") + (w ? w->GetWindowName() : "")); }

private:
    void Log(const std::string& s) { m_log->push_back(s); }
    std::vector<std::string>* m_log;
    XPoint m_pos;
};

// Makes a logging model for every resource name but "missing".
class PreviewDisplayMgr : public IDisplayMgr {
public:
    std::vector<std::string> log;
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID, basic_buffer&) override { return {}; }
    boost::shared_ptr<ICreaturePreview> CreateCreaturePreview(const std::string& resource) override {
        if (resource == "missing") return {};
        return boost::shared_ptr<ICreaturePreview>(new LoggingPreview(&log));
    }
};

class PreviewProvider : public TestProvider {
public:
    PreviewDisplayMgr display;
    IDisplayMgr* GetDisplayMgr() override { return &display; }
};
