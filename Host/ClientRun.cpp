#include "ClientRun.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Client.h"
#include "ClientSystems.h"
#include "EffectFrame.h"
#include "Engine/Director.h"
#include "Engine/FileUtils.h"
#include "Engine/TtfText.h"
#include "Gl/GlContext.h"
#include "HostJava.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITTFont.h"
#include "SampleData.h"
#include "ShellFrames.h"
#include "network/NetProtocolConfig.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kMaxFrames = 900;  // about 15 s at 60 frames per second

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The host's services of the client: the real ones, a status panel drawn over the
// window system's desktop, and the end of the process announced on stdout.
class HostClientSystems : public IClientSystems {
public:
    void RenderUI(ICanvas* canvas) override {
        IClientSystems::RenderUI(canvas);
        ITTFont* font = gp ? gp->GetTTFont() : nullptr;
        if (!canvas) return;
        ++frame;
        canvas->DrawBox(XRect(40, 40, 880, 120), WPixel(40, 60, 110), 0, 255);
        if (font) {
            canvas->DrawString(font, 60, 60, "Brisk client: running (stage 2)", WPixel(255, 255, 255), 255);
            std::ostringstream line;
            line << "frame " << frame << (done ? ", the sample script is done" : "");
            canvas->DrawString(font, 60, 100, line.str().c_str(), WPixel(200, 220, 255), 255);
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

    std::string writable;
    int frame = 0;
    bool done = false;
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

int RunSampleClient(const std::string& samples, const std::string& writable, int port) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetsRoot(samples);
    if (!writable.empty()) files->setWritablePath(writable);
    const std::string root = files->getWritablePath();
    AnswerStorageQueries(root);
    if (!CopyPackagedData(samples, root)) {
        std::fprintf(stderr, "brisk_host: the sample data could not be copied into %s\n", root.c_str());
        return 1;
    }
    const std::string doneMark = root + "client_sample.done";
    std::remove(doneMark.c_str());
    if (port > 0) setenv("BRISK_SAMPLE_SERVER_PORT", std::to_string(port).c_str(), 1);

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
    // The start-up screen and the updater come later: stage 2 runs here.
    client->RunStage2();
    // A sample script that cannot even be imported ends the run at once, not after every frame.
    IScript* script = client->GetScript();
    if (!script || !script->RunString("import ClientSample"))
        client->ExitWith(1, "the sample script " + root + "Data/Script/ClientSample.py could not be imported (its error is in " +
                                root + "Log/trace.log)");
    // The scripts' own handler registration comes with the process module; until then the
    // host registers the sample's handler of head 0x0A01.
    client->RegisterPythonNetEvent(0x0A01, const_cast<char*>("ClientSample"), const_cast<char*>("OnPacket"), false);
    client->UpdateAndInitFinish();

    std::error_code ec;
    std::filesystem::create_directories(root + "frames", ec);
    engine::Director* director = engine::Director::getInstance();
    IRenderSystem* rs = GetRenderSystem();
    int doneFrame = -1;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        rs->BeginDraw();
        director->mainLoop();
        rs->EndDraw();
        if (doneFrame < 0 && access(doneMark.c_str(), F_OK) == 0) {
            doneFrame = frame;
            systems.done = true;
        }
        if (frame == 1 || (doneFrame >= 0 && frame == doneFrame + 1)) {
            // Named by the frame number the status panel shows on it.
            const std::string png = root + "frames/client_" + std::to_string(systems.frame) + ".png";
            if (director->getOpenGLView() && director->getOpenGLView()->saveFrameToPng(png))
                std::printf("brisk_host: client frame saved to %s\n", png.c_str());
            else
                client->ExitWith(1, "the client frame could not be saved to " + png);
        }
        if (doneFrame >= 0 && frame > doneFrame + 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (doneFrame < 0) client->ExitWith(1, "the sample script did not finish within " + std::to_string(kMaxFrames) +
                                               " frames (see " + root + "Log/trace.log)");
    std::ifstream mark(doneMark);
    std::printf("brisk_host: sample script done: %s\n", std::string((std::istreambuf_iterator<char>(mark)), {}).c_str());
    std::string shellWhy;
    if (!RunShellFrames(client, root, &shellWhy)) client->ExitWith(1, shellWhy);
    client->Exit();
    return 0;
}
