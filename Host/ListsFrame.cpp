#include "ListsFrame.h"
#include "ScriptFrame.h"

#include <chrono>
#include <thread>

#include "FormFrame.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XItemViewBox.h"
#include "XListBox.h"
#include "XProgressBar.h"
#include "XTree.h"
#include "font/XFontMgr.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"

namespace {

void FillList(XListBox* list) {
    list->SetColCount(2);
    list->SetLineHeight(28);
    list->SetColWight(96);
    list->SetOffest(2, 4);
    const char* names[] = {"Sword", "Shield", "Potion", "Scroll", "Ring"};
    for (int r = 0; r < 5; ++r) {
        list->AddRow();
        for (int c = 0; c < 2; ++c) {
            tagDrawTextInfo t;
            t.colour = c == 0 ? WPixel(255, 242, 188) : WPixel(160, 220, 255);
            t.text = c == 0 ? names[r] : "x" + std::to_string(r + 1);
            t.x = 48;
            t.y = 6;
            list->AddItemText(r, c, t);
        }
    }
    tagDrawBmpInfo ball;
    ball.pic.path = "Data/Pic/ball.png";
    ball.x = 2;
    ball.y = 2;
    ball.cxt.scaleX = ball.cxt.scaleY = 0.5f;
    list->AddItemBmp(1, 1, ball);
    list->SetCurSel(2, 0);
}

void FillTree(XTree* tree) {
    tree->SetItemHeight(22);
    const unsigned long bag = tree->AddItem(XTree::kRoot, "Bag", 1, true, WPixel(255, 220, 120), PicResourceEx());
    tree->AddItem(bag, "Herbs", 2, false, WPixel(255, 220, 120), PicResourceEx());
    const unsigned long arms = tree->AddItem(bag, "Arms", 3, true, WPixel(255, 220, 120), PicResourceEx());
    tree->AddItem(arms, "Bow", 4, false, WPixel(255, 220, 120), PicResourceEx());
    tree->AddItem(XTree::kRoot, "Bank", 5, false, WPixel(255, 220, 120), PicResourceEx());
    tree->ExpandAll();
    tree->SetCurSel(tree->GetTreeNodeItemData(tree->FindItem(XTree::kRoot, std::string("Arms"))));
}

}  // namespace

bool DrawListsFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png) {
    boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kHostFormWidth, kHostFormHeight);
    if (!canvas) return false;
    XFontMgr* fonts = XFontMgr::GetInstance();
    if (!fonts->GetDefaultFont()) fonts->Create();
    HostWndProvider provider(hub, canvas.get());
    WndSystem::CreateWndSys(&provider);
    bool saved = false;
    XWindowPtr form = BuildScriptForm("HostLists");
    if (form) {
        form->LoadAllImage();
        XListBox* list = dynamic_cast<XListBox*>(form->FindWindowByName("List"));
        XTree* tree = dynamic_cast<XTree*>(form->FindWindowByName("Tree"));
        XItemViewBox* slot = dynamic_cast<XItemViewBox*>(form->FindWindowByName("Slot"));
        if (list) FillList(list);
        if (tree) FillTree(tree);
        if (XProgressBar* bar = dynamic_cast<XProgressBar*>(form->FindWindowByName("Bar"))) {
            bar->SetDigitalShow(true);
            bar->SetDigitalPos(70, 20);
        }
        if (slot) {
            slot->SetDrawText(BPT_RIGHT_BOTTOM, int(0xFFFFFF00), "12", "system");
            slot->AddMultiLineText(4, 24, WPixel(255, 255, 255), "Lv3", "system");
        }
        // Frames of the main loop until the pictures are in; list pictures are asked for
        // by the paints themselves.
        for (int frame = 0; frame < 200; ++frame) {
            canvas->BeginDraw(WPixel(20, 24, 36));
            WndSystem::GetInstance()->RenderUI(canvas.get());
            canvas->EndDraw();
            ResourceLoadThread::GetInstance()->CheckCreate();
            if (frame > 20 && PicturesReady(form.get())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        canvas->BeginDraw(WPixel(20, 24, 36));
        WndSystem::GetInstance()->RenderUI(canvas.get());
        canvas->EndDraw();
        saved = canvas->SaveToFile(png);
    }
    form.reset();
    WndSystem::CloseWndSys();
    return saved;
}
