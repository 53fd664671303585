// Host program: stands in for the app that loads libBrisk.so and drives it.
// Exits 0 and prints "done" only when every service started and every frame was saved;
// otherwise it says on stderr which path, service or frame failed and exits 1.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "AnimationFrame.h"
#include "ArmatureFrame.h"
#include "ClientRun.h"
#include "BasicService.h"
#include "ChatFrame.h"
#include "ChatLineFrame.h"
#include "ControlsFrame.h"
#include "SimpleControlsFrame.h"
#include "EffectFrame.h"
#include "Engine/FileUtils.h"
#include "FormFrame.h"
#include "ListsFrame.h"
#include "Engine/TestPicture.h"
#include "Engine/TtfText.h"
#include "FileSystem/IIoServer.h"
#include "Gl/GlContext.h"
#include "HostJava.h"
#include "IRenderSystem.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "CreatureFrames.h"
#include "MagicFrame.h"
#include "MapFrame.h"
#include "PictureFrame.h"
#include "SampleData.h"
#include "SceneFrame.h"
#include "DisplayStart.h"
#include "ScriptFrame.h"
#include "resource/ResourceMgr.h"

namespace {

// Keeps the error lines of the trace: a clean run has none, so any of them fails the run
// and the first names what broke (a file that would not open or decode, a bad table row).
class ErrorLineWatch : public ITraceSink {
public:
    void OnTraceLine(const STraceInfo& info) override {
        // Filters before taking the lock, so ordinary trace lines pay only for the search.
        if (info.text.find("<error>") == std::string::npos) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The post-increment lets just the first error line see 0 and be stored; later ones raise
        // the count and leave m_first as it is.
        if (m_count++ == 0) m_first = info.text;
    }
    // After the trace has been released (it writes everything still queued).
    int Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    // Gives back a copy made under the lock; it is empty when no error line came.
    std::string First() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_first;
    }

private:
    // Guards m_count and m_first together, so that a count above 0 comes with its first line.
    std::mutex m_mutex;
    int m_count = 0;
    std::string m_first;
};

// Counts timer callbacks, so that RunOnHub can print how often its timer fired during the short
// main loop.
class FrameCounter : public ITimerSink {
public:
    void OnTimer(unsigned long timerId) override {
        ++fired;
        if (g_pTrace) g_pTrace->TraceLn("host timer %d fired (%d)", timerId, fired);
    }
    int fired = 0;
};

// Returns 1 so that a caller can end with `return Fail(...)` and pass the value on as the exit
// status. CheckSamples and DrawFrames use only the message and report failure through their own
// bool.
int Fail(const std::string& what) {
    std::fprintf(stderr, "brisk_host: %s\n", what.c_str());
    return 1;
}

// The samples folder must hold the packaged data the host copies and reads.
bool CheckSamples(const std::string& samples) {
    namespace fs = std::filesystem;
    // With an error_code, is_directory answers false for a path it can't examine instead of
    // throwing, so such a path ends in a message like a missing one.
    std::error_code ec;
    if (!fs::is_directory(samples, ec)) {
        Fail("samples folder '" + samples + "' not found");
        return false;
    }
    // The parent "Data" is tested first, so a folder without it is reported as lacking Data and
    // not one of its subfolders. The loop stops at the first missing part.
    for (const char* part : {"Data", "Data/Configs", "Data/Pic", "Data/Ani", "Data/Effect/Particle"}) {
        if (!fs::is_directory(fs::path(samples) / part, ec)) {
            Fail("'" + samples + "' is not a samples folder: it has no " + part + "/");
            return false;
        }
    }
    return true;
}

// Draws every frame into <writable>frames/; false when any could not be drawn or saved.
bool DrawFrames(IBasicService* hub, const std::string& samples, const std::string& writable) {
    // Declared before the rest, so this object is still alive at each rs->Release() below and goes
    // only when the function returns.
    engine::GlContext gl;
    std::string why;
    if (!gl.Create(&why)) {
        Fail("the GL context could not be made (" + why + ")");
        return false;
    }
    const std::string folder = writable + "frames/";
    std::error_code ec;
    // Makes missing parent folders too. A folder that is already there is no error, so a second
    // run into the same place passes.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Fail("the frames folder '" + folder + "' could not be made: " + ec.message());
        return false;
    }
    {
        // One clear reason when no frame can be written, not a "not drawn" line per frame.
        const std::string probe = folder + ".write_probe";
        std::FILE* f = std::fopen(probe.c_str(), "wb");
        if (!f) {
            Fail("the frames folder '" + folder + "' is not writable: " + std::strerror(errno));
            return false;
        }
        std::fclose(f);
        std::remove(probe.c_str());
    }
    // Only ever goes from true to false. A frame that fails doesn't stop the ones after it, so one
    // run names each frame that could not be drawn.
    bool ok = true;
    auto report = [&ok](bool saved, const std::string& png, const char* what) {
        if (saved) {
            std::printf("brisk_host: %s saved to %s\n", what, png.c_str());
        } else {
            Fail(std::string(what) + " not drawn: " + png);
            ok = false;
        }
    };
    const std::string test = folder + "test_picture.png";
    // Drawn before the render system starts, so this picture is tried even when that start fails
    // and the function returns early.
    report(engine::DrawTestPicture(test), test, "test picture");

    // The app's start-up font is not shipped here: a free font stands in.
    engine::SetStartupFontFile(kHostSampleFont);
    IRenderSystem* rs = StartRenderSystem(hub);
    if (!rs) {
        Fail("the render system could not be started");
        return false;
    }
    // Start-up stage 2 comes after the render system.
    if (!StartDisplayManager()) {  // it names itself on stderr
        // From StartRenderSystem on, each way out has to release rs: this early return does it
        // here, the normal path at the end.
        rs->Release();
        return false;
    }
    const std::string effects = folder + "effects.png";
    report(DrawEffectFrame(samples, effects), effects, "particles and text");
    const std::string animation = folder + "animation.png";
    report(DrawAnimationFrame(animation), animation, "sample animation and text");
    const std::string pictures = folder + "pictures.png";
    report(DrawPictureFrame(rs, pictures), pictures, "sample pictures");
    const std::string form = folder + "form.png";
    report(DrawFormFrame(hub, rs, form), form, "sample form");
    const std::string map = folder + "map.png";
    report(DrawMapFrame(rs, map), map, "sample map");
    // The function gets the folder, not a file name; "controls.png" is passed here only for the
    // message.
    report(DrawControlsFrames(hub, rs, folder), folder + "controls.png", "sample buttons and their opening effect");
    const std::string simple = folder + "simple_controls.png";
    report(DrawSimpleControlsFrame(hub, rs, simple), simple, "sample simple controls");
    // The call gives back a number, and anything but kCreatureFrames fails the run, so a partly
    // written series does not pass. "creature_NN.png" is just the label in the message.
    report(DrawCreatureFrames(rs, folder) == kCreatureFrames, folder + "creature_NN.png", "walking creature frames");
    const std::string chat = folder + "chat.png";
    report(DrawChatFrame(hub, rs, chat), chat, "sample chat");
    report(DrawChatLineFrame(hub, rs, folder + "chat_line.png"), folder + "chat_line.png", "typed chat line");
    const std::string lists = folder + "lists.png";
    report(DrawListsFrame(hub, rs, lists), lists, "sample list box, tree, item slot and progress bar");
    const std::string magic = folder + "magic.png";
    report(DrawMagicFrame(magic), magic, "sample magic effect");
    const std::string scene = folder + "scene.png";
    report(DrawSceneFrame(rs, scene), scene, "sample scene with creatures, a magic and screen effects");
    const std::string armature = folder + "armature.png";
    report(DrawArmatureFrame(rs, armature), armature, "armature creature and a creature model window");
    rs->Release();
    return ok;
}

// Everything after the service hub: the trace, the timer axis, the resource manager, the
// sample data and the frames. Nonzero after a message on stderr when a part failed.
int RunOnHub(IBasicService* hub, const std::string& samples, const std::string& writable, ErrorLineWatch* watch) {
    // The early returns from here to the resource manager hand 1 to main, which still releases the
    // hub and then looks at the error lines.
    IIoServer* io = hub->CreateIOServer();
    if (!io) return Fail("the IO server could not be started");
    if (!hub->CreateTrace("Log\\trace.log"))
        return Fail("the trace log could not be started: " + writable + "Log/trace.log");
    // Set before the resource manager, the sample data and the scripts start, so that error lines
    // from those steps reach the watch and fail the run.
    if (g_pTrace) g_pTrace->SetTraceSink(watch);
    ITimeAxis* axis = hub->CreateTimeAxis(7500, 10, true);
    if (!axis) return Fail("the timer axis could not be started");
    if (g_pTrace) g_pTrace->TraceLn("brisk_host: storage root %s", io->GetResStorageFullPath());

    // The resource manager, then the sample object script and table through it.
    if (!ResourceMgr::GetInstance()->Create()) return Fail("the resource manager could not be started");
    // From here on a failure is noted in status instead of returned at once, so that the Release
    // of the resource manager at the end is always reached.
    int status = 0;
    // A failed copy skips LoadSampleData because of the ||. After a good copy, any result other
    // than 2 counts as failure.
    if (!CopyPackagedData(samples, writable) || LoadSampleData() != 2) status = 1;

    // The script host on the sample scripts (Data/Script) and their function table.
    const std::string answer = RunSampleScripts();
    // An empty answer is the failure signal of the script host; any other text is printed and
    // accepted without checking its content.
    if (answer.empty()) {
        Fail("the script host did not answer from " + writable + "Data/Script");
        status = 1;
    } else {
        std::printf("brisk_host: sample script answered: %s\n", answer.c_str());
    }

    // A few frames of the main loop: the timer axis fires due timers.
    {
        FrameCounter counter;
        axis->SetTimer(1, &counter, 20, "host frame timer", false);
        // Ten sleeps of 16 ms make the loop last at least 160 ms. The number of firings is only
        // printed: even 0 does not change the status.
        for (int frame = 0; frame < 10; ++frame) {
            axis->OnCheck();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // Has to come before the block ends: the axis was given the address of counter, which
        // lives on this block's stack.
        axis->KillTimer(1, &counter);
        std::printf("brisk_host: timer fired %d times in 10 frames\n", counter.fired);
    }

    // Frames are drawn only when the data and the script passed. With status already 1 the &&
    // skips DrawFrames, and the run goes straight to the release.
    if (status == 0 && !DrawFrames(hub, samples, writable)) status = 1;
    ResourceMgr::GetInstance()->Release();
    return status;
}

// Shared by --help, which prints it to stdout and exits 0, and by Usage, which prints it to stderr
// after the complaint and returns 2. The limits named here are repeated as numbers in main, so
// change both together.
const char kUsage[] =
    "usage: brisk_host [samples folder] [writable folder]\n"
    "         runs the host on the sample data and saves its frames\n"
    "         (defaults: samples, and a new folder under the system's temporary folder)\n"
    "       brisk_host --client [assets folder] [writable folder] [sample server port]\n"
    "                  [--package <app package zip>] [--frames <running frames>] [--map-only]\n"
    "         boots the client through its start-up screen\n"
    "         --package   the app package for the first-run copy\n"
    "         --frames    running frames in which the sample script must finish (1-100000, default 90)\n"
    "         --map-only  the shell's tour ends with the map's frame\n"
    "       brisk_host --protocol <file>\n"
    "         writes the network settings for the sample server into <file>\n"
    "       brisk_host --help\n";

// A wrong call: what is wrong, then the usage, status 2.
int Usage(const std::string& what) {
    // An empty `what` prints the usage alone.
    if (!what.empty()) std::fprintf(stderr, "brisk_host: %s\n", what.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // keeps its lines in order with stderr's in one log
    // Empty when there are no arguments, which matches no mode and leads to the sample run with
    // its default folders. A mode is recognised only as the first argument.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--help" || mode == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Handled before the Java side or any service starts, so writing the settings file needs
    // neither samples nor a writable folder.
    if (mode == "--protocol") {
        if (argc < 3 || argv[2][0] == '\0') return Usage("--protocol needs the file to write");
        if (argc > 3) return Usage(std::string("unexpected argument '") + argv[3] + "'");
        if (!WriteProtocolJson(argv[2]))
            return Fail(std::string("the network settings could not be written to '") + argv[2] + "': " +
                        std::strerror(errno));
        return 0;
    }
    if (mode == "--client") {
        ClientBoot boot;
        // Arguments that are not options are collected here in order, so options may stand before,
        // between or after them. Their position alone decides the meaning: assets, writable
        // folder, port.
        std::vector<std::string> places;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--package" || a == "--frames") {
                if (i + 1 >= argc) return Usage(a + " needs a value");
                // Steps i past the value, so the loop does not read it again as an argument. The
                // value is taken as it stands, even when it begins with '-'.
                const std::string value = argv[++i];
                if (a == "--package") {
                    boot.package = value;
                } else {
                    char* end = nullptr;
                    const long n = std::strtol(value.c_str(), &end, 10);
                    // The whole text must be a number: "90x" parses as 90 but leaves end at 'x'
                    // and is refused. An empty value needs its own test, since end then points at
                    // the terminator as it does after a good number. A number too large for long
                    // comes back as LONG_MAX and fails the range, and the upper limit keeps the
                    // cast to int exact.
                    if (value.empty() || *end != '\0' || n < 1 || n > 100000)
                        return Usage("--frames takes a count of frames from 1 to 100000, not '" + value + "'");
                    boot.runningFrames = static_cast<int>(n);
                }
            } else if (a == "--map-only") {
                boot.mapOnly = true;
            } else if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (a.compare(0, 1, "-") == 0 && a.size() > 1) {
                return Usage("unknown option '" + a + "'");
            } else if (places.size() >= 3) {
                return Usage("unexpected argument '" + a + "'");
            } else {
                places.push_back(a);
            }
        }
        if (places.size() > 0) boot.assets = places[0];
        if (places.size() > 1) boot.writable = places[1];
        if (places.size() > 2) {
            char* end = nullptr;
            const long port = std::strtol(places[2].c_str(), &end, 10);
            // The same whole-text rule as for --frames: "8080" passes, while "0", "70000" and
            // "80a" are refused.
            if (places[2].empty() || *end != '\0' || port < 1 || port > 65535)
                return Usage("the sample server port must be a number from 1 to 65535, not '" + places[2] + "'");
            boot.port = static_cast<int>(port);
        }
        std::error_code ec;
        // Tested before the Java side starts. When no folder was given, this checks the value
        // ClientBoot starts with.
        if (!std::filesystem::is_directory(boot.assets, ec))
            return Fail("the assets folder '" + boot.assets + "' is not a folder");
        std::string why;
        if (!StartHostJava(&why)) return Fail("the Java side could not be started: " + why);
        return RunSampleClient(boot);
    }
    // Looks at all arguments before anything starts, so a wrong call creates no folder. Positions
    // 1 and 2 are the two folders and a third is refused. A "--client" after a folder also ends
    // here as an unknown option.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() > 1 && a[0] == '-') return Usage("unknown option '" + a + "'");
        if (i > 2) return Usage("unexpected argument '" + a + "'");
    }
    std::string why;
    if (!StartHostJava(&why)) return Fail("the Java side could not be started: " + why);
    const std::string samples = argc > 1 ? argv[1] : "samples";
    if (!CheckSamples(samples)) return 1;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetsRoot(samples);
    if (argc > 2) files->setWritablePath(argv[2]);
    // Read back instead of using argv[2], because the second argument may be absent. The text must
    // end in a slash: "frames/" and "Log/trace.log" are appended to it directly.
    const std::string writable = files->getWritablePath();
    std::error_code ec;
    std::filesystem::create_directories(writable, ec);
    if (ec || !std::filesystem::is_directory(writable))
        return Fail("the writable folder '" + writable + "' could not be made: " + ec.message());
    AnswerStorageQueries(writable);
    std::printf("brisk_host: assets from '%s', writable folder '%s'\n", samples.c_str(), writable.c_str());

    IBasicService* hub = CreateBasicService(10, false, false);
    if (!hub) return Fail("the service hub could not be started");
    static ErrorLineWatch watch;  // outlives the trace, which writes its last lines on release
    const int status = RunOnHub(hub, samples, writable, &watch);
    // Noted before the hub is released, as the trace ends with that release and the pointer can't
    // be asked afterwards.
    const bool traced = g_pTrace != nullptr;
    hub->Release();
    if (traced) std::printf("brisk_host: trace written to %sLog/trace.log\n", writable.c_str());
    // Tested before status, so when both failed the last message names the first traced error. It
    // also turns a run whose steps all returned 0 into a failure.
    if (watch.Count() > 0)
        return Fail("the run traced " + std::to_string(watch.Count()) + " error line(s); the first: " + watch.First());
    if (status != 0) return status;
    std::printf("brisk_host: done\n");
    return 0;
}
