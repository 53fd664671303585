// Pictures per second through the whole two-step load (file read and decode on the
// loader thread, texture upload in CheckCreate on this thread) for 200 small PNGs and
// for 20 ETC1 ".etf" files, with the time CheckCreate spends per frame as counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "BasicService.h"
#include "Engine/Director.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "FileSystem/XCEFile.h"
#include "Gl/FrameCapture.h"
#include "Gl/GlContext.h"
#include "IRenderSystem.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

// These counts set both how many files Setup writes and how many the benchmarks open, so the two
// stay in step.
constexpr int kPngCount = 200;
constexpr int kEtfCount = 20;

// Appends the four bytes in the machine's own order, unlike the PKM header below, which stores its
// sizes high byte first.
void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

// A 64x64 ETC1 picture with its alpha, inside an ".etf" of kind 3.
std::string EtfContent() {
    // Builds a 16-byte header and 16 by 16 blocks of 8 bytes, since ETC1 codes 4 by 4 pixels per
    // block: 16 + 2048 = 2064 bytes.
    auto pkm = [] {
        std::string b = "PKM 10";
        b += '\0';
        b += '\0';
        for (int v : {64, 64, 64, 64}) {
            b += char(v >> 8);
            b += char(v & 0xFF);
        }
        // The length 8 is passed because the block contains zero bytes; without it the string
        // would end at the first one.
        for (int i = 0; i < 16 * 16; ++i) b += std::string("\x8f\x48\x24\x00\x00\x00\x00\x00", 8);
        return b;
    }();
    std::string b;
    // Three header words come first, then the same PKM twice, each behind its size: 12 + 4 + 2064
    // + 4 + 2064 = 4148 bytes.
    for (uint32_t v : {3u, 0u, 0x8D641u}) Put32(b, v);
    Put32(b, uint32_t(pkm.size()));
    b += pkm;
    Put32(b, uint32_t(pkm.size()));
    b += pkm;
    return b;
}

// Prepares GL, the services and the picture files once for both benchmarks. ok turns true for good
// only when the resource manager is created as the last step, and LoadAll refuses to run without
// it.
struct Setup {
    engine::GlContext context;
    bool ok = false;
    std::string reason;
    std::string root;

    Setup() {
        ok = context.Create(&reason);
        if (!ok) return;
        engine::GLView* view = engine::GLView::create("bench");
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);

        // The process id keeps the files of two runs at the same time apart.
        root = "/tmp/brisk-picture-bench-" + std::to_string(getpid());
        boost::filesystem::create_directories(root + "/write/png");
        boost::filesystem::create_directories(root + "/write/etf");
        engine::FileUtils::getInstance()->setWritablePath(root + "/write/");
        engine::FileUtils::getInstance()->setAssetsRoot(root + "/write/");
        g_useSimulateDirectory = true;
        CreateBasicService(10, false, false)->CreateIOServer();
        __g_pRenderBasicService = __g_pBasicService;

        std::vector<uint8_t> px(32 * 32 * 4);
        for (int i = 0; i < kPngCount; ++i) {
            // The index shifts every byte, modulo 256, so the 200 pictures all differ: byte 40 is
            // 24 in picture 0 and 29 in picture 5.
            for (size_t p = 0; p < px.size(); ++p) px[p] = uint8_t(p * 7 + size_t(i));
            engine::SavePngRGBA(root + "/write/" + PngPath(i), 32, 32, px.data());
        }
        const std::string etf = EtfContent();
        XBufferPtr data(new XNetBuffer<7>());
        data->Resize(int64_t(etf.size()));
        std::memcpy(data->GetBuffer(), etf.data(), etf.size());
        for (int i = 0; i < kEtfCount; ++i) {
            const std::string path = root + "/write/etf/e" + std::to_string(i);
            XCEFileWriter::GenerateXCEFile(path + ".etf", data, "");
            // The benchmark asks for the .png name, so a file of that name is put there. It holds
            // plain text, which could not be decoded as a picture.
            std::ofstream(path + ".png") << "the .etf sibling is read instead";
        }
        ok = ResourceMgr::GetInstance()->Create();
    }
    ~Setup() {
        if (!ok) return;
        ResourceMgr::GetInstance()->Release();
        boost::system::error_code ec;
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        boost::filesystem::remove_all(root, ec);
    }

    static std::string PngPath(int i) { return "png/p" + std::to_string(i) + ".png"; }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Opens every picture, then runs frames of CheckCreate until all are ready. Unpaced,
// frames follow each other at once (the load's throughput); paced, they start every
// 16.7 ms as on the device, and the counters say what CheckCreate costs a frame.
void LoadAll(benchmark::State& state, const std::vector<std::string>& paths, bool paced) {
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.reason.c_str());
        return;
    }
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const auto frameTime = std::chrono::microseconds(16667);
    // These add up over all iterations and are turned into averages after the loop. The maximum is
    // likewise the slowest single frame of the whole run.
    double checkCreateSeconds = 0, busySeconds = 0, maxFrameSeconds = 0;
    int64_t frames = 0, busyFrames = 0;
    for (auto _ : state) {
        std::vector<boost::shared_ptr<PicResource>> pics;
        for (const std::string& path : paths) {
            boost::shared_ptr<PicResource> pic(new PicResource("", path));
            // The object cannot know its shared_ptr while it is being constructed, so it is handed
            // over here, before Open starts the load.
            pic->SetSelf(pic);
            pic->Open(false);
            pics.push_back(pic);
        }
        size_t ready = 0;
        auto nextFrame = std::chrono::steady_clock::now();
        // Bounded: a picture that fails would never become ready.
        for (int frame = 0; ready < pics.size() && frame < 100000; ++frame) {
            if (paced) {
                // Waiting for a fixed point in time, not for a fixed span, keeps the pace steady:
                // a frame that takes 5 ms is followed by a sleep of about 11.7 ms. After a late
                // frame the next one starts at once.
                std::this_thread::sleep_until(nextFrame);
                nextFrame += frameTime;
            }
            // The clock starts after the pacing sleep and stops before the states are counted, so
            // spent holds CheckCreate alone.
            const auto t0 = std::chrono::steady_clock::now();
            loader->CheckCreate();
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            size_t nowReady = 0;
            for (const auto& p : pics) nowReady += p->GetResourceState() == RS_READY ? 1 : 0;
            checkCreateSeconds += spent;
            ++frames;
            // A frame is busy when more pictures are ready after it than before. Averaging these
            // apart shows the cost of finishing pictures, which the many frames spent waiting for
            // the loader would otherwise hide.
            if (nowReady > ready) {
                busySeconds += spent;
                ++busyFrames;
            }
            if (spent > maxFrameSeconds) maxFrameSeconds = spent;
            ready = nowReady;
        }
        engine::AutoreleaseScope::DrainDefault();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
    state.counters["frames_per_load"] = double(frames) / double(state.iterations());
    // Guards against dividing by zero when no frame ran; the next counter does the same for busy
    // frames. For example, 0.5 s over 200 frames gives 2.5 ms.
    state.counters["cc_ms_per_frame"] = frames ? checkCreateSeconds * 1000.0 / double(frames) : 0;
    state.counters["cc_ms_per_busy_frame"] = busyFrames ? busySeconds * 1000.0 / double(busyFrames) : 0;
    state.counters["cc_ms_max_frame"] = maxFrameSeconds * 1000.0;
}

void BM_PngPictures(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < kPngCount; ++i) paths.push_back(Setup::PngPath(i));
    LoadAll(state, paths, state.range(0) != 0);
}
// Real time is needed because decoding runs on the loader thread and paced runs sleep, and this
// thread's CPU time would miss both. Argument 0 runs unpaced and 1 paced.
BENCHMARK(BM_PngPictures)->Arg(0)->Arg(1)->ArgName("paced")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Etc1EtfPictures(benchmark::State& state) {
    std::vector<std::string> paths;
    // Names the .png files although the content to load is in the .etf files beside them.
    for (int i = 0; i < kEtfCount; ++i) paths.push_back("etf/e" + std::to_string(i) + ".png");
    LoadAll(state, paths, state.range(0) != 0);
}
BENCHMARK(BM_Etc1EtfPictures)->Arg(0)->Arg(1)->ArgName("paced")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
