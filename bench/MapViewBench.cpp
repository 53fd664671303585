// The map view with 500 static pictures in view. Each pair times its baseline and the map
// view in alternating order in one run (BenchPair.h: ratio = baseline / map view):
// - the draw-order pass (filtering and the stable sort per layer) against std::sort of
//   the same 500 items by the same comparison (their sort segments never cross here);
// - the whole map view frame against drawing 500 engine sprites of the same texture at
//   the same places: each side answers the vertices it handed to GL, and before timing
//   the two frames must be equal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "BenchPair.h"
#include "FrameCompare.h"
#include "Engine/Director.h"
#include "Engine/Sprite.h"
#include "Engine/Texture.h"
#include "Gl/GlContext.h"
#include "MapItem/AnchorRenderEntity.h"
#include "MapView/DrawOrder.h"
#include "MapView/MapView.h"
#include "SpriteBitmap.h"
#include "WCanvas.h"

namespace {

constexpr int kItems = 500;

// A 16 by 16 picture whose bottom middle sits on the point it is drawn at. Without a bitmap it
// draws nothing, so the draw-order benchmark can run without GL.
class PictureItem : public AnchorRenderEntity<IMapItemView> {
public:
    bool Create(SMapItemViewCreateContext*) override { return true; }
    void OnDraw(ICanvas* canvas, const XPoint& p, unsigned long) override {
        if (bitmap) bitmap->Draw(canvas, p.x - 8, p.y - 16);
    }
    XRect GetLocalBoundingBox() override { return XRect(0, 0, 16, 16); }
    boost::shared_ptr<IResource> RequestRes() override { return bitmap; }
    void SetSortPoints(XPoint a, XPoint b) {
        m_sortPoint1 = a;
        m_sortPoint2 = b;
    }
    boost::shared_ptr<IBitmap> bitmap;
};

// Built once and shared by both benchmarks. When no context can be created, gl stays false,
// texture stays null and the items get no bitmaps, but the map view and its 500 items still exist.
struct Scene {
    engine::GlContext context;
    bool gl = false;
    std::string reason;
    MapView* view = new MapView();
    std::vector<boost::shared_ptr<PictureItem>> items;
    engine::Texture* texture = nullptr;

    Scene() {
        gl = context.Create(&reason);
        if (gl) {
            engine::GLView* glView = engine::GLView::create("bench");
            glView->setFrameSize(960, 640);
            glView->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::NoBorder);
            engine::Director::getInstance()->setOpenGLView(glView);
            // Every byte is the same, so a pixel covered by several pictures depends on how many
            // cover it and not on their order. That lets sprites drawn in list order match the map
            // view's sorted drawing.
            std::vector<uint8_t> px(16 * 16 * 4, 200);
            texture = engine::Texture::create();
            texture->initWithData(px.data(), engine::PF_RGBA8888, 16, 16, engine::Size(16, 16));
            // The pointer is kept past the drain at the end of this constructor, so the scene
            // holds its own reference.
            texture->retain();
        }
        MapCreateStruct cs;
        cs.width = 2048;
        cs.height = 1024;
        XRect viewport(0, 0, 960, 640);
        cs.viewport = &viewport;
        view->Create(&cs);
        for (int i = 0; i < kItems; ++i) {
            auto item = boost::make_shared<PictureItem>();
            XPoint tile;
            // The steps scatter the items while keeping them inside the 960 by 640 view: x runs
            // from 20 to 939 and y from 20 to 619. Item 30, for example, is asked for at (210,
            // 410).
            view->WorldToTile(XPoint(20 + (i * 37) % 920, 20 + (i * 53) % 600), tile);
            view->AddItem(tile, item);
            // Horizontal segments at distinct heights, listed in no particular order.
            const int y = (i * 7919) % 100000;
            // 7919 and 100000 share no factor, so no two items get the same height: item 12 gets
            // 95028 and item 13 gets 2947. Without ties, the comparison leaves just one right
            // order.
            item->SetSortPoints(XPoint(0, y), XPoint(16, y));
            if (texture) {
                boost::shared_ptr<SpriteBitmap> b(new SpriteBitmap("", "bench.png"));
                b->SetSprite(EngineObjectPtr<EngineSprite>(EngineSprite::createWithTexture(texture)));
                item->bitmap = b;
            }
            items.push_back(item);
        }
        engine::AutoreleaseScope::DrainDefault();
    }
};

// The first call builds the scene. Both benchmarks call this before RunPair, which keeps the
// construction out of the timed code.
Scene& GetScene() {
    static Scene scene;
    return scene;
}

void BM_DrawOrderPassVsStdSort(benchmark::State& state) {
    Scene& scene = GetScene();
    std::vector<IMapItemView*> same;
    for (auto& i : scene.items) same.push_back(i.get());
    RunPair(
        state,
        [&] {
            // Each round sorts a fresh copy, otherwise later rounds would sort a list already in
            // order. The baseline's time therefore includes copying 500 pointers.
            std::vector<IMapItemView*> copy = same;
            std::sort(copy.begin(), copy.end(), RenderObjectComparator());
            benchmark::DoNotOptimize(copy.data());
            return copy.size();
        },
        [&] {
            scene.view->UpdateRenderObjectList();
            size_t drawn = 0;
            // The sum over the layers is this side's answer, to set against the baseline's 500. An
            // item lost in filtering would make it smaller.
            for (const auto& layer : scene.view->GetBodyLayers()) drawn += layer.second.size();
            return drawn;
        });
    state.counters["items_drawn"] = double(same.size());
}

void BM_MapViewFrameVsRawSprites(benchmark::State& state) {
    Scene& scene = GetScene();
    if (!scene.gl) {
        state.SkipWithError(("no EGL display: " + scene.reason).c_str());
        return;
    }
    std::vector<engine::Sprite*> sprites;
    for (auto& item : scene.items) {
        engine::Sprite* s = engine::Sprite::createWithTexture(scene.texture);
        // The place is read back from the item, because it was added by tile and not by the exact
        // point computed in the scene.
        const XPoint p = item->GetWorld();
        // Here y counts upwards from the bottom and the position is the sprite's middle. For p.y =
        // 100 the map view's picture spans 84 to 100 with its middle at 92, and 640 - 92 is 548,
        // the same as 640 - 100 + 8.
        s->setPosition(float(p.x), float(640 - p.y + 8));
        // Keeps the sprite alive through the drain below; the loop at the end of the function
        // gives the reference back.
        s->retain();
        sprites.push_back(s);
    }
    engine::AutoreleaseScope::DrainDefault();
    WCanvas screen;
    engine::Director* director = engine::Director::getInstance();
    auto rawSprites = [&] {
        director->beginFrame();
        for (engine::Sprite* s : sprites) s->visit();
        director->endFrame();
        // Waits until GL has finished the frame, so the time covers the drawing and not just the
        // queueing of commands. The map view's side does the same.
        glFinish();
        return benchframe::DrawnOf(director->getFrameStats());
    };
    auto mapFrame = [&] {
        director->beginFrame();
        scene.view->OnDraw(&screen, nullptr);
        director->endFrame();
        glFinish();
        return benchframe::DrawnOf(director->getFrameStats());
    };
    // The order matters: the raw frame must be read back before the map view draws over it. An
    // empty answer from Compare means the frames are equal, and only then is the pair timed.
    rawSprites();
    const std::vector<uint8_t> raw = benchframe::ReadFrame();
    mapFrame();
    const std::string wrong = benchframe::Compare(raw, benchframe::ReadFrame(), 960, 640);
    if (wrong.empty())
        RunPair(state, rawSprites, mapFrame);
    else
        state.SkipWithError(("the frames differ: " + wrong).c_str());
    for (engine::Sprite* s : sprites) s->release();
}

BENCHMARK(BM_DrawOrderPassVsStdSort)->Unit(benchmark::kMicrosecond)->Apply(PairSetup);
BENCHMARK(BM_MapViewFrameVsRawSprites)->Unit(benchmark::kMillisecond)->Apply(PairSetup);

}  // namespace
