// Thousands of map objects over the sample data. Each pair runs a small and a large count
// of the same work in one process, alternating which goes first; "ratio" is the cost per
// object at the small count over the cost per object at the large count (1.0 = linear,
// below 1 = the large count costs more per object), with its minimum, median and maximum
// over 9 repetitions (BenchPair.h's PairSetup):
// - creature views: heap per view of the sample walker after standing and running in
//   every direction, 200 views against 2,000;
// - flights: a frame (every flight one tile on along the same 40-tile path, then the draw
//   lists) with 500 flights against 4,000;
// - process effects: removing all through the script module, 1,000 against 100,000 on
//   204 tiles; and one frame with 100,000 effects, few of them in view, against a frame
//   with only those in view;
// - marks: the registry's heap per mark, 1,000 marks against 1,000,000;
// - font caches: two fonts drawing a new string every frame on a stepped clock, the heap's
//   growth once steady and what is left after the strings' age passes; the same with
//   creatures and process effects made and removed every frame as well.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "BasicClientGlobal.h"
#include "BasicService.h"
#include "BenchPair.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "Engine/FileUtils.h"
#include "Engine/Ref.h"
#include "FileSystem/IoServer.h"
#include "Gl/GlContext.h"
#include "IRenderSystem.h"
#include "ITimeAxis.h"
#include "MapItem/AnchorRenderEntity.h"
#include "MapView/MapView.h"
#include "IPY_GAMEPROCESS.h"
#include "ScriptMark.h"
#include "TTick.h"
#include "WCanvas.h"
#include "font/XFont.h"
#include "memory/HeapMgr.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

class QuietAxis : public ITimeAxis {
public:
    void Release() override {}
    void OnCheck() override {}
    bool SetTimer(unsigned long, ITimerSink*, unsigned long, const char*, bool) override { return true; }
    void KillTimer(unsigned long, ITimerSink*) override {}
    void KillAllTimer(ITimerSink*) override {}
    void SetNeedSlowDownTimers(long) override {}
    long GetSlowDownTimers() override { return 0; }
};

class BenchGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    IMapView* GetMapView() override { return DisplayMgr::GetInstance()->GetMapView(); }
    ITimeAxis* GetTimeAxis() override { return &axis; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }
    QuietAxis axis;
};

constexpr int kFrameW = 960, kFrameH = 640;

// The GL frame, the sample data in a writable folder, the resource and display managers
// and a 4096 x 2048 map view (4 x 4 grids) with the viewport at its top-left corner.
struct Setup {
    engine::GlContext context;
    bool ok = false;
    std::string reason;
    std::string root;
    BenchGlobal global;
    MapView* view = nullptr;

    Setup() {
        if (!context.Create(&reason)) return;
        engine::GLView* glView = engine::GLView::create("bench");
        glView->setFrameSize(kFrameW, kFrameH);
        glView->setDesignResolutionSize(kFrameW, kFrameH, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(glView);

        root = "/tmp/brisk-many-objects-bench-" + std::to_string(getpid());
        const boost::filesystem::path from = boost::filesystem::path(BRISK_BENCH_SOURCE_DIR) / "samples" / "Data";
        for (boost::filesystem::recursive_directory_iterator it(from), end; it != end; ++it) {
            const boost::filesystem::path to = root + "/write/Data/" + it->path().lexically_relative(from).string();
            if (boost::filesystem::is_directory(it->path()))
                boost::filesystem::create_directories(to);
            else
                boost::filesystem::copy_file(it->path(), to, boost::filesystem::copy_options::overwrite_existing);
        }
        engine::FileUtils::getInstance()->setWritablePath(root + "/write/");
        engine::FileUtils::getInstance()->setAssetsRoot(root + "/write/");
        g_useSimulateDirectory = true;
        CreateBasicService(10, false, false)->CreateIOServer();
        __g_pRenderBasicService = __g_pBasicService;
        g_pTimeAxis = &global.axis;
        gp = &global;
        IDisplayMgr* display = nullptr;
        if (!ResourceMgr::GetInstance()->Create() || !CreateDisplayMgr(3, &display) ||
            !GetRenderSystem()->CreateTerrainBufferCanvas(kFrameW, kFrameH)) {
            reason = "the resource or display manager did not start";
            return;
        }
        ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
        view = new MapView();
        MapCreateStruct cs;
        cs.width = 4096;
        cs.height = 2048;
        XRect viewport(0, 0, kFrameW, kFrameH);
        cs.viewport = &viewport;
        if (!view->Create(&cs)) {
            reason = "no map view";
            return;
        }
        DisplayMgr::GetInstance()->SetMapView(view);
        ok = true;
    }
    ~Setup() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(root, ec);
    }
    XPoint TileAt(int x, int y) {
        XPoint tile;
        view->WorldToTile(XPoint(x, y), tile);
        return tile;
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Runs small and large in turn, alternating which goes first; each answers its cost
// (seconds or bytes) and its object count. Counters: ratio (per-object cost small /
// large), both per-object costs; the manual time is the large side's wall time.
void RunPerObjectPair(benchmark::State& state, const std::function<double(size_t*)>& small,
                      const std::function<double(size_t*)>& large, const char* unit, double unitScale) {
    double smallCost = 0, largeCost = 0;
    size_t smallCount = 0, largeCount = 0;
    bool first = true;
    for (auto _ : state) {
        size_t a = 0, b = 0;
        double ca, cb;
        Clock::time_point l0, l1;
        if (first) {
            ca = small(&a);
            l0 = Clock::now();
            cb = large(&b);
            l1 = Clock::now();
        } else {
            l0 = Clock::now();
            cb = large(&b);
            l1 = Clock::now();
            ca = small(&a);
        }
        if (a == 0 || b == 0) {
            state.SkipWithError("a side did no work");
            return;
        }
        smallCost += ca / double(a);
        largeCost += cb / double(b);
        smallCount = a;
        largeCount = b;
        state.SetIterationTime(std::max(Seconds(l0, l1), 1e-9));
        first = !first;
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = largeCost > 0 ? smallCost / largeCost : 0;
    state.counters[std::string("small_") + unit] = smallCost / n * unitScale;
    state.counters[std::string("large_") + unit] = largeCost / n * unitScale;
    state.counters["small_count"] = double(smallCount);
    state.counters["large_count"] = double(largeCount);
}

// ---- creature views

double CreatureHeap(size_t count, size_t* made) {
    std::vector<boost::shared_ptr<CreatureView>> views;
    views.reserve(count);
    const size_t before = HeapInUse();
    for (size_t i = 0; i < count; ++i) {
        SCreateCreatureViewContext context;
        context.thingClass = gotNPC;
        std::strncpy(context.ResID, "walker01", sizeof(context.ResID) - 1);
        boost::shared_ptr<CreatureView> v =
            boost::dynamic_pointer_cast<CreatureView>(DisplayMgr::GetInstance()->CreateItem(MIC_CREATURE, &context));
        if (!v) return 0;
        v->RequestRes();
        for (enCreatureAction a : {CA_RUN_PEACE, CA_STAND_PEACE}) {
            v->SetCurrentAction(a, ALM_LOOP, 1.0f);
            for (int d = CD_UP; d <= CD_UP_LEFT; ++d) {
                v->SetDirection(static_cast<enCreatureDir>(d));
                for (long f = 0; f < 4; ++f) v->GetLocalBoundingBox(a, static_cast<enCreatureDir>(d), f);
            }
        }
        views.push_back(v);
    }
    const size_t after = HeapInUse();
    *made = views.size();
    return double(after > before ? after - before : 0);
}

void BM_CreatureViewHeap(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.reason.c_str());
        return;
    }
    size_t warm = 0;
    CreatureHeap(10, &warm);  // the sheet and tables loaded once, outside the figures
    RunPerObjectPair(
        state, [](size_t* n) { return CreatureHeap(200, n); }, [](size_t* n) { return CreatureHeap(2000, n); },
        "bytes_per_view", 1.0);
}
BENCHMARK(BM_CreatureViewHeap)->Apply(PairSetup)->Iterations(2);

// ---- flights on one path

class Flight : public AnchorRenderEntity<IMapItemView> {
public:
    bool Create(SMapItemViewCreateContext*) override { return true; }
    void OnDraw(ICanvas*, const XPoint&, unsigned long) override {}
    XRect GetLocalBoundingBox() override { return XRect(0, 0, 16, 16); }
    boost::shared_ptr<IResource> RequestRes() override { return {}; }
    size_t step = 0;
};

constexpr size_t kPathTiles = 40;

// count flights spread along one 40-tile path, then `frames` frames in which each moves
// one tile on (wrapping) and the draw lists are rebuilt; the frames' time.
double FlightFrames(size_t count, int frames, size_t* moved) {
    Setup& s = TheSetup();
    std::vector<XPoint> path;
    for (int i = 0; path.size() < kPathTiles; ++i) {
        const XPoint t = s.TileAt(100 + 12 * i, 100 + 6 * i);
        if (std::find(path.begin(), path.end(), t) == path.end()) path.push_back(t);
    }
    std::vector<boost::shared_ptr<Flight>> flights;
    for (size_t i = 0; i < count; ++i) {
        auto f = boost::make_shared<Flight>();
        f->step = i % kPathTiles;
        if (!s.view->AddItem(path[f->step], f)) return 0;
        flights.push_back(f);
    }
    size_t moves = 0;
    const auto t0 = Clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        for (const auto& f : flights) {
            f->step = (f->step + 1) % kPathTiles;
            if (s.view->MoveItem(path[f->step], f)) ++moves;
        }
        s.view->UpdateRenderObjectList();
    }
    const double t = Seconds(t0, Clock::now());
    size_t standing = 0;
    for (const XPoint& tile : path) standing += size_t(s.view->GetTile(tile)->GetLayerCount());
    for (const auto& f : flights) s.view->RemoveItem(f);
    // Same work: every flight moved every frame and stood on the path.
    *moved = moves == count * size_t(frames) && standing == count ? moves : 0;
    return t;
}

void BM_FlightsOnOnePath(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.reason.c_str());
        return;
    }
    RunPerObjectPair(
        state, [](size_t* n) { return FlightFrames(500, 64, n); }, [](size_t* n) { return FlightFrames(4000, 8, n); },
        "us_per_flight_frame", 1e6);
}
BENCHMARK(BM_FlightsOnOnePath)->Apply(PairSetup)->Iterations(4);

// ---- process effects

// 204 tiles: 12 rows of 17 along the top of the map, the first 3 x 4 of them in view.
std::vector<XPoint> EffectTiles() {
    std::vector<XPoint> tiles;
    Setup& s = TheSetup();
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 17; ++c) tiles.push_back(s.TileAt(c < 4 && r < 3 ? 120 + 150 * c : 1100 + 150 * c, 100 + 150 * r));
    return tiles;
}

std::vector<intptr_t> MakeEffects(size_t count) {
    static const std::vector<XPoint> tiles = EffectTiles();
    IPY_GAMEPROCESS process;
    std::vector<intptr_t> marks;
    marks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const XPoint& t = tiles[i % tiles.size()];
        const intptr_t m = process.CreateProcessEffectObj("ring", t.x, t.y);
        if (m == 0) break;
        marks.push_back(m);
    }
    return marks;
}

double RemoveEffects(size_t count, size_t* removed) {
    std::vector<intptr_t> marks = MakeEffects(count);
    IPY_GAMEPROCESS process;
    const size_t listed = TheSetup().view->GetMapContainer().GetMapItemList().size();
    const auto t0 = Clock::now();
    for (intptr_t m : marks) process.RemoveProcessEffectObj(m);
    const double t = Seconds(t0, Clock::now());
    const bool allMade = marks.size() == count;
    const bool allGone = TheSetup().view->GetMapContainer().GetMapItemList().size() + count == listed;
    if (!allMade || !allGone) fprintf(stderr, "effects: made %zu of %zu, %zu listed before, %zu after\n", marks.size(), count, listed, TheSetup().view->GetMapContainer().GetMapItemList().size());
    *removed = allMade && allGone ? count : 0;
    return t;
}

void BM_ProcessEffectRemoval(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.reason.c_str());
        return;
    }
    RunPerObjectPair(
        state, [](size_t* n) { return RemoveEffects(1000, n); }, [](size_t* n) { return RemoveEffects(100000, n); },
        "us_per_effect", 1e6);
}
BENCHMARK(BM_ProcessEffectRemoval)->Apply(PairSetup)->Iterations(2);

// Median frame time with 100,000 effects (on 204 tiles, 12 of them in view), and with only
// the effects of the tiles in view.
void BM_FrameWithManyEffects(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.reason.c_str());
        return;
    }
    WCanvas screen;
    auto frame = [&] {
        const auto t0 = Clock::now();
        engine::Director::getInstance()->beginFrame();
        s.view->OnDraw(&screen, nullptr);
        engine::Director::getInstance()->endFrame();
        engine::AutoreleaseScope::DrainDefault();
        return Seconds(t0, Clock::now());
    };
    IPY_GAMEPROCESS process;
    std::vector<intptr_t> all = MakeEffects(100000);
    std::vector<intptr_t> inView, outside;
    for (size_t i = 0; i < all.size(); ++i) {
        const size_t tile = i % 204;
        ((tile / 17) < 3 && (tile % 17) < 4 ? inView : outside).push_back(all[i]);
    }
    std::vector<double> many, few;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) many.push_back(frame());
        state.SetIterationTime(many.back());
    }
    for (intptr_t m : outside) process.RemoveProcessEffectObj(m);
    for (int i = 0; i < 5 * int(state.iterations()); ++i) few.push_back(frame());
    for (intptr_t m : inView) process.RemoveProcessEffectObj(m);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    state.counters["frame_ms_100000"] = median(many) * 1e3;
    state.counters["frame_ms_in_view_only"] = median(few) * 1e3;
    state.counters["effects_in_view"] = double(inView.size());
    state.counters["ratio"] = median(many) > 0 ? median(few) / median(many) : 0;
}
BENCHMARK(BM_FrameWithManyEffects)->Apply(PairSetup)->Iterations(2);

// ---- marks

double s_firstLargeBytesPerMark = 0;

double MarkHeap(size_t count, size_t* made) {
    static std::vector<char> objects(1000000);
    const size_t before = HeapInUse();
    for (size_t i = 0; i < count; ++i) RegisterMark(&objects[i], "IMapItemView");
    const size_t after = HeapInUse();
    static double firstLarge = 0;  // the first large run also grows the registry's tables
    if (count >= 1000000 && firstLarge == 0) firstLarge = double(after - before) / double(count);
    s_firstLargeBytesPerMark = firstLarge;
    size_t live = 0;
    for (size_t i = 0; i < count; i += 997) live += LookupMark(MakeMark(&objects[i]), "IMapItemView") != nullptr;
    for (size_t i = 0; i < count; ++i) UnregisterMark(&objects[i]);
    *made = live == (count + 996) / 997 ? count : 0;
    return double(after > before ? after - before : 0);
}

void BM_MarkRegistryHeap(benchmark::State& state) {
    RunPerObjectPair(
        state, [](size_t* n) { return MarkHeap(1000, n); }, [](size_t* n) { return MarkHeap(1000000, n); },
        "bytes_per_mark", 1.0);
    state.counters["first_large_bytes_per_mark"] = s_firstLargeBytesPerMark;
}
BENCHMARK(BM_MarkRegistryHeap)->Apply(PairSetup)->Iterations(2);

// ---- font caches on a stepped clock

// The soaks draw with two sizes of one system font.
const char* const kSoakFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool SoakReady(benchmark::State& state, const Setup& s) {
    if (s.ok && access(kSoakFont, R_OK) == 0) return true;
    state.SkipWithError(s.ok ? "no DejaVuSans.ttf" : s.reason.c_str());
    return false;
}

void MakeSoakFonts(XFont& a, XFont& b) {
    a.Create(kSoakFont, 14, false, false, false, FONT_TYPE_SYSTEM);
    b.Create(kSoakFont, 20, false, false, false, FONT_TYPE_SYSTEM);
}

// The heap over a soak: 20,000 churn frames `frame(i, true)` from `from`, then `calm()`
// and 1,000 quiet frames `frame(i, false)` (16 s on the stepped clock).
struct SoakHeap {
    double growth = 0;  // MB over the second half of the churn
    double left = 0;    // MB after the quiet against the start
    double seconds = 0;
};
template <class Frame, class Calm>
SoakHeap MeasureSoak(int from, Frame& frame, Calm calm) {
    const size_t start = HeapInUse();
    size_t half = 0;
    const auto t0 = Clock::now();
    for (int i = from; i < from + 20000; ++i) {
        if (i == from + 10000) half = HeapInUse();
        frame(i, true);
    }
    const size_t end = HeapInUse();
    calm();
    for (int i = 0; i < 1000; ++i) frame(i, false);
    SoakHeap h;
    h.seconds = Seconds(t0, Clock::now());
    h.growth = (double(end) - double(half)) / 1e6;
    h.left = (double(HeapInUse()) - double(start)) / 1e6;
    return h;
}

// Two fonts, each drawing one new string a frame for 20,000 frames of 16 ms, then 1,000
// quiet frames (16 s) that draw one steady string each. Counters: heap growth per 10,000
// frames over the second half of the churn, and the heap after the quiet against the start.
void BM_FontCacheSoak(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!SoakReady(state, s)) return;
    double growth = 0, left = 0;
    for (auto _ : state) {
        std::atomic<int64_t> clock(4102444800000LL);
        XSetTestClock(&clock);
        {
            XFont a, b;
            MakeSoakFonts(a, b);
            const WPixel white(255, 255, 255);
            auto frame = [&](int i, bool churn) {
                engine::Director::getInstance()->beginFrame();
                char text[32] = "steady";
                if (churn) std::snprintf(text, sizeof(text), "line %06d", i);  // one width: same-sized textures
                a.DrawString(100, 100, text, white, nullptr, 255);
                b.DrawString(100, 200, text, white, nullptr, 255);
                engine::Director::getInstance()->endFrame();
                engine::AutoreleaseScope::DrainDefault();  // as the main loop's frame ends
                clock += 16;
            };
            for (int i = 0; i < 50; ++i) frame(-1, false);  // the fonts' first textures and glyph caches
            const SoakHeap h = MeasureSoak(0, frame, [] {});
            state.SetIterationTime(h.seconds);
            state.counters["strings_held_after_quiet"] = double(a.GetCacheSize() + b.GetCacheSize());
            growth = h.growth;
            left = h.left;
        }
        XSetTestClock(nullptr);
    }
    state.counters["heap_mb_per_10000_frames"] = growth;
    state.counters["heap_mb_after_quiet_vs_start"] = left;
}
BENCHMARK(BM_FontCacheSoak)->Apply(PairSetup)->Iterations(1)->Repetitions(3);

}  // namespace

// The native side of a long session on the stepped clock: every frame two fonts draw a
// new string, a creature is put on the map (the one of 50 frames ago leaves it), a process
// effect starts through the script module (the one of 30 frames ago is removed), and the
// map view makes its draw lists (every tenth frame draws the whole map). 20,000 frames, then 1,000 quiet ones (16 s) with nothing made.
// Counters as the font soak's.
void BM_NativeChurnSoak(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!SoakReady(state, s)) return;
    double growth = 0, left = 0;
    for (auto _ : state) {
        std::atomic<int64_t> clock(4102444800000LL);
        XSetTestClock(&clock);
        {
            XFont a, b;
            MakeSoakFonts(a, b);
            WCanvas screen;
            IPY_GAMEPROCESS process;
            std::vector<boost::shared_ptr<CreatureView>> creatures(50);
            std::vector<intptr_t> effects(30, 0);
            const WPixel white(255, 255, 255);
            size_t made = 0;
            auto frame = [&](int i, bool churn) {
                engine::Director::getInstance()->beginFrame();
                char text[32] = "steady";
                if (churn) {
                    std::snprintf(text, sizeof(text), "line %06d", i);
                    boost::shared_ptr<CreatureView>& slot = creatures[size_t(i) % creatures.size()];
                    if (slot) s.view->RemoveItem(slot);
                    SCreateCreatureViewContext context;
                    context.thingClass = gotNPC;
                    std::strncpy(context.ResID, "walker01", sizeof(context.ResID) - 1);
                    slot = boost::dynamic_pointer_cast<CreatureView>(
                        DisplayMgr::GetInstance()->CreateItem(MIC_CREATURE, &context));
                    if (slot && s.view->AddItem(s.TileAt(100 + 13 * (i % 60), 100 + 7 * (i % 50)), slot)) {
                        slot->SetCurrentAction(i % 2 ? CA_RUN_PEACE : CA_STAND_PEACE, ALM_LOOP, 1.0f);
                        slot->SetDirection(static_cast<enCreatureDir>(i % 8));
                        ++made;
                    }
                    intptr_t& effect = effects[size_t(i) % effects.size()];
                    if (effect) process.RemoveProcessEffectObj(effect);
                    const XPoint t = s.TileAt(120 + 11 * (i % 70), 120 + 9 * (i % 40));
                    effect = process.CreateProcessEffectObj("ring", t.x, t.y);
                    made += effect != 0;
                }
                if (i % 10 == 0)
                    s.view->OnDraw(&screen, nullptr);  // a whole map frame now and then: GL's pace here
                else
                    s.view->UpdateRenderObjectList();
                a.DrawString(100, 100, text, white, nullptr, 255);
                b.DrawString(100, 200, text, white, nullptr, 255);
                engine::Director::getInstance()->endFrame();
                engine::AutoreleaseScope::DrainDefault();
                HeapMgr::GetInstance()->CheckDelete();  // the main loop's deferred deletions
                clock += 16;
            };
            for (int i = 0; i < 100; ++i) frame(i, true);  // every slot filled once: the steady state
            const SoakHeap h = MeasureSoak(100, frame, [&] {
                for (auto& c : creatures) s.view->RemoveItem(c);
                creatures.clear();
                for (intptr_t e : effects) process.RemoveProcessEffectObj(e);
            });
            state.SetIterationTime(h.seconds);
            growth = h.growth;
            left = h.left;
            if (made != 2 * 20100) state.SkipWithError("a creature or an effect was not made");
        }
        XSetTestClock(nullptr);
    }
    state.counters["heap_mb_per_10000_frames"] = growth;
    state.counters["heap_mb_after_quiet_vs_start"] = left;
}
BENCHMARK(BM_NativeChurnSoak)->Apply(PairSetup)->Iterations(1)->Repetitions(3);
