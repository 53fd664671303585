/*
 * Sets up a working window system in memory. WndSysFixture hands a TestProvider to WndSystem, and
 * its Load stores script text under a path before asking for a window, so the script request comes
 * back to TextScriptManager and finds that text. Drawing a FakeBitmap calls back into the canvas,
 * where RecordingCanvas turns the call into a line of text that a test can compare. Pointer and
 * its short forms feed touch events to the desktop, while MakePic and DescBook supply pictures and
 * descriptions for windows built directly.
 */
#pragma once
// Window-system fixtures without GL: a canvas that records every draw, bitmaps with a
// transparency mask, forms loaded from object-script text, and a provider around them.
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "IBitmap.h"
#include "ICanvas.h"
#include "IClientGlobal.h"
#include "IWndSystemServiceProvider.h"
#include "SrcKernel/Bcl/script/MemStream.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XDrawCxt.h"
#include "resource/PicResource.h"
#include "script/IScriptUpdateManager.h"
#include "script/ResScript.h"
#include "support/RecordingTrace.h"

// One line per draw: "<what> <name> x,y wxh clip=l,t,r,b".
class RecordingCanvas : public ICanvas {
public:
    // Lines stand in the order of the calls, so a test can check what is painted over what. Clear
    // it between two paints to look at the second alone.
    std::vector<std::string> draws;

    // A picture p of 10x10 drawn at 3,4 with a clip of 0,0,50,50 gives "pic p 3,4 10x10
    // clip=0,0,50,50". An empty name leaves two blanks after the first word, and expected strings
    // must have both.
    void Record(const std::string& what, const std::string& name, int x, int y, int w, int h, const XRect& clip) {
        std::ostringstream s;
        s << what << " " << name << " " << x << "," << y << " " << w << "x" << h << " clip=" << clip.left << ","
          << clip.top << "," << clip.right << "," << clip.bottom;
        draws.push_back(s.str());
    }
    // Set-up and frame calls report success without doing anything, so callers that check the
    // result carry on to their draws.
    bool Create(int, int) override { return true; }
    void Release() override {}
    bool BeginDraw(WPixel) override { return true; }
    bool BeginDrawNoClear() override { return true; }
    bool EndDraw() override { return true; }
    int GetWidth() override { return 1024; }
    int GetHeight() override { return 768; }
    // The picture overloads are defined after FakeBitmap, because NameOf needs the complete class
    // for its cast.
    bool Draw(int x, int y, IBitmap* b) override;
    bool Draw(int x, int y, int w, int h, IBitmap* b, int, int) override;
    bool DrawFullScreen(IBitmap*, bool, float) override { return true; }
    // The size is written as 0x0, since this call brings a position and a clip but no width or
    // height.
    void Draw(int x, int y, const XRect& clip, IScale9Bitmap*, XDrawCxt*) override {
        Record("nine", "", x, y, 0, 0, clip);
    }
    bool Draw(IBitmap* b, int x, int y, XDrawCxt* cxt) override;
    bool Draw(IBitmap* b, int x, int y, int w, int h, int, int, XDrawCxt* cxt) override;
    // Text calls succeed without leaving a line, so draws cannot show whether text was painted.
    // The same goes for lines and rectangles.
    bool DrawClipText(ITTFont*, int, int, const char*, WPixel, const XRect&, int) override { return true; }
    bool DrawClipTextEx(ITTFont*, int, int, const char*, WPixel, WPixel, const XRect&, int) override { return true; }
    bool DrawBox(const XRect& r, WPixel, unsigned long, int) override {
        // The rectangle is turned into position and size. The colour is not recorded, so two boxes
        // that differ in colour alone give equal lines.
        Record("box", "", r.left, r.top, r.Width(), r.Height(), XRect());
        return true;
    }
    bool DrawLine(const XPoint&, const XPoint&, WPixel, unsigned long, int) override { return true; }
    bool DrawStringEx(ITTFont*, int, int, const char*, WPixel, WPixel, int) override { return true; }
    boost::shared_ptr<IBitmap> GetBitmap() override { return {}; }
    bool DrawRectangle(const XRect&, WPixel) override { return true; }
    bool BeginDrawLighting(float, float, float, float, float) override { return true; }
    bool SaveToFile(const std::string&) override { return false; }
};

// A bitmap of a size; transparent where the mask says so.
class FakeBitmap : public ResourceObject<IBitmap> {
public:
    FakeBitmap(const std::string& n, int w, int h) : name(n), width(w), height(h) {}
    std::string name;
    int width, height;
    // When left empty the bitmap is opaque everywhere. IsTransparent tests for that first, because
    // calling an empty std::function throws.
    std::function<bool(const XPoint&)> transparentAt;

    boost::shared_ptr<IBitmap> SubBitmap(int, int, int, int) override { return {}; }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    void Release() override {}
    bool IsTransparent(const XPoint& p) override { return transparentAt ? transparentAt(p) : false; }
    // Hands itself to the canvas, which then asks for name and size. This round trip is how a
    // picture's draw ends up in the recording.
    bool Draw(ICanvas* c, int x, int y) override { return c->Draw(x, y, this); }
    boost::shared_ptr<IBitmap> ScaleToBitmap(float) override { return {}; }
    boost::shared_ptr<IBitmap> ScaleToBitmap(float, float) override { return {}; }
    boost::shared_ptr<IBitmap> ScaleToBitmap2(long, long) override { return {}; }
    bool SaveToFile(const std::string&) override { return false; }
    bool Draw(ICanvas* c, int x, int y, XDrawCxt* cxt) override { return c->Draw(this, x, y, cxt); }
    bool Draw(ICanvas* c, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) override {
        return c->Draw(this, x, y, w, h, sx, sy, cxt);
    }
    using ResourceObject<IBitmap>::Open;
    // Declaring this overload would hide the base class's other Open functions, which is why the
    // using line above is needed.
    bool Open(bool) override { return true; }
    int GetPixelWidth() const override { return width; }
    int GetPixelHeight() const override { return height; }
    // An empty pointer, so nothing here needs a graphics context.
    EngineObjectPtr<EngineTexture> GetTexture2D() override { return {}; }
};

// A bitmap of another type, or null, gives "?". The returned text belongs to the bitmap and lasts
// only as long as its name does.
inline const char* NameOf(IBitmap* b) {
    FakeBitmap* f = dynamic_cast<FakeBitmap*>(b);
    return f ? f->name.c_str() : "?";
}
inline bool RecordingCanvas::Draw(int x, int y, IBitmap* b) {
    // The size is read from the bitmap itself, so b must not be null here.
    Record("pic", NameOf(b), x, y, b->GetWidth(), b->GetHeight(), XRect());
    return true;
}
inline bool RecordingCanvas::Draw(int x, int y, int w, int h, IBitmap* b, int, int) {
    Record("pic", NameOf(b), x, y, w, h, XRect());
    return true;
}
inline bool RecordingCanvas::Draw(IBitmap* b, int x, int y, XDrawCxt* cxt) {
    // Without a context there is no clip to report, and a default rectangle is written instead.
    Record("pic", NameOf(b), x, y, b->GetWidth(), b->GetHeight(), cxt ? cxt->clip : XRect());
    return true;
}
inline bool RecordingCanvas::Draw(IBitmap* b, int x, int y, int w, int h, int, int, XDrawCxt* cxt) {
    // Records the size asked for, not the bitmap's own, so stretching shows up. The two unnamed
    // numbers are left out of the line.
    Record("pic", NameOf(b), x, y, w, h, cxt ? cxt->clip : XRect());
    return true;
}

// A ready picture around a fake bitmap.
inline boost::shared_ptr<PicResource> MakePic(const std::string& name, int w, int h,
                                              std::function<bool(const XPoint&)> mask = {}) {
    boost::shared_ptr<FakeBitmap> bmp(new FakeBitmap(name, w, h));
    // An empty mask may be stored as it is and means that no point is transparent.
    bmp->transparentAt = mask;
    boost::shared_ptr<PicResource> pic(new PicResource(name, name));
    // The bitmap is put in directly, so the picture is ready without a load from a file.
    pic->SetBitmap(bmp);
    return pic;
}

// Object scripts by path, parsed from text.
class TextScriptManager : public IScriptUpdateManager {
public:
    // Maps a path to script text. The path must match exactly, and the entry has to exist before
    // the load.
    std::map<std::string, std::string> files;
    // Holds the requested paths in order, repeats and misses included, so a test can count how
    // often a script was asked for.
    std::vector<std::string> loaded;

    bool LoadScript(const char*, IScriptUpdateSink*) override { return false; }
    bool UpdateScript(const char*) override { return false; }
    boost::shared_ptr<IResScript> CreateResScript(int) override { return {}; }
    // Parses the text anew on each call, so two loads of one path give two separate scripts. An
    // unknown path and text that fails to parse both give an empty pointer.
    boost::shared_ptr<IResScript> LoadResScript(const char* path, bool, bool, bool, bool) override {
        loaded.push_back(path);
        auto it = files.find(path);
        if (it == files.end()) return {};
        boost::shared_ptr<ResScript> script(new ResScript());
        script->SetScriptFileName(path);
        if (!script->LoadScript(MemStream(it->second, path), false)) return {};
        return script;
    }
    boost::shared_ptr<IResource> ResScriptObject(const std::string&, bool, bool) override { return {}; }
    boost::shared_ptr<IResource> CsvScriptObject(const std::string&) override { return {}; }
    boost::shared_ptr<IResource> TxtScriptObject(const std::string&) override { return {}; }
};

class FixedDisplayMode : public IDisplayMode {
public:
    // Tests may change these to try another screen size. The maximum follows the current size.
    int width = 1024, height = 768;
    int GetDisplayWidth() const override { return width; }
    int GetDisplayHeight() const override { return height; }
    int GetMaxDisplayWidth() override { return width; }
    int GetMaxDisplayHeight() override { return height; }
};

class TestProvider : public IWndSystemServiceProvider {
public:
    TextScriptManager scripts;
    FixedDisplayMode display;
    // Null until a test sets it, as with the two services below. The provider does not own what
    // these pointers refer to.
    IScript* script = nullptr;
    ISoundEngine* sound = nullptr;
    IDisplayMgr* displayMgr = nullptr;
    bool editor = false;

    IScriptUpdateManager* GetScriptManager() override { return &scripts; }
    ISoundEngine* GetSoundEngine() override { return sound; }
    IBasicService* GetBasicService() override { return nullptr; }
    ITTFont* GetTTFont() override { return nullptr; }
    // Traces are gathered by the RecordingTrace in WndSysFixture, not through the provider.
    ITrace* GetTrace() override { return nullptr; }
    IDisplayMode* GetDisplayMode() override { return &display; }
    ICanvas* GetCanvas() override { return nullptr; }
    IDisplayMgr* GetDisplayMgr() override { return displayMgr; }
    bool IsEditorMode() override { return editor; }
    IScript* GetScript() override { return script; }
};

// Starts the window system over a test provider and tears the tree down afterwards.
class WndSysFixture {
public:
    // The members are complete before this body runs, so the provider is ready when the system
    // first asks for a service. In the same way the destructor body closes the system while
    // provider and trace still exist.
    WndSysFixture() { desktop = WndSystem::CreateWndSys(&provider); }
    ~WndSysFixture() { WndSystem::CloseWndSys(); }

    XWindowPtr Load(const std::string& path, const std::string& text, XWindow* parent = nullptr) {
        // The text must be stored first, since creating the window asks for the path. Loading the
        // same path again replaces the text.
        provider.scripts.files[path] = text;
        return WndSystem::GetInstance()->CreateXWindow(parent ? parent : desktop, path, nullptr, true);
    }

    RecordingTrace trace;
    TestProvider provider;
    XDesktop* desktop = nullptr;
};

// Description objects made in code; the scripts that own them live as long as the book.
class DescBook {
public:
    // Each object gets a script of its own. The returned pointer stays valid until the book is
    // destroyed; growth of the vector moves the shared pointers, not the scripts.
    IResObject* Make(const std::string& name, const std::vector<std::pair<std::string, std::string>>& props) {
        boost::shared_ptr<ResScript> s(new ResScript());
        s->Create(100);
        IResObject* o = s->GetResObjectRoot()->CreateSubObject(-1, 0);
        o->SetObjectInfo(name.c_str(), "window");
        for (auto& p : props) o->AddProperty(p.first.c_str(), p.second.c_str());
        m_scripts.push_back(s);
        return o;
    }

private:
    std::vector<boost::shared_ptr<ResScript>> m_scripts;
};

// Writes the four edges, not the size: a 100x50 rectangle at 10,20 reads "10,20,110,70".
inline std::string RectText(const XRect& r) {
    std::ostringstream s;
    s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return s.str();
}

// Sends one touch event straight to the desktop and returns its answer. Fields other than type,
// touch id and position stay as the event's constructor leaves them.
inline long Pointer(XDesktop* d, int type, int x, int y, int id) {
    seMouseEvent e;
    e.type = type;
    e.touchId = id;
    e.position = XPoint(x, y);
    return d->DispatchSystemEvent(&e);
}
// Give a press, its moves and its release the same id, and use a different one for a second
// finger.
inline long Down(XDesktop* d, int x, int y, int id = 0) { return Pointer(d, SE_TOUCH_DOWN, x, y, id); }
inline long Move(XDesktop* d, int x, int y, int id = 0) { return Pointer(d, SE_TOUCH_MOVE, x, y, id); }
inline long Up(XDesktop* d, int x, int y, int id = 0) { return Pointer(d, SE_TOUCH_UP, x, y, id); }
