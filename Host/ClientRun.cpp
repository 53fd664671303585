#include "ClientRun.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Client.h"
#include "ClientStartup.h"
#include "ClientSystems.h"
#include "EffectFrame.h"
#include "Engine/Director.h"
#include "Engine/FileUtils.h"
#include "Engine/TouchDispatcher.h"
#include "Engine/TtfText.h"
#include "FileSystem/IoServer.h"
#include "Gl/GlContext.h"
#include "HostJava.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITTFont.h"
#include "ITrace.h"
#include "ShellFrames.h"
#include "UpdateUtility.h"
#include "XButton.h"
#include "network/NetProtocolConfig.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
// The start-up screen gives up after about a minute of frames without a hand-over.
constexpr int kMaxStartupFrames = 3600;
// Frames a message box stays in view before the host's player answers it.
constexpr int kBoxFramesBeforeAnswer = 4;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The start-up screen in the host's app: an end from the screen itself (an error box's OK,
// a No to a question) is a failed boot, with the screen's reason; the hand-over registers
// the sample script's packet handler before the game runs.
class HostStartup : public ClientStartup {
public:
    void Exit() override {
        const tagUpdateStatus s = UpdateUtility::GetInstance()->GetUpdateStatusContext();
        std::string why = "the boot ended on the start-up screen";
        if (s.curStatus == UpdateStatus_Error)
            why += ": " + (s.statusText.empty() ? std::string("the updater failed (see the trace)") : s.statusText);
        else
            why += ": the question was answered No";
        if (Client::HasInstance()) Client::GetInstance()->ExitWith(1, why);
    }
    void FinishStartup() override {
        // The scripts' own handler registration comes with the process module; until then the
        // host registers the sample's handler of head 0x0A01.
        if (Client::HasInstance())
            Client::GetInstance()->RegisterPythonNetEvent(0x0A01, const_cast<char*>("ClientSample"),
                                                          const_cast<char*>("OnPacket"), false);
        ClientStartup::FinishStartup();
    }
};

// The host's services of the client: the real ones, the start-up screen between stage 1
// and the running game, a status panel drawn over the window system's desktop, and the
// end of the process announced on stdout.
class HostClientSystems : public IClientSystems {
public:
    void EnterStartup() override {
        startup.reset(new HostStartup);
        // A start-up configuration that does not load leaves the updater's error for the box.
        startup->Enter();
    }
    void UpdateStartup() override {
        if (startup) startup->Update();
    }
    void LeaveStartup() override {
        if (startup) startup->Leave();
    }
    void RenderUI(ICanvas* canvas) override {
        IClientSystems::RenderUI(canvas);
        ITTFont* font = gp ? gp->GetTTFont() : nullptr;
        if (!canvas) return;
        ++frame;
        // Bottom left, below the map and beside the shell's edit form: it hides nothing the
        // running frames show.
        canvas->DrawBox(XRect(20, 530, 520, 620), WPixel(40, 60, 110), 0, 255);
        if (font) {
            const std::string title = "Brisk client: running, resources " + resources;
            canvas->DrawString(font, 40, 548, title.c_str(), WPixel(255, 255, 255), 255);
            std::ostringstream line;
            line << "frame " << frame << (done ? ", the sample script is done" : "");
            canvas->DrawString(font, 40, 584, line.str().c_str(), WPixel(200, 220, 255), 255);
        }
    }
    void EndProcess(int status, const std::string& reason) override {
        if (status == 0)
            std::printf("brisk_host: the client ended cleanly; trace in %sLog/trace.log\n", writable.c_str());
        else
            std::fprintf(stderr, "brisk_host: %s\n", reason.empty() ? "the client failed" : reason.c_str());
        std::fflush(nullptr);
        std::exit(status);
    }

    std::unique_ptr<HostStartup> startup;
    std::string writable;
    std::string resources;
    int frame = 0;
    bool done = false;
};

// The player in front of the start-up screen: saves a frame of each phase and answers the
// message box as a player who wants to play does (Yes to a question, OK to an error).
class BootWatch {
public:
    explicit BootWatch(const std::string& folder) : m_folder(folder) {}

    // After each start-up frame; false when a frame could not be saved.
    bool AfterFrame(StartupState* state, std::string* why) {
        if (!state) return true;
        const tagUpdateStatus s = UpdateUtility::GetInstance()->GetUpdateStatusContext();
        MiniMsgBox* box = state->GetMsgBox();
        if (box && box->IsVisible()) return Box(box, why);
        m_boxFrames = 0;
        if (s.curStatus == UpdateStatus_Logo) {
            if (state->IsLogoShown() && ++m_logoFrames == 2) return Save("boot_logo.png", why);
        } else if (++m_loadingFrames == 2) {  // the first may still have drawn the logo
            return Save("boot_loading.png", why);
        }
        // The first frame whose bar showed the download under way, however many frames the
        // download spans.
        const int drawn = state->GetDrawnProgress();
        if (drawn >= 10 && drawn < 100 && !m_progress) {
            m_progress = true;
            if (g_pTrace) g_pTrace->TraceLn("brisk_host: loading screen at %d%%: %s", drawn, s.statusText);
            return Save("boot_progress.png", why);
        }
        // A tip that has slid in and faded in, the one before it gone.
        const StartupState::Tip& tip = state->GetCurTip();
        if (!m_tip && s.curStatus != UpdateStatus_Logo && tip.number >= 0 && tip.alpha == 255 &&
            state->GetPrevTip().alpha == 0) {
            m_tip = true;
            if (g_pTrace) g_pTrace->TraceLn("brisk_host: loading screen shows tip %s", state->GetTipPath(tip.number));
            return Save("boot_tip.png", why);
        }
        return true;
    }

private:
    bool Box(MiniMsgBox* box, std::string* why) {
        const bool error = box->GetCurData() == 1;
        ++m_boxFrames;
        if (m_boxFrames == 2) {
            if (g_pTrace)
                g_pTrace->TraceLn("brisk_host: the start-up message box shows \"%s\"", box->GetCurMsg());
            if (!Save(error ? "boot_error.png" : "boot_question.png", why)) return false;
        }
        if (m_boxFrames == kBoxFramesBeforeAnswer) {
            XWindow* w = box->GetButton(error ? 0 : 1);
            if (!w) return true;
            const XRect r = w->GetWindowXRect();
            const float x = (r.left + r.right) / 2.0f, y = (r.top + r.bottom) / 2.0f;
            if (g_pTrace) g_pTrace->TraceLn("brisk_host: tapping %s at (%d,%d)", error ? "OK" : "Yes", int(x), int(y));
            engine::TouchDispatcher* touch = engine::TouchDispatcher::getInstance();
            touch->touchesBegan(engine::TouchList{engine::Touch{0, x, y}});
            touch->touchesEnded(engine::TouchList{engine::Touch{0, x, y}});
        }
        return true;
    }
    bool Save(const std::string& name, std::string* why) { return SaveClientFrame(m_folder + name, why); }

    std::string m_folder;
    int m_logoFrames = 0;
    int m_boxFrames = 0;
    int m_loadingFrames = 0;
    bool m_progress = false;
    bool m_tip = false;
};

}  // namespace

bool WriteProtocolJson(const std::string& path) {
    const NetProtocolConfig& c = GetNetProtocolConfig();
    std::ostringstream o;
    o << "{\"sendKeyTable\":[";
    for (size_t i = 0; i < c.sendKeyTable.size(); ++i) o << (i ? "," : "") << c.sendKeyTable[i];
    o << "],\"sendKeyXor\":" << c.sendKeyXor << ",\"packetCounterStart\":" << c.packetCounterStart
      << ",\"scrambleMask\":" << unsigned(c.scrambleMask) << ",\"recvKeyHex\":\"" << Hex(c.recvKey) << "\"}\n";
    std::ofstream out(path);
    out << o.str();
    out.close();
    return bool(out);
}

int RunSampleClient(const ClientBoot& boot) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetsRoot(boot.assets);
    if (!boot.writable.empty()) files->setWritablePath(boot.writable);
    const std::string root = files->getWritablePath();
    std::error_code ec;
    // Every boot starts with an empty frames folder: no frame of an earlier boot is left
    // beside this one's.
    std::filesystem::remove_all(root + "frames", ec);
    std::filesystem::create_directories(root + "frames", ec);
    // The app's private folder (its Python home among them) lies beside the data.
    SetDeviceDataRoot(root + "device");
    AnswerStorageQueries(root);
    if (!boot.package.empty() && !AnswerAppPackage(boot.package)) {
        std::fprintf(stderr, "brisk_host: the app package %s is not a file\n", boot.package.c_str());
        return 1;
    }
    const std::string doneMark = root + "client_sample.done";
    std::remove(doneMark.c_str());
    if (boot.port > 0) setenv("BRISK_SAMPLE_SERVER_PORT", std::to_string(boot.port).c_str(), 1);

    engine::GlContext gl;
    std::string why;
    if (!gl.Create(&why)) {
        std::fprintf(stderr, "brisk_host: no GL context (%s)\n", why.c_str());
        return 1;
    }
    engine::SetStartupFontFile(kHostSampleFont);
    Java_com_tessel_lib_Helper_nativeSetScreenParams(nullptr, nullptr, kWidth, kHeight, 1.0f);

    static HostClientSystems systems;
    systems.writable = root;
    Client::SetSystems(&systems);
    Client* client = Client::GetInstance();
    if (!client->OnLaunch()) {
        std::fprintf(stderr, "brisk_host: stage 1 of the client failed (see %sLog/trace.log)\n", root.c_str());
        return 1;
    }

    // The start-up screen: the logo, the loading screen while the update thread updates and
    // runs stage 2, until it hands over to the running game.
    BootWatch watch(root + "frames/");
    int frame = 0;
    for (; client->GetCurStage() != eGameInit_Running; ++frame) {
        if (frame == kMaxStartupFrames) {
            const tagUpdateStatus s = UpdateUtility::GetInstance()->GetUpdateStatusContext();
            client->ExitWith(1, "the start-up screen did not hand over within " + std::to_string(kMaxStartupFrames) +
                                    " frames (status " + std::to_string(int(s.curStatus)) + ": " + s.statusText + ")");
        }
        DrawClientFrame();
        if (client->GetCurStage() != eGameInit_Running && !watch.AfterFrame(systems.startup->GetState(), &why))
            client->ExitWith(1, why);
    }
    // The update thread is done: it ends here, on the main thread.
    systems.startup.reset();
    systems.resources = UpdateUtility::GetInstance()->GetUpdateStatusContext().localResVersion;
    std::printf("brisk_host: the start-up screen handed over after %d frames; resources at %s\n", frame,
                systems.resources.c_str());
    if (g_pTrace)
        g_pTrace->TraceLn("brisk_host: the game runs after %d start-up frames, resources at %s", frame,
                          systems.resources);

    // The running game: the sample script talks to the sample server within the set frames,
    // then the shell's tour of the map, and the host ends the client.
    int doneFrame = -1;
    bool savedDone = false;
    for (int k = 0; k < boot.runningFrames; ++k) {
        DrawClientFrame();
        if (doneFrame < 0 && access(doneMark.c_str(), F_OK) == 0) {
            doneFrame = k;
            systems.done = true;
        }
        if (k == 1 && !SaveClientFrame(root + "frames/running_first.png", &why)) client->ExitWith(1, why);
        // The frame after the one that saw the script done shows it on the panel.
        if (doneFrame >= 0 && !savedDone && (k > doneFrame || k + 1 == boot.runningFrames)) {
            savedDone = true;
            if (!SaveClientFrame(root + "frames/running_done.png", &why)) client->ExitWith(1, why);
        }
    }
    if (doneFrame < 0)
        client->ExitWith(1, "the sample script did not finish within " + std::to_string(boot.runningFrames) +
                                " running frames (see " + root + "Log/trace.log)");
    std::ifstream mark(doneMark);
    std::printf("brisk_host: sample script done: %s\n", std::string((std::istreambuf_iterator<char>(mark)), {}).c_str());
    std::string shellWhy;
    if (!RunShellFrames(client, root, boot.mapOnly, &shellWhy)) client->ExitWith(1, shellWhy);
    if (!RunScriptScene(client, root, &shellWhy)) client->ExitWith(1, shellWhy);
    client->Exit();
    return 0;
}
