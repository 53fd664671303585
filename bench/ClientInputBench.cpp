#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchPair.h"
#include "Engine/InputMethodDispatcher.h"
#include "Engine/KeypadDispatcher.h"
#include "Engine/TouchDispatcher.h"
#include "InputEventReceiver.h"
#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcClient/Game/ShellTestSupport.h"
#include "XDesktop.h"
#include "support/ScriptTestHost.h"

// The client's frame on a map of 200 creatures with the camera following the hero and a
// press, a move and a release routed through the engine's touch dispatcher, the desktop
// and the touch controller to the scripts; next to the bare main-loop frame (no input,
// no camera) in the same run. Both sides must run one whole frame, and every touch must
// reach the scripts.
namespace {

constexpr int kCreatures = 200;

// The script host, counting the calls by key that ran a script function.
class CountingScript : public IScript {
public:
    explicit CountingScript(IScript* real) : m_real(real) {}
    bool Create(const std::string& dir) override { return m_real->Create(dir); }
    void Release() override { m_real->Release(); }
    bool RunString(const std::string& code) override { return m_real->RunString(code); }
    PyObjectPtr RunFuncByName(const std::string& key, PyObjectPtr args) override {
        PyObjectPtr result = m_real->RunFuncByName(key, std::move(args));
        ran += !!result;
        return result;
    }
    PyObjectPtr RunFunction(const std::string& file, const std::string& func, PyObjectPtr args) override {
        return m_real->RunFunction(file, func, std::move(args));
    }
    PyObjectPtr CreateClassObject(const std::string& file) override { return m_real->CreateClassObject(file); }
    void DestoryClass(PyObjectPtr instance) override { m_real->DestoryClass(std::move(instance)); }
    PyObjectPtr RunClassFunction(PyObjectPtr instance, const std::string& method, PyObjectPtr args) override {
        return m_real->RunClassFunction(std::move(instance), method, std::move(args));
    }
    std::string GetClassNameFromInstance(PyObjectPtr instance) override {
        return m_real->GetClassNameFromInstance(std::move(instance));
    }
    PyObjectPtr GetPythonObjectPtr(PyObject* obj, bool steal) override { return m_real->GetPythonObjectPtr(obj, steal); }

    long ran = 0;

private:
    IScript* m_real;
};

// Draws nothing, so the frame shows the routing and the camera; counts the frames that
// ran to their end.
class InputSystems : public TestSystems {
public:
    void CheckDelete() override {}
    std::string TakeHttpResponse() override { return std::string(); }
    void UpdateCamera(CameraControl& camera) override {
        if (camera_on) camera.UpdateCamera();
    }
    void DrawMapView(IMapView*, ICanvas*, ITTFont*) override {}
    void RenderUI(ICanvas*) override {}
    void DrawFullScreen(IDisplayMgr*, ICanvas*) override {}
    void DrawTrails(BladeList&, float) override {}
    void CheckCreate() override { ++frames; }
    bool camera_on = false;
    long frames = 0;
};

// What one side did: frames run to their end, and input events given that did not reach
// the scripts (each of the press, move and release raises one script call).
struct FrameWork {
    long frames = 0, unanswered = 0;
    bool operator==(const FrameWork& o) const { return frames == o.frames && unanswered == o.unanswered; }
};

struct InputRig {
    ScriptTestHost host;
    std::unique_ptr<CountingScript> script;
    ShellDisplay display;
    InputSystems systems;
    Client* client = nullptr;
    InputEventReceiver* receiver = nullptr;

    InputRig() {
        host.AddScript("Taps.py", "n = [0]\ndef on(*args):\n    n[0] += 1\n");
        for (const char* key : {"OnMouseDownObject", "OnClickObject", "OnMouseMoveObject"})
            host.AddFunction(key, "Taps.py", "on");
        if (!host.Start()) std::abort();
        script.reset(new CountingScript(&host.Host()));
        systems.script = script.get();
        systems.displayMgr = &display;
        systems.realWndSys = true;
        Client::SetSystems(&systems);
        client = Client::GetInstance();
        if (!client->CreateStage1("1.0.0.0") || !client->CreateStage2()) std::abort();
        client->UpdateAndInitFinish();
        XDesktop::PeekInstance()->OnClientRectChanged(XRect(0, 0, 960, 640));
        client->ChangeScene("bench.map", XPoint(1000, 500), "", 0, false);
        IMapView* view = client->GetMapView();
        XPoint centre;
        view->WorldToTile(XPoint(1000, 500), centre);
        if (!client->BuildHeroModel(1, "hero", centre, "")) std::abort();
        for (int k = 0; k < kCreatures; ++k)
            if (!client->CreateObjModel(gotNPC, 100 + k, "wolf", XPoint(4 + k % 24, 4 + k / 24 * 3), "")) std::abort();
        receiver = new InputEventReceiver();
        receiver->SetSystemEventHandler(client);
        engine::TouchDispatcher::getInstance()->addStandardDelegate(receiver, 0);
        client->SwitchAutoCallPyMouseMsg(false);  // every move reaches the scripts
    }
};

InputRig& Rig() {
    static InputRig* rig = new InputRig();  // lives to the end of the process
    return *rig;
}

void Touch(void (engine::TouchDispatcher::*fn)(const engine::TouchList&), float x, float y) {
    (engine::TouchDispatcher::getInstance()->*fn)(engine::TouchList{engine::Touch{0, x, y}});
}

// Each side answers the frames it ran and the input events that did not reach the scripts:
// one frame, none lost, on both.
void BM_InputAndCameraFrameVersusBareFrame(benchmark::State& state) {
    InputRig& rig = Rig();
    int frame = 0;
    auto since = [&](long frames, long ran, long events) {
        return FrameWork{rig.systems.frames - frames, events - (rig.script->ran - ran)};
    };
    RunPair(
        state,
        [&] {
            const long frames = rig.systems.frames, ran = rig.script->ran;
            rig.systems.camera_on = false;
            rig.client->MainLoop();
            return since(frames, ran, 0);
        },
        [&] {
            const long frames = rig.systems.frames, ran = rig.script->ran;
            rig.systems.camera_on = true;
            const float x = 200.0f + float(frame % 400), y = 300.0f;
            ++frame;
            Touch(&engine::TouchDispatcher::touchesBegan, x, y);
            Touch(&engine::TouchDispatcher::touchesMoved, x + 5, y + 3);
            Touch(&engine::TouchDispatcher::touchesEnded, x + 6, y + 4);
            rig.client->MainLoop();
            return since(frames, ran, 3);
        });
}
BENCHMARK(BM_InputAndCameraFrameVersusBareFrame)->Apply(PairSetup);

}  // namespace
