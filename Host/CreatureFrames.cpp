/*
 * Walks one creature over the sample map in real time and saves each frame in which it can be
 * seen. DrawCreatureFrames makes the map view, points gp at a HostMapGlobal holding that view,
 * adds the creature and gives it a path. It then draws the map once with the creature hidden and
 * compares every later frame with that background, so an empty frame is neither saved nor counted.
 * The creature, gp and the map view are given up in that order.
 */
#include "CreatureFrames.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "BasicClientGlobal.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "IRenderSystem.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "MapFrame.h"
#include "MapView/MapView.h"
#include "WCanvas.h"
#include "anim/AniGroup.h"
#include "resource/ResourceLoadThread.h"

namespace {

const int kFrames = kCreatureFrames;
// Twelve frames of 100 ms show about 1.2 seconds of the walk.
const int kFrameMs = 100;
// The walker's body covers far more; fewer means it was not drawn.
const size_t kMinCreaturePixels = 40;

// Counts four-byte pixels whose first three bytes differ; the fourth is ignored. Buffers of
// different sizes give 0, which the caller takes as no creature drawn.
size_t CountChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 0;
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++changed;
    return changed;
}

}  // namespace

int DrawCreatureFrames(IRenderSystem* rs, const std::string& folder) {
    MapView* view = CreateSampleMapView(rs);
    if (!view) return 0;
    HostMapGlobal global;
    global.view = view;
    IClientGlobal* saved = gp;
    gp = &global;

    int written = 0;
    {
        // The creature's pointers live in this block, so they are gone before gp is restored and
        // the map view released.
        SCreateCreatureViewContext context;
        std::strncpy(context.ResID, "walker01", sizeof(context.ResID) - 1);
        context.thingClass = gotNPC;
        boost::shared_ptr<IMapItemView> item = DisplayMgr::GetInstance()->CreateItem(MIC_CREATURE, &context);
        boost::shared_ptr<CreatureView> walker = boost::dynamic_pointer_cast<CreatureView>(item);
        XPoint start, target;
        view->WorldToTile(XPoint(200, 200), start);
        view->WorldToTile(XPoint(420, 260), target);
        if (walker && view->AddItem(start, walker)) {
            // Load the body at once so the first frame shows it.
            ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
            // The load mode belongs to the shared loader. It is synchronous for this one request
            // and then put back, so later requests load as before.
            const bool mode = loader->GetLoadMode();
            loader->SetSyncLoadMode(true);
            walker->RequestRes();
            loader->SetSyncLoadMode(mode);
            walker->SetCurrentAction(CA_RUN_PEACE, ALM_LOOP, 1.0f);
            // Starts with the creature's own tile, then goes three tiles along x and two along y;
            // neighbouring entries differ by one in a single coordinate.
            const std::vector<XPoint> path = {start, XPoint(start.x + 1, start.y), XPoint(start.x + 2, start.y),
                                              XPoint(start.x + 3, start.y), XPoint(start.x + 3, start.y + 1),
                                              XPoint(start.x + 3, start.y + 2)};
            walker->Move(&path, CD_DOWN, 0);
            engine::GLView* gl = engine::Director::getInstance()->getOpenGLView();
            WCanvas screen;
            // The map alone, to tell a drawn creature from an empty frame.
            std::vector<uint8_t> background;
            if (gl) {
                walker->SetVisible(false);
                engine::Director::getInstance()->beginFrame();
                view->OnDraw(&screen, nullptr);
                background = gl->readFramePixels();
                walker->SetVisible(true);
            }
            int empty = 0;
            for (int frame = 0; frame < kFrames && gl; ++frame) {
                // The frame's time is filled with timer checks, which let the walk advance, and
                // with CheckCreate for resources loaded meanwhile.
                const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameMs);
                while (std::chrono::steady_clock::now() < due) {
                    if (g_pTimeAxis) g_pTimeAxis->OnCheck();
                    ResourceLoadThread::GetInstance()->CheckCreate();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // The run action loops, so without this the creature would go on running on the
                // spot once its path is finished.
                if (!walker->IsMoving()) walker->SetStandAction();
                engine::Director::getInstance()->beginFrame();
                view->OnDraw(&screen, nullptr);
                char name[32];
                std::snprintf(name, sizeof name, "creature_%02d.png", frame);
                const std::vector<uint8_t> pixels = gl->readFramePixels();
                // A skipped frame leaves a gap in the numbering: if frame 3 is empty,
                // creature_03.png is not written and the result is at most 11. The counter keeps
                // the message to the first such frame.
                if (CountChangedPixels(background, pixels) < kMinCreaturePixels) {
                    if (empty++ == 0)
                        std::fprintf(stderr, "brisk_host: %s%s shows no creature: walker01 was not drawn\n",
                                     folder.c_str(), name);
                    continue;
                }
                if (gl->saveFrameToPng(folder + name)) ++written;
            }
            if (g_pTrace)
                g_pTrace->TraceLn("host creature frames: %d saved, walk %s at tile (%d,%d)", long(written),
                                  walker->IsMoving() ? "still going" : "arrived", long(walker->GetTile().x),
                                  long(walker->GetTile().y));
            view->RemoveItem(walker);
        }
    }
    // gp is put back before the view is released, so nobody can reach the released view through
    // the local global.
    gp = saved;
    DisplayMgr::GetInstance()->ReleaseMapView();
    return written;
}
