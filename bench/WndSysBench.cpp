// A form of 1,000 windows, each with a background picture: loading it from its form file
// next to parsing the same file from memory, and the desktop's paint pass per frame next
// to drawing the same 1,000 pictures directly through the same canvas. Both are pairs
// (BenchPair.h: ratio = baseline / subject, alternating, spread printed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "BasicService.h"
#include "BenchPair.h"
#include "FrameCompare.h"
#include "Engine/Director.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "Gl/FrameCapture.h"
#include "Gl/GlContext.h"
#include "Gl/GlHeaders.h"
#include "IClientGlobal.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "IWndSystemServiceProvider.h"
#include "WndClassFactory.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XDrawCxt.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "script/IScriptUpdateManager.h"
#include "script/ResScript.h"
#include "FileSystem/XMemFile.h"
#include "SrcClient/WndSys/WndTestSupport.h"

namespace {

constexpr int kWindows = 1000;
constexpr int kCols = 40;
constexpr int kCell = 25;
const char* const kForm = "Data\\Forms\\Bench.scp";

// The real script-file manager, except that every object script is read and parsed again,
// as if it had never been loaded: no form load is served from the resource cache.
class UncachedScripts : public IScriptUpdateManager {
public:
    bool LoadScript(const char* path, IScriptUpdateSink* sink) override { return Real()->LoadScript(path, sink); }
    bool UpdateScript(const char* path) override { return Real()->UpdateScript(path); }
    boost::shared_ptr<IResScript> CreateResScript(int maxId) override { return Real()->CreateResScript(maxId); }
    boost::shared_ptr<IResScript> LoadResScript(const char* path, bool autoId, bool createIfMissing, bool,
                                                bool packaged) override {
        return Real()->LoadResScript(path, autoId, createIfMissing, true, packaged);
    }
    boost::shared_ptr<IResource> ResScriptObject(const std::string& path, bool autoId, bool createIfMissing) override {
        return Real()->ResScriptObject(path, autoId, createIfMissing);
    }
    boost::shared_ptr<IResource> CsvScriptObject(const std::string& path) override {
        return Real()->CsvScriptObject(path);
    }
    boost::shared_ptr<IResource> TxtScriptObject(const std::string& path) override {
        return Real()->TxtScriptObject(path);
    }

private:
    static IScriptUpdateManager* Real() { return ::GetScriptManager(); }
};

// The test provider, over the real script-file manager without its cache.
class BenchProvider : public TestProvider {
public:
    IScriptUpdateManager* GetScriptManager() override { return &m_scripts; }

private:
    UncachedScripts m_scripts;
};

XRect CellRect(int i) {
    const int x = (i % kCols) * kCell, y = (i / kCols) * kCell;
    return XRect(x, y, x + kCell - 1, y + kCell - 1);
}

struct Setup {
    engine::GlContext context;
    bool ok = false;
    std::string reason;
    std::string root;
    std::string formText;
    BenchProvider provider;
    boost::shared_ptr<ICanvas> canvas;
    PicResourceEx pic{"pic/cell.png"};

    Setup() {
        ok = context.Create(&reason);
        if (!ok) return;
        engine::GLView* view = engine::GLView::create("bench");
        view->setFrameSize(1024, 768);
        view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
        root = "/tmp/brisk-wndsys-bench-" + std::to_string(getpid());
        boost::filesystem::create_directories(root + "/write/pic");
        boost::filesystem::create_directories(root + "/write/Data/Forms");
        engine::FileUtils::getInstance()->setWritablePath(root + "/write/");
        engine::FileUtils::getInstance()->setAssetsRoot(root + "/write/");
        g_useSimulateDirectory = true;
        IBasicService* hub = CreateBasicService(10, false, false);
        hub->CreateIOServer();
        std::vector<uint8_t> px(24 * 24 * 4, 0xC0);
        engine::SavePngRGBA(root + "/write/pic/cell.png", 24, 24, px.data());
        std::ostringstream form;
        form << "Object Bench:window\n{\nrect = 0,0,1024,768\n";
        for (int i = 0; i < kWindows; ++i) {
            const XRect r = CellRect(i);
            form << "Object W" << i << ":benchplain\n{\nrect = " << r.left << "," << r.top << "," << r.Width() << ","
                 << r.Height() << "\nsrc = pic/cell.png\n}\n";
        }
        form << "}\n";
        formText = form.str();
        std::ofstream(root + "/write/Data/Forms/Bench.scp") << formText;
        Java_com_tessel_lib_Helper_nativeSetScreenParams(nullptr, nullptr, 1024, 768, 1.0f);
        RSCreateContext ctx;
        ctx.basicService = hub;
        IRenderSystem* rs = XCreateRenderSystem(ctx);
        ok = rs && ResourceMgr::GetInstance()->Create();
        if (!ok) {
            reason = "no render system";
            return;
        }
        canvas = rs->CreateICanvas(1024, 768);
        pic.NeedRequest(true, true);
        for (int f = 0; f < 400 && !(pic.pic && pic.pic->GetBitmap()); ++f) ResourceLoadThread::GetInstance()->CheckCreate();
        ok = canvas && pic.pic && pic.pic->GetBitmap();
        if (!ok) reason = "the cell picture did not load";
        WndClassFactory::GetInstance()->Register<XWindow>("benchplain");
        WndSystem::CreateWndSys(&provider);
    }
    ~Setup() {
        WndSystem::CloseWndSys();
        boost::system::error_code ec;
        boost::filesystem::remove_all(root, ec);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

XWindowPtr LoadForm() {
    return WndSystem::GetInstance()->CreateXWindow(WndSystem::GetInstance()->GetGameDesktop(), kForm, nullptr, true);
}

// The floor of a form load: the form file parsed as an object script from memory. Returns
// the windows it describes (the form and its children).
size_t ParseForm(const std::string& text) {
    unsigned char* data = new unsigned char[text.size()];
    std::memcpy(data, text.data(), text.size());
    IFileStreamPtr in(new XMemFile(data, static_cast<uint32_t>(text.size()), "bench", FILE_FLAG_READ));
    ResScript script;
    if (!script.LoadScript(in, false)) return 0;
    IResObject* form = script.GetResObjectRoot()->GetSubObjectByIndex(0, false);
    return form ? size_t(form->GetSubObjectCount()) + 1 : 0;
}

// The form file read and parsed on each load (no cache on either side), every window made.
void BM_LoadFormVsParse(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) return state.SkipWithError(s.reason.c_str());
    RunPair(
        state, [&] { return ParseForm(s.formText); },
        [&] {
            XWindowPtr form = LoadForm();
            if (!form) return size_t(0);
            const size_t windows = form->GetChildWindowList().size() + 1;
            WndSystem::GetInstance()->GetGameDesktop()->DetachWindow(form.get());
            return windows;
        });
}
BENCHMARK(BM_LoadFormVsParse)->Unit(benchmark::kMillisecond)->Apply(PairSetup);

// Each iteration draws one frame both ways; each side answers the vertices it handed to GL,
// and before timing the two canvases must be equal.
void BM_PaintPassVsDirect(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) return state.SkipWithError(s.reason.c_str());
    XWindowPtr form = LoadForm();
    if (!form) return state.SkipWithError("form failed");
    form->LoadAllImage();
    ICanvas* canvas = s.canvas.get();
    PicResource* pic = s.pic.pic.get();
    XDrawCxt cxt;
    auto direct = [&] {
        return benchframe::DrawnOnCanvas(canvas, [&] {
            for (int i = 0; i < kWindows; ++i) {
                const XRect r = CellRect(i);
                cxt.clip = r;
                pic->Draw(canvas, r.left, r.top, pic->GetWidth(), pic->GetHeight(), 0, 0, &cxt);
            }
        });
    };
    auto paintPass = [&] {
        return benchframe::DrawnOnCanvas(canvas, [&] { WndSystem::GetInstance()->RenderUI(canvas); });
    };
    direct();
    const std::vector<uint8_t> floor = benchframe::ReadCanvas(canvas);
    paintPass();
    const std::string wrong =
        benchframe::Compare(floor, benchframe::ReadCanvas(canvas), canvas->GetWidth(), canvas->GetHeight());
    if (wrong.empty())
        RunPair(state, direct, paintPass);
    else
        state.SkipWithError(("the frames differ: " + wrong).c_str());
    WndSystem::GetInstance()->GetGameDesktop()->DetachWindow(form.get());
}
BENCHMARK(BM_PaintPassVsDirect)->Unit(benchmark::kMillisecond)->Apply(PairSetup);

}  // namespace
