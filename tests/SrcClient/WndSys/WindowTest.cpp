#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "XScrollBar.h"
#include "XTagHandlerMgr.h"
#include "script/IResScript.h"

namespace {

XWindowPtr Child(XWindow* parent, const std::string& name, const XRect& r) {
    XWindowPtr w(new XWindow());
    w->Create(parent, 0);
    w->SetWindowRect(r);
    // Names come from a description; the tests give one by a tiny script.
    static std::vector<boost::shared_ptr<ResScript>> keep;
    boost::shared_ptr<ResScript> s(new ResScript());
    s->Create(10);
    IResObject* o = s->GetResObjectRoot()->CreateSubObject(-1, 0);
    o->SetObjectInfo(name.c_str(), "testplain");
    keep.push_back(s);
    w->RefreshConfig(o);
    w->SetWindowRect(r);
    return w;
}

std::vector<std::string> Names(XWindow* w) {
    std::vector<std::string> out;
    for (auto& c : w->GetChildWindowList()) out.push_back(c->GetWindowName());
    return out;
}

struct Counter : IUIEventObserver {
    std::vector<int> codes;
    std::function<void()> onTrigger;
    void Trigger(const UIEvent& ev) override {
        codes.push_back(ev.code);
        if (onTrigger) onTrigger();
    }
};

class WindowTest : public ::testing::Test {
protected:
    WndSysFixture sys;
};

}  // namespace

TEST_F(WindowTest, NewWindowDefaults) {
    XWindowPtr w(new XWindow());
    EXPECT_EQ(0xC0Bu, w->GetWndTraits());
    EXPECT_EQ(2, w->GetWindowType());
    EXPECT_FALSE(w->IsDesktop());
    EXPECT_FALSE(w->IsControl());
    EXPECT_EQ(0x00FFFFFFu, uint32_t(w->GetForeColor()));
    EXPECT_EQ(255, w->GetAlpha());
    EXPECT_EQ("", w->GetName());
}

TEST_F(WindowTest, TreeAddMoveReorderAndRemove) {
    XWindowPtr p(new XWindow()), q(new XWindow());
    XWindowPtr a = Child(p.get(), "A", XRect(0, 0, 10, 10));
    XWindowPtr b = Child(p.get(), "B", XRect(0, 0, 10, 10));
    XWindowPtr c = Child(p.get(), "C", XRect(0, 0, 10, 10));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(p.get()));
    p->ChangeSubWndPos("C", "A");
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), Names(p.get()));
    p->ChangeSubWndPos("C", "Missing");
    p->ChangeSubWndPos("A", "A");
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), Names(p.get()));
    p->AddWindow(c.get(), false);  // already a child: moves to the end
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(p.get()));

    Counter hidden;
    a->RegisterEvent(XWE_HIDE, &hidden);
    q->AddWindow(a.get(), true);  // taken from its old parent, hidden on the way
    EXPECT_EQ(q.get(), a->GetParent());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(std::vector<int>{XWE_HIDE}, hidden.codes);
    EXPECT_EQ((std::vector<std::string>{"B", "C"}), Names(p.get()));

    p->SetWindowRect(XRect(100, 100, 200, 200));
    EXPECT_EQ("0,0,10,10", RectText(b->GetWindowXRect()));
    p->MoveWindowTo(110, 120);
    EXPECT_EQ("10,20,20,30", RectText(b->GetWindowXRect()));

    boost::weak_ptr<XWindow> gone = b;
    b.reset();
    p->RemoveWindow(p->FindWindowByName("B"));
    EXPECT_TRUE(gone.expired());
}

TEST_F(WindowTest, DescriptionRectanglesTextAndNineSlice) {
    boost::shared_ptr<ResScript> s(new ResScript());
    s->Create(10);
    IResObject* root = s->GetResObjectRoot();
    struct Case {
        const char* rect;
        const char* erect;
        bool parent;
        const char* expect;
    };
    const Case cases[] = {{nullptr, "10,20,100,50", true, "310,220,410,270"},
                          {nullptr, "10,20,100,50", false, "10,20,110,70"},
                          {"1,2,3,4", "10,20,100,50", true, "1,2,4,6"},
                          {"5,6", nullptr, true, "5,6,5,6"},
                          {nullptr, nullptr, true, "0,0,0,0"}};
    XWindowPtr parent(new XWindow());
    parent->SetWindowRect(XRect(300, 200, 800, 700));
    for (const Case& c : cases) {
        IResObject* o = root->CreateSubObject(-1, 0);
        o->SetObjectInfo("W", "testplain");
        if (c.rect) o->AddProperty("rect", c.rect);
        if (c.erect) o->AddProperty("erect", c.erect);
        XWindowPtr w(new XWindow());
        sys.trace.Clear();
        EXPECT_TRUE(w->Create(c.parent ? parent.get() : nullptr, o, 1));
        EXPECT_EQ(c.expect, RectText(w->GetWindowXRect())) << (c.rect ? c.rect : "-") << " " << (c.erect ? c.erect : "-");
        EXPECT_EQ(!c.rect && !c.erect, sys.trace.Has(TL_ERROR, "object('W') not find 'rect' property!"));
        if (c.parent) parent->RemoveWindow(w.get());
    }

    // No description object: refused with a trace, nothing attached.
    XWindowPtr w(new XWindow());
    EXPECT_FALSE(w->Create(parent.get(), nullptr, 3));
    EXPECT_EQ(nullptr, w->GetParent());
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "has no description object"));

    // A split of 4,4,8,8 on a 10x10 picture in a window 6 wide spans the picture's width.
    w->Set9SplitParam(true, XRect(4, 4, 8, 8));
    w->SetWindowRect(XRect(0, 0, 6, 20));
    w->SetBitmap(MakePic("p", 10, 10), nullptr);
    EXPECT_EQ("0,4,10,12", RectText(w->Get9SplitRect()));

    // Same text twice reaches OnTextChanged once; null changes nothing.
    struct T : XWindow {
        int changes = 0;
        void OnTextChanged() override { ++changes; }
    };
    boost::shared_ptr<T> t(new T());
    t->SetWindowTextX("a");
    t->SetWindowTextX("a");
    t->SetWindowTextX(nullptr);
    EXPECT_EQ(1, t->changes);
}

TEST_F(WindowTest, ObserversSurviveRemovalDuringAWalkAndLeaveOnDestruction) {
    XWindowPtr w(new XWindow());
    Counter first, third;
    auto second = std::make_unique<Counter>();
    w->RegisterEvent(XWE_CLICK, &first);
    w->RegisterEvent(XWE_CLICK, second.get());
    w->RegisterEvent(XWE_CLICK, &third);
    w->RegisterEvent(XWE_CLICK, &first);  // moves to the end
    // The second observer destroys a later one before its turn.
    std::unique_ptr<Counter> extra(new Counter());
    w->RegisterEvent(XWE_CLICK, extra.get());
    second->onTrigger = [&] { extra.reset(); };
    UIEvent ev(XWE_CLICK, w.get(), 1);
    w->FireEvent(&ev);
    EXPECT_EQ(std::vector<int>{XWE_CLICK}, first.codes);
    EXPECT_EQ(std::vector<int>{XWE_CLICK}, third.codes);
    EXPECT_EQ(std::vector<int>{XWE_CLICK}, second->codes);
    EXPECT_FALSE(extra);

    // An observer that goes away unregisters itself.
    Counter* raw = second.get();
    second.reset();
    EXPECT_FALSE(w->ExistEvent(XWE_CLICK, raw));
    w->FireEvent(&ev);
    EXPECT_EQ(2u, first.codes.size());

    // The destroyed event reaches observers; a list outlived by its observer is harmless.
    Counter destroyed;
    w->RegisterEvent(XWE_DESTROY, &destroyed);
    w.reset();
    EXPECT_EQ(std::vector<int>{XWE_DESTROY}, destroyed.codes);
}

TEST_F(WindowTest, ScrollBarModelRangePositionAndLayout) {
    XScrollBar bar;
    EXPECT_EQ(100, bar.GetMaxRange());
    EXPECT_EQ(-1, bar.GetScrollPos());
    bar.SetScrollRange(10, 5, false);
    EXPECT_EQ(10, bar.GetMaxRange());
    bar.SetScrollPos(7, true);
    EXPECT_EQ(-1, bar.GetScrollPos());
    bar.SetScrollPos(10, true);
    EXPECT_EQ(10, bar.GetScrollPos());

    bar.SetStyle(XScrollBar::STYLE_VERT);
    bar.GetContext().button = XSize(16, 16);
    bar.SetScrollRange(0, 100, false);
    bar.SetVisibleCount(10);
    bar.SetScrollPos(0, false);
    bar.SetWindowRect(XRect(0, 0, 16, 200));
    EXPECT_EQ("0,16,16,41", RectText(bar.GetBlockRect()));
    EXPECT_EQ("0,0,16,16", RectText(bar.GetBeforeButtonRect()));
    EXPECT_EQ("0,184,16,200", RectText(bar.GetAfterButtonRect()));
    bar.SetScrollPos(100, true);
    EXPECT_EQ("0,159,16,184", RectText(bar.GetBlockRect()));
    bar.SetVisibleCount(16);
    bar.PageRightDown();  // 16 less its eighth
    EXPECT_EQ(114, bar.GetScrollPos());
    bar.LineLeftUp();
    EXPECT_EQ(113, bar.GetScrollPos());
    EXPECT_EQ(nullptr, bar.Attach(&bar));
    EXPECT_EQ(&bar, bar.Attach(nullptr));
}

TEST_F(WindowTest, TagHandlerRegistryRunsItsMakersAtStart) {
    XTagHandlerMgr* mgr = XTagHandlerMgr::GetInstance();
    XTagHandler* const first = reinterpret_cast<XTagHandler*>(0x10);
    XTagHandler* const second = reinterpret_cast<XTagHandler*>(0x20);
    static int runs = 0;  // the maker stays registered for the rest of the process
    runs = 0;
    mgr->AddCreator([](XTagHandlerMgr& m) {
        ++runs;
        m.RegisterTagHandler("testtag", reinterpret_cast<XTagHandler*>(runs == 1 ? 0x10 : 0x20));
    });
    EXPECT_EQ(nullptr, mgr->GetHandler("testtag"));
    WndSystem::CloseWndSys();
    WndSystem::CreateWndSys(&sys.provider);
    EXPECT_EQ(1, runs);
    EXPECT_EQ(first, mgr->GetHandler("testtag"));
    mgr->Create();  // a second run registers over the first
    EXPECT_EQ(second, mgr->GetHandler("testtag"));
    EXPECT_EQ(nullptr, mgr->GetHandler("nosuch"));
}
