/*
 * Runs window forms against script classes and compares the calls that reach them. The script
 * class records its calls, and the host hands them back in order as text. Forms are loaded from
 * text, then clicked, moved, hidden and shown. The script has to be added, and the host started
 * and given to the window system, before a form loads, as the form has its script object right
 * after loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptMark.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "XMainWnd.h"
#include "support/ScriptTestHost.h"

namespace {

const char* const kBagScript =
    "import Recorder\n"
    "class Bag(Recorder.Recorder):\n"
    "    pass\n";

const char* const kBagForm =
    "Object Bag:window = 10\n{\nrect = 100,50,200,150\n"
    "Object Icon:control = 11\n{\nerect = 10,20,100,50\n}\n}\n";

class ScriptEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.AddScript("Bag.py", kBagScript);
        ASSERT_TRUE(host.Start());
        sys.provider.script = &host.Host();
    }
    // Closes the window system while the host still exists, since a form holds a script object.
    void TearDown() override { WndSystem::CloseWndSys(); }

    ScriptTestHost host;
    WndSysFixture sys;
};

}  // namespace

TEST_F(ScriptEventTest, FormEventsReachItsScriptObjectWithFullWidthMarks) {
    XWindowPtr form = sys.Load("Data\\Forms\\Bag.scp", kBagForm);
    ASSERT_TRUE(form);
    XMainWnd* bag = static_cast<XMainWnd*>(form.get());
    ASSERT_FALSE(!bag->GetPyClassObject());
    EXPECT_EQ(std::vector<std::string>{"('OnCreate',)"}, host.Calls());

    XWindow* icon = bag->FindWindowByName("Icon");
    icon->SetUserData(7);
    host.ClearCalls();
    // The icon's corner is at 100 + 10, 50 + 20, so both points lie on it; the script is told the
    // release point, 125,85.
    Down(sys.desktop, 120, 80);
    Up(sys.desktop, 125, 85);
    const std::string mark = std::to_string(MakeMark(icon));
    ASSERT_GT(MakeMark(icon), intptr_t(INT32_MAX));  // a pointer does not fit "i"
    EXPECT_EQ(std::vector<std::string>{"('OnChildMessage', 0, " + mark + ", 'Icon', 7, 125, 85)"}, host.Calls());

    host.ClearCalls();
    icon->SetWndFlyTo(XPoint(0, 0), XPoint(5, 0), 10);
    RecordingCanvas canvas;
    WndSystem::GetInstance()->RenderUI(&canvas);
    EXPECT_EQ(std::vector<std::string>{"('FlyWnd_FlyEnd', " + mark + ", 'Icon')"}, host.Calls());

    // Hiding and showing report once per change.
    host.ClearCalls();
    // 10 is the form's number in its text. The second hide and the second show change nothing and
    // so send nothing.
    WndSystem::GetInstance()->ShowWnd(10, 0);
    bag->SetVisible(false);
    WndSystem::GetInstance()->ShowWnd(10, 1);
    WndSystem::GetInstance()->ShowWnd(10, 1);
    EXPECT_EQ((std::vector<std::string>{"('OnClose',)", "('OnShow',)"}), host.Calls());

    // In editor mode the form says nothing on show and hide.
    sys.provider.editor = true;
    host.ClearCalls();
    bag->SetVisible(false);
    bag->SetVisible(true);
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(ScriptEventTest, FormWithoutAScriptClassIsTracedAndStaysQuiet) {
    sys.trace.Clear();
    XWindowPtr form = sys.Load("Data\\Forms\\Nope.scp", "Object Nope:window\n{\nrect = 0,0,50,50\n}\n");
    ASSERT_TRUE(form);
    // A missing class does not stop the form from loading: it is traced, and later clicks call no
    // script.
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "create python class object failed [Nope.py]"));
    Down(sys.desktop, 10, 10);
    Up(sys.desktop, 10, 10);
    EXPECT_TRUE(host.Calls().empty());
}
