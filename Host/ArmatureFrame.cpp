/*
 * Puts an armature creature on the sample map, shows a model of the same resource in a small
 * window and saves the last of ten paced frames. DrawArmatureFrame makes the map view and swaps
 * the global gp for a local one around DrawScene, which creates both creatures, starts their
 * actions, and draws the map first and the window over it. What is borrowed on the way is handed
 * back: the loader's mode, the model's window and gp.
 */
#include "ArmatureFrame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Creature/ArmatureCreatureView.h"
#include "Creature/CreaturePreview.h"
#include "CreatureFrames.h"
#include "Engine/Director.h"
#include "IRenderSystem.h"
#include "MapFrame.h"
#include "MapView/MapView.h"
#include "WCanvas.h"
#include "XWindow.h"
#include "resource/ResourceLoadThread.h"

namespace {

const int kFrames = 10;
const int kFrameMs = 100;

// A framed window that draws one creature model at its bottom centre.
class PreviewWnd : public XWindow {
public:
    explicit PreviewWnd(boost::shared_ptr<ICreaturePreview> model) : m_model(model) {}
    long OnPaint(ICanvas* canvas, XRect*) override {
        const XRect r = GetWindowXRect();
        canvas->DrawBox(r, WPixel(30, 40, 70), 0, 200);
        canvas->DrawRectangle(r, WPixel(220, 220, 240));
        m_model->SetDrawClip(&r);
        // The model stands centred, 10 above the bottom edge: a rectangle of 330..460 by 20..170
        // gives (395, 160).
        m_model->OnDraw(canvas, XPoint((r.left + r.right) / 2, r.bottom - 10), 4);
        return 1;
    }
    void OnPythonEvent(const std::string& name, PyObjectPtr) override {
        if (g_pTrace) g_pTrace->TraceLn("host preview window: %s", name);
    }

private:
    boost::shared_ptr<ICreaturePreview> m_model;
};

bool DrawScene(MapView* view, const std::string& png) {
    XPoint tile;
    view->WorldToTile(XPoint(300, 250), tile);
    SCreateCreatureViewContext context;
    std::strncpy(context.ResID, "walker01", sizeof(context.ResID) - 1);
    context.thingClass = gotNPC;
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool mode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    boost::shared_ptr<ArmatureCreatureView> armature = boost::dynamic_pointer_cast<ArmatureCreatureView>(
        DisplayMgr::GetInstance()->CreateItem(MIC_ARMATURE_CREATURE, &context));
    boost::shared_ptr<ICreaturePreview> model = DisplayMgr::GetInstance()->CreateCreaturePreview("walker01");
    // The mode goes back before the checks, so a failed creation also leaves the loader as it was
    // found.
    loader->SetSyncLoadMode(mode);
    // The tests run left to right, so AddItem is reached only when the armature and the model both
    // exist; a missing model leaves the map untouched.
    if (!armature || !armature->GetArmature() || !model || !view->AddItem(tile, armature)) {
        std::printf("brisk_host: the armature creature or the creature model could not be made\n");
        return false;
    }
    armature->SetDirection(CD_RIGHT);
    armature->PlayAction("walk", -1, -1, 1, 10000);
    // No timing in the engine stand-in: the host ends one loop itself.
    armature->GetArmature()->getAnimation()->fireMovementEvent(engine::LOOP_COMPLETE, "walk");

    PreviewWnd window(model);
    window.SetWindowRect(XRect(330, 20, 460, 170));
    model->SetNameMark("walker");
    model->SetWndMgr(&window);
    model->SetCurrentAction(CA_RUN_PEACE, false);

    engine::GLView* gl = engine::Director::getInstance()->getOpenGLView();
    WCanvas screen;
    bool saved = false;
    // Without a GL view the loop does not run at all and saved stays false, which the caller sees
    // as a failure.
    for (int frame = 0; frame < kFrames && gl; ++frame) {
        // Each frame is held back for at least 100 ms, so the ten take a second or more. Meanwhile
        // this thread polls the time axis and the loader about every 5 ms.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameMs);
        while (std::chrono::steady_clock::now() < due) {
            if (g_pTimeAxis) g_pTimeAxis->OnCheck();
            loader->CheckCreate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        engine::Director::getInstance()->beginFrame();
        view->OnDraw(&screen, nullptr);
        window.OnPaint(&screen, nullptr);
        if (frame == kFrames - 1) saved = gl->saveFrameToPng(png);
    }
    if (g_pTrace)
        g_pTrace->TraceLn("host armature frame: armature %s (%d x %d) at (%d,%d), model frame %d",
                          armature->GetArmature()->getName(), long(armature->GetArmature()->getContentSize().width),
                          long(armature->GetArmature()->getContentSize().height),
                          long(armature->GetArmature()->getPosition().x), long(armature->GetArmature()->getPosition().y),
                          long(static_cast<CreaturePreview*>(model.get())->GetAniContext().curFrame));
    // The window is a local of this function, so the model must let go of its address before the
    // window is destroyed.
    model->SetWndMgr(nullptr);
    view->RemoveItem(armature);
    return saved;
}

}  // namespace

bool DrawArmatureFrame(IRenderSystem* rs, const std::string& png) {
    MapView* view = CreateSampleMapView(rs);
    if (!view) return false;
    HostMapGlobal global;
    global.view = view;
    IClientGlobal* saved = gp;
    // global lives on this stack frame, so gp must be restored before the return. DrawScene
    // reports failure through its result, so both outcomes pass the restore and the release of the
    // map view.
    gp = &global;
    const bool ok = DrawScene(view, png);
    gp = saved;
    DisplayMgr::GetInstance()->ReleaseMapView();
    return ok;
}
