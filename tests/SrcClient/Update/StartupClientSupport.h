#pragma once
// The client booting through ClientStartup without GL: the shell over recording
// stand-ins, a canvas that records, the updater's steps answering at once (nothing to
// update) and the real script host started on the thread that runs stage 2.
#include <pthread.h>

#include <functional>
#include <memory>
#include <string>

#include "ClientStartup.h"
#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "UpdateUtility.h"
#include "support/ScriptTestHost.h"

// The display values come from the start-up configuration file; here straight into the
// block, under its lock.
class UpdateUtilityTestAccess {
public:
    static void QuickLogo(UpdateUtility& u) {
        AutoLock lock(&u.m_lock);
        u.m_status.CompanyLogoAppearSpeed = 255;
        u.m_status.CompanyLogoDisAppearSpeed = 255;
        u.m_status.CompanyLogoLastTime = 0;
        u.m_status.IsCheckUpdate = 1;
    }
};

inline std::string ThreadText() { return std::to_string(static_cast<unsigned long>(pthread_self())); }

// The updater's steps answer at once: nothing to update.
class TestStartup : public ClientStartup {
public:
    bool LoadAppCfg() override {
        UpdateUtilityTestAccess::QuickLogo(*UpdateUtility::GetInstance());
        return true;
    }
    bool CreateUpdater() override { return true; }
    bool CheckSelfUpdate() override { return false; }
    bool RunUpdateFlow() override {
        if (flow) return flow();
        if (updateError.empty()) return true;
        UpdateUtility::GetInstance()->SetCurStatusAndMsg(UpdateStatus_Error, 0, updateError);
        return false;
    }
    std::function<bool()> flow;  // the update's steps, when set
    std::string updateError;     // not empty: the update fails with this error
};

class CanvasRender : public FakeRender {
public:
    ICanvas* GetCanvas() override { return &canvas; }
    RecordingCanvas canvas;
};

// The client's start-up hooks go to the start-up, as the host forwards them; the script
// host starts on the thread that runs stage 2.
class StartupSystems : public TestSystems {
public:
    explicit StartupSystems(ScriptTestHost* h) : host(h) { realWndSys = true; }
    IRenderSystem* CreateRenderSystem(const RSCreateContext&) override { return &canvasRender; }
    void EnterStartup() override {
        if (!withStartup) return;
        startup.reset(new TestStartup());
        startup->flow = flow;
        startup->updateError = updateError;
        startup->Enter();
    }
    void UpdateStartup() override {
        if (startup) startup->Update();
    }
    void LeaveStartup() override {
        if (startup) startup->Leave();
    }
    // The starting frames' steps run while the update thread makes its own log entries.
    void CheckCreate() override {}
    // The test host's start writes the script files and starts the IO server again, so it
    // runs while no frames do; once it stands, the script host alone starts, as in the client.
    IScript* CreateScript(const std::string& dir) override {
        scriptThread = ThreadText();
        if (!startTestHost) return CreateScriptModule(dir);
        return host->Start() ? &host->Host() : nullptr;
    }

    ScriptTestHost* host;
    std::function<bool()> flow;  // the start-up's update steps
    bool withStartup = true;    // false: the caller runs stage 2 itself
    std::string updateError;    // the update's error, for the start-up's message box
    bool startTestHost = true;  // false: the test host has started already
    CanvasRender canvasRender;
    std::unique_ptr<TestStartup> startup;
    std::string scriptThread;  // written on the update thread before the finish is reported
};
