/*
 * Draws the sample animation group in two directions with two lines of text, twelve times over,
 * and saves what the last frame shows. The group and the start-up fonts must both be there before
 * the first frame begins; if either is missing, the reason is printed and the result is false. The
 * director opens and closes each frame, and the canvas draws the group and the text in between.
 */
#include "AnimationFrame.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "EffectFrame.h"
#include "Engine/Director.h"
#include "Engine/Ref.h"
#include "IBasicService.h"
#include "IRenderSystem.h"
#include "ITTFont.h"
#include "WCanvas.h"
#include "anim/AniGroup.h"
#include "font/XFontMgr.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

bool DrawAnimationFrame(const std::string& png) {
    engine::AutoreleaseScope scope;
    engine::Director* director = engine::Director::getInstance();
    UseHostView();

    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool savedMode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    const std::vector<SParticleFile> particles = {{"spark.plist", XPoint(0, -10)}};
    AniGroupPtr group = boost::dynamic_pointer_cast<AniGroup>(ResourceMgr::GetInstance()->RequestResource(
        RT_PART_ANI, "Data/Ani/arrow.plist", false, "", false, &particles, false, false, false));
    // Put back before the null test, so the failing return also leaves the loader in the mode it
    // had.
    loader->SetSyncLoadMode(savedMode);
    if (!group) {
        std::fprintf(stderr, "brisk_host: sample animation Data/Ani/arrow.plist did not load\n");
        return false;
    }

    XFontMgr* fonts = XFontMgr::GetInstance();
    if (!fonts->GetDefaultFont() && !fonts->Create()) {
        std::fprintf(stderr, "brisk_host: the start-up fonts were not made\n");
        return false;
    }
    boost::shared_ptr<ITTFont> font = fonts->GetFont("system20");

    WCanvas canvas;  // the screen canvas: draws into the frame
    // A few frames at the effects' own pace, so the particles have spread by the last.
    for (int frame = 0; frame < 12; ++frame) {
        glClearColor(0.1f, 0.1f, 0.15f, 1);
        director->beginFrame();
        // frame % 2 alternates between 0 and 1, so the saved twelfth frame (frame = 11) is drawn
        // with 1.
        group->Draw(&canvas, 60, 120, 0, 2, frame % 2, nullptr, false);   // east
        group->Draw(&canvas, 200, 120, 0, 6, frame % 2, nullptr, false);  // west, mirrored
        canvas.DrawString(font.get(), 20, 30, "Brisk \xe5\x8a\xa8\xe7\x94\xbb", WPixel(255, 255, 255), 255);
        canvas.DrawString(fonts->GetDefaultFont().get(), 20, 200, "system: 18 px", WPixel(120, 220, 255), 255);
        director->endFrame();
        // No wait follows the last frame: eleven pauses of 35 ms, at least 385 ms in all.
        if (frame + 1 < 12) std::this_thread::sleep_for(std::chrono::milliseconds(35));
    }
    const bool saved = director->getOpenGLView()->saveFrameToPng(png);
    fonts->ClearFontTextureCache();
    return saved;
}
