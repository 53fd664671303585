// Host program: stands in for the app that loads libBrisk.so and drives it.
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>

#include "AnimationFrame.h"
#include "BasicService.h"
#include "Engine/FileUtils.h"
#include "EffectFrame.h"
#include "FormFrame.h"
#include "Engine/TestPicture.h"
#include "Engine/TtfText.h"
#include "FileSystem/IIoServer.h"
#include "IRenderSystem.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "Gl/GlContext.h"
#include "HostJava.h"
#include "MagicFrame.h"
#include "MapFrame.h"
#include "PictureFrame.h"
#include "SampleData.h"
#include "DisplayStart.h"
#include "ScriptFrame.h"
#include "resource/ResourceMgr.h"

namespace {

class FrameCounter : public ITimerSink {
public:
    void OnTimer(unsigned long timerId) override {
        ++fired;
        if (g_pTrace) g_pTrace->TraceLn("host timer %d fired (%d)", timerId, fired);
    }
    int fired = 0;
};

}  // namespace

// brisk_host [samples folder] [writable folder]
int main(int argc, char** argv) {
    const std::string samples = argc > 1 ? argv[1] : "samples";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetsRoot(samples);
    if (argc > 2) files->setWritablePath(argv[2]);
    const std::string writable = files->getWritablePath();
    AnswerStorageQueries(writable);
    std::printf("brisk_host: assets from '%s', writable folder '%s'\n", samples.c_str(), writable.c_str());

    IBasicService* hub = CreateBasicService(10, false, false);
    if (!hub) {
        std::fprintf(stderr, "brisk_host: the service hub could not be created\n");
        return 1;
    }
    IIoServer* io = hub->CreateIOServer();
    if (!io) {
        std::fprintf(stderr, "brisk_host: the IO server could not be created\n");
        return 1;
    }
    if (!hub->CreateTrace("Log\\trace.log")) std::fprintf(stderr, "brisk_host: no trace log\n");
    ITimeAxis* axis = hub->CreateTimeAxis(7500, 10, true);
    if (!axis) {
        std::fprintf(stderr, "brisk_host: the timer axis could not be created\n");
        hub->Release();
        return 1;
    }
    if (g_pTrace) g_pTrace->TraceLn("brisk_host: storage root %s", io->GetResStorageFullPath());

    // The resource manager, then the sample object script and table through it.
    if (!ResourceMgr::GetInstance()->Create()) std::printf("brisk_host: the resource manager could not be created\n");
    CopyPackagedData(samples, writable);
    LoadSampleData();

    // The script host on the sample scripts (Data/Script) and their function table.
    const std::string answer = RunSampleScripts();
    if (answer.empty())
        std::printf("brisk_host: the sample scripts did not answer\n");
    else
        std::printf("brisk_host: sample script answered: %s\n", answer.c_str());

    // A few frames of the main loop: the timer axis fires due timers.
    {
        FrameCounter counter;
        axis->SetTimer(1, &counter, 20, "host frame timer", false);
        for (int frame = 0; frame < 10; ++frame) {
            axis->OnCheck();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        std::printf("brisk_host: timer fired %d times in 10 frames\n", counter.fired);
    }

    // The engine's test picture, drawn headless and saved as PNG.
    {
        engine::GlContext gl;
        std::string why;
        if (!gl.Create(&why)) {
            std::printf("brisk_host: no GL context (%s): frames skipped\n", why.c_str());
        } else {
            std::error_code ec;
            std::filesystem::create_directories(writable + "frames", ec);
            const std::string png = writable + "frames/test_picture.png";
            if (engine::DrawTestPicture(png))
                std::printf("brisk_host: test picture saved to %s\n", png.c_str());
            else
                std::printf("brisk_host: test picture could not be saved\n");
            // The app's start-up font is not shipped here: a free font stands in.
            engine::SetStartupFontFile(kHostSampleFont);
            IRenderSystem* rs = StartRenderSystem(hub);
            // Start-up stage 2 comes after the render system.
            StartDisplayManager();
            const std::string effects = writable + "frames/effects.png";
            if (DrawEffectFrame(samples, effects))
                std::printf("brisk_host: particles and text saved to %s\n", effects.c_str());
            else
                std::printf("brisk_host: particles and text could not be saved\n");
            const std::string animation = writable + "frames/animation.png";
            if (DrawAnimationFrame(animation))
                std::printf("brisk_host: sample animation and text saved to %s\n", animation.c_str());
            else
                std::printf("brisk_host: sample animation could not be saved\n");
            const std::string pictures = writable + "frames/pictures.png";
            if (rs && DrawPictureFrame(rs, pictures))
                std::printf("brisk_host: sample pictures saved to %s\n", pictures.c_str());
            else
                std::printf("brisk_host: sample pictures could not be saved\n");
            const std::string form = writable + "frames/form.png";
            if (rs && DrawFormFrame(hub, rs, form))
                std::printf("brisk_host: sample form saved to %s\n", form.c_str());
            else
                std::printf("brisk_host: sample form could not be saved\n");
            const std::string map = writable + "frames/map.png";
            std::printf(rs && DrawMapFrame(rs, map) ? "brisk_host: sample map saved to %s\n"
                                                    : "brisk_host: sample map could not be saved (%s)\n",
                        map.c_str());
            const std::string magic = writable + "frames/magic.png";
            std::printf(DrawMagicFrame(magic) ? "brisk_host: sample magic effect saved to %s\n"
                                              : "brisk_host: sample magic effect could not be saved (%s)\n",
                        magic.c_str());
            if (rs) rs->Release();
        }
    }

    ResourceMgr::GetInstance()->Release();
    hub->Release();
    std::printf("brisk_host: trace written to %sLog/trace.log\n", writable.c_str());
    std::printf("brisk_host: done\n");
    return 0;
}
