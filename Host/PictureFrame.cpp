/*
 * Sets up a render system for a fixed 480 x 320 screen, then draws three PNG pictures in several
 * ways onto a canvas and saves it. StartRenderSystem has to run first, since DrawPictureFrame
 * takes its canvas from the render system it returns. Loading is shared between two threads, so
 * the drawing starts only after a polling loop has seen each picture arrive. Failures to get the
 * canvas or a picture are reported on stderr and end in false.
 */
#include "PictureFrame.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "IRenderSystem.h"
#include "ITrace.h"
#include "XDrawCxt.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

const int kWidth = 480;
const int kHeight = 320;
const char* const kPictures[] = {"Data/Pic/gradient.png", "Data/Pic/ball.png", "Data/Pic/panel.png"};

// Frames of the main loop until every picture is ready: the loader decodes on its
// thread, CheckCreate makes the textures here.
bool WaitForPictures(std::vector<PicResourceEx>& pics) {
    // At most 200 rounds with a 5 ms sleep each, so a picture that can't load costs about one
    // second before the answer is false.
    for (int frame = 0; frame < 200; ++frame) {
        bool all = true;
        for (PicResourceEx& p : pics) {
            // The request is repeated each round, and p.pic is the sign of success: a single null
            // keeps the loop going.
            p.NeedRequest(true, false);
            if (!p.pic) all = false;
        }
        if (all) return true;
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

IRenderSystem* StartRenderSystem(IBasicService* hub) {
    // The screen size is set before the render system is created. The two nulls fill the JNI
    // environment and class arguments, as there is no Java caller here.
    Java_com_tessel_lib_Helper_nativeSetScreenParams(nullptr, nullptr, kWidth, kHeight, 1.0f);
    RSCreateContext ctx;
    ctx.basicService = hub;
    IRenderSystem* rs = XCreateRenderSystem(ctx);
    return rs;
}

bool DrawPictureFrame(IRenderSystem* rs, const std::string& png) {
    bool saved = false;
    {
        std::vector<PicResourceEx> pics;
        for (const char* path : kPictures) pics.emplace_back(path);
        boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kWidth, kHeight);
        if (!canvas) {
            std::fprintf(stderr, "brisk_host: no %d x %d canvas for the sample pictures\n", kWidth, kHeight);
        } else if (!WaitForPictures(pics)) {
            for (const PicResourceEx& p : pics)
                if (!p.pic) std::fprintf(stderr, "brisk_host: sample picture %s did not load\n", p.path.c_str());
        } else {
            PicResource& gradient = *pics[0].pic;
            PicResource& ball = *pics[1].pic;
            canvas->BeginDraw(WPixel(24, 26, 40));
            // Plain draws at canvas points (top-left origin, y down).
            gradient.Draw(canvas.get(), 16, 16);
            ball.Draw(canvas.get(), 96, 24);
            // Draw contexts: scale and rotation, alpha, tint, gray, a clip.
            XDrawCxt cxt;
            cxt.scaleX = cxt.scaleY = 1.5f;
            cxt.rotation = 30;
            gradient.Draw(canvas.get(), 230, 70, &cxt);
            // One context serves all five special draws, so it is reset between them; otherwise
            // the scale and rotation would carry over into the alpha sample.
            cxt.Reset();
            cxt.alpha = 128;
            ball.Draw(canvas.get(), 330, 70, &cxt);
            cxt.Reset();
            cxt.color = WPixel(80, 255, 120);
            ball.Draw(canvas.get(), 390, 70, &cxt);
            cxt.Reset();
            cxt.grayMode = true;
            gradient.Draw(canvas.get(), 400, 150, &cxt);
            cxt.Reset();
            // The clip runs from 16 to 48 across and from 150 to 182 down, which makes the draw
            // point (32, 166) its centre.
            cxt.clip = XRect(16, 150, 48, 182);
            gradient.Draw(canvas.get(), 32, 166, &cxt);
            // A 9-slice box and lines.
            boost::shared_ptr<IScale9Bitmap> box =
                ResourceMgr::GetInstance()->CreateScale9Bitmap(pics[2].pic->GetBitmap(), XRect(8, 8, 24, 24));
            if (box) {
                box->SetSize(200, 90);
                box->Draw(canvas.get(), 150, 200, XRect(0, 0, kWidth, kHeight), nullptr);
            }
            canvas->DrawBox(XRect(380, 240, 460, 300), WPixel(230, 90, 90), 0, 255);
            canvas->DrawLine(XPoint(16, 300), XPoint(360, 300), WPixel(255, 255, 255), 0, 255);
            canvas->EndDraw();
            saved = canvas->SaveToFile(png);
            if (g_pTrace) g_pTrace->TraceLn("host picture frame: %d pictures drawn", static_cast<int>(pics.size()));
        }
    }
    return saved;
}
