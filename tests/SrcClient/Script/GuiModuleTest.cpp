/*
 * Drives the window system through its Python binding and checks the result from both sides:
 * script expressions read values back, while C++ looks up the same windows by mark and inspects
 * them directly. A fixture starts a script host, writes a small form file, creates a desktop and
 * defines script helpers, in that order. The tests then build forms, send mouse events or paints,
 * and compare recorded script calls, trace lines and model logs with expected text. Script
 * variables such as `bag` and `icon` carry marks from one step to the next, so the steps inside a
 * test depend on their order.
 */
#include <gtest/gtest.h>

#include <Python.h>

#include <fstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "ScriptMark.h"
#include "ScriptModuleList.h"
#include "SrcClient/WndSys/ListTestSupport.h"
#include "XButton.h"
#include "XMainWnd.h"
#include "XStaticBitmap.h"
#include "script/ScriptUpdateManager.h"
#include "support/ScriptTestHost.h"

namespace {

// The comma expression runs the registration during static initialisation and then yields true.
// The modules are therefore registered before SetUp starts a script host, whose scripts import
// them by name.
const bool g_registered = (IPY_RegisterModules(), true);

// A form class of the test script folder: records every event, and deletes its own
// form from the event named in `delete_on`.
const char* const kBagScript =
    "import Recorder, _IPY_GAMEGUI as G\n"
    "class IPY_GAMEGUI:\n"
    "    __swig_destroy__ = G.delete_IPY_GAMEGUI\n"
    "G.IPY_GAMEGUI_swigregister(IPY_GAMEGUI)\n"
    "g = G.new_IPY_GAMEGUI()\n"
    "class Bag(Recorder.Recorder):\n"
    "    delete_on = None\n"
    "    mark = 0\n"
    "    def _event(self, name, *args):\n"
    "        Recorder.calls.append((name,) + args)\n"
    "        if Bag.delete_on == name:\n"
    "            G.IPY_GAMEGUI_DeleteGameForm(g, Bag.mark)\n"
    "    def OnCreate(self): self._event('OnCreate')\n"
    "    def OnShow(self): self._event('OnShow')\n"
    "    def OnClose(self): self._event('OnClose')\n"
    "    def OnChildMessage(self, *args): self._event('OnChildMessage', *args[:1] + args[2:4])\n"
    "    def __getattr__(self, name):\n"
    "        if name.startswith('__'): raise AttributeError(name)\n"
    "        return lambda *args: Recorder.calls.append((name,) + args)\n";

// The numbers are left, top, width and height, with child positions relative to the form. Icon
// therefore covers 110,70 to 170,110 on the desktop while the form stays at 100,50. Name starts at
// 130,90 and overlaps Icon's lower right part, so the mouse tests click at 115,75, which lies in
// Icon alone. Changing these rectangles also changes the click points and the positions expected
// below.
const char* const kBagForm =
    "Object Bag:window = 10\n{\nrect = 100,50,300,250\n"
    "Object Icon:button = 11\n{\nerect = 10,20,60,40\n}\n"
    "Object Name:label = 12\n{\nerect = 30,40,80,20\n}\n"
    "Object Sky:staticbitmap = 13\n{\nerect = 0,100,100,50\n}\n}\n";

// `gui` adds the binding's prefix and passes the shared object `g` as first argument, so a call
// names just the operation and its own arguments. The loop registers an empty class for each
// record type, with the `__swig_destroy__` entry that the SWIG runtime uses to free owned objects.
// `err` turns an exception into a tuple of type name and message, which lets a failure be compared
// as text like any other result.
const char* const kHelpers =
    "import _IPY_GAMEGUI as G, _IPY_GAMEWORLD as W, Recorder, Bag\n"
    "g = Bag.g\n"
    "def gui(op, *a):\n"
    "    return getattr(G, 'IPY_GAMEGUI_' + op)(g, *a)\n"
    "def pos(p):\n"
    "    return (W.IpyPos_MapId_get(p), W.IpyPos_PosX_get(p), W.IpyPos_PosY_get(p))\n"
    "def ipos(x, y):\n"
    "    p = W.new_IpyPos()\n"
    "    W.IpyPos_PosX_set(p, x)\n"
    "    W.IpyPos_PosY_set(p, y)\n"
    "    return p\n"
    "for rec in ('IpyPos', 'IpyRect', 'tagFlyWndPoint', 'tagFlyWndPointVector'):\n"
    "    getattr(W, rec + '_swigregister')(type(rec, (), {'__swig_destroy__': getattr(W, 'delete_' + rec)}))\n"
    "def err(f):\n"
    "    try:\n"
    "        return f()\n"
    "    except Exception as e:\n"
    "        return (type(e).__name__, str(e))\n";

// The window system served by the real script manager (forms read from "Data/Forms" of
// the writable folder) and a display manager of logging creature models.
class GuiProvider : public PreviewProvider {
public:
    IScriptUpdateManager* GetScriptManager() override { return ScriptUpdateManager::GetInstance(); }
};

class GuiModuleTest : public ::testing::Test {
protected:
    // The order matters. Bag.py must be in place before the helpers import it, and the helpers
    // need a running host. The provider gets its script host before the window system is created
    // from it. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(g_registered);
        host.AddScript("Bag.py", kBagScript);
        ASSERT_TRUE(host.Start());
        Write(host.WritableDir() + "Data/Forms/Bag.scp", kBagForm);
        Write(host.WritableDir() + "Data/Forms/Bag.ini", "title = A bag\n");
        provider.script = &host.Host();
        desktop = WndSystem::CreateWndSys(&provider);
        desktop->SetWindowRect(XRect(0, 0, 800, 600));
        ASSERT_TRUE(host.Host().RunString(kHelpers));
    }
    // The window system closes while the host is still alive, so forms can let go of their script
    // objects. `delete_on` belongs to the class and not to an instance, so a value left set would
    // also act on later Bag forms that share the class.
    void TearDown() override {
        WndSystem::CloseWndSys();
        host.Host().RunString("Bag.Bag.delete_on = None\n");
    }
    // An ofstream does not create missing directories, so the parent path comes first. Binary mode
    // keeps line ends as given, and the temporary stream closes at the end of its statement, which
    // puts the bytes on disk before the next step reads them.
    static void Write(const std::string& path, const std::string& bytes) {
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Results come back in Python's repr form. A string keeps its quotes, so an empty one compares
    // as '' inside the C++ literal, and a mark is plain digits that std::stoll can parse.
    std::string Eval(const std::string& e) { return host.Eval(e); }
    bool Run(const std::string& code) { return host.Host().RunString(code); }
    // A built form bound to a new Bag instance; its mark is `bag` in the scripts.
    std::string NewBag() {
        // `mark` is set before CreateGameForm because that call already raises OnCreate, and a
        // handler that deletes its form needs the mark by then. The child marks are kept as script
        // globals, so tests can write `icon`, `name` and `sky` directly.
        EXPECT_TRUE(Run("bag = gui('NewGameForm', 'Bag')\nBag.Bag.mark = bag\ngui('CreateGameForm', bag, 'Bag')\n"
                        "icon = gui('GetWndMark', bag, 'Icon')\nname = gui('GetWndMark', bag, 'Name')\n"
                        "sky = gui('GetWndMark', bag, 'Sky')\n"));
        return Eval("bag");
    }
    // Reads `bag` again on each call and so follows the form that the scripts bound last. The mark
    // is resolved to a raw pointer, which must not be used after the form is deleted.
    XMainWnd* BagForm() { return LookupMarkAs<XMainWnd>(std::stoll(Eval("bag")), "XWindow"); }
    // Paints the whole 800 x 600 desktop once. Window flights advance by one step per paint, so
    // the number of calls matters to the tests that use it.
    void Paint() {
        ListCanvas canvas;
        XRect clip(0, 0, 800, 600);
        desktop->OnPaint(&canvas, &clip);
    }

    // Members are destroyed in reverse order, so declaring the host first lets it outlive the
    // provider, which holds a pointer into it.
    ScriptTestHost host;
    GuiProvider provider;
    XDesktop* desktop = nullptr;
};

}  // namespace

// Every operation that takes a mark refuses 0, an unknown mark and the mark of a destroyed
// window alike: the same trace text, the neutral result, no exception.
TEST_F(GuiModuleTest, MarkRefusalsOfEveryOperation) {
    struct Case {
        const char* call;  // M stands for the mark
        const char* text;
        const char* neutral;
    };
    // The texts are compared as they stand, including their uneven spelling (formMark, FormMark,
    // wndMark) and the second pattern with "is NULL". The words "= 0!" are fixed text: the same
    // line is expected for the nonzero marks `gone` and 8. The neutral column is the repr of the
    // result, so it shows the type too: 0 for an integer, 0.0 for a float, '' for a string.
    const Case cases[] = {
        {"gui('CreateGameForm', M, 'Bag')", "Function CreateGameForm: param formMark = 0!", "None"},
        {"gui('DeleteGameForm', M)", "Function DeleteGameForm: param formMark = 0!", "None"},
        {"gui('GetFormPyInstance', M)", "Function GetFormPyInstance: param formMark = 0!", "None"},
        {"gui('ShowForm', M)", "Function ShowForm: param FormMark = 0!", "None"},
        {"gui('CloseForm', M)", "Function CloseForm: param FormMark = 0!", "None"},
        {"gui('IsFormShow', M)", "Function IsFormShow: param FormMark = 0!", "False"},
        {"gui('SetFormPos', M, 1, 2)", "Function SetFormPos: param FormMark = 0!", "None"},
        {"pos(gui('GetFormPos', M))", "Function GetFormPos: param FormMark = 0!", "(0, 0, 0)"},
        {"gui('CreateNewWnd', M, 0, 'button', 'b')", "Function CreateNewWnd: param formMark = 0!", "0"},
        {"gui('TransformWnd', M, 'button', 'b')", "Function TransformWnd: param formMark = 0!", "0"},
        {"gui('GetWndMark', M, 'Icon')", "Function GetWndMark: param formMark = 0!", "0"},
        {"gui('GetWndGroupPos', M, 'Icon')", "Function GetWndGroupPos: param formMark = 0!", "''"},
        {"gui('SetWndShow', M, True)", "Function SetWndShow: param formMark = 0!", "None"},
        {"gui('GetWndShow', M)", "Function GetWndShow: param formMark = 0!", "False"},
        {"gui('SetWndEnable', M, True)", "Function SetWndEnable: param WndMark = 0!", "None"},
        {"gui('GetWndEnable', M)", "Function GetWndEnable: param WndMark = 0!", "False"},
        {"gui('SetWndText', M, 'a')", "Function SetWndText: param WndMark = 0!", "None"},
        {"gui('GetWndText', M)", "Function GetWndText: param WndMark = 0!", "''"},
        {"gui('SetWndFont', M, 'system')", "Function SetWndFont: param WndMark = 0!", "None"},
        {"gui('GetWndFontSize', M)", "Function GetWndFontSize: param wndMark = 0!", "0"},
        {"gui('SetWndData', M, 1)", "Function SetWndData: param WndMark = 0!", "None"},
        {"gui('GetWndData', M)", "Function GetWndData: param WndMark = 0!", "0"},
        {"gui('GetWndName', M)", "Function GetWndName: param formMark = 0!", "''"},
        {"gui('GetWndResPath', M)", "Function GetWndResPath: param formMark = 0!", "''"},
        {"gui('GetClassName', M)", "Function GetClassName: param Wndmark = 0!", "''"},
        {"gui('GetWndWidth', M)", "Function GetWndWidth: param WndMark = 0!", "0"},
        {"gui('GetWndHeight', M)", "Function GetWndHeight: param WndMark = 0!", "0"},
        {"gui('GetWndPosX', M)", "Function GetWndPosX: param WndMark = 0!", "0"},
        {"gui('GetWndPosY', M)", "Function GetWndPosY: param WndMark = 0!", "0"},
        {"gui('SetWndPos', M, 1, 2)", "Function SetWndPos: param WndMark = 0!", "None"},
        {"gui('SetWndRect', M, 1, 2, 3, 4)", "Function SetWndRect: param WndMark = 0!", "None"},
        {"gui('SetWndColor', M, 5)", "Function SetWndColor: param WndMark = 0!", "None"},
        {"gui('SetAlpha', M, 5)", "Function SetAlpha: param WndMark = 0!", "None"},
        {"gui('SetWndAlign', M, 1)", "Function SetWndAlign: param WndMark = 0!", "None"},
        {"gui('SetWndTransparent', M, True)", "Function SetWndTransparent: param WndMark = 0!", "None"},
        {"gui('SetWndParent', M, 0)", "Function SetWndParent: param WndMark = 0!", "None"},
        {"gui('GetWndParent', M)", "Function GetWndParent: param WndMark = 0!", "0"},
        {"gui('IsWndActive', M)", "Function IsWndActive: param WndMark = 0!", "False"},
        {"gui('SetWndActive', M)", "Function SetWndActive: param WndMark = 0!", "None"},
        {"gui('SetWndOnTop', M)", "Function SetWndOnTop: param formMark = 0!", "None"},
        {"gui('SetWndOnBottom', M, False)", "Function SetWndOnBottom: param formMark = 0!", "None"},
        {"gui('SetCapture', M)", "Function SetCapture: param wndMark = 0!", "None"},
        {"gui('ReleaseCapture', M)", "Function ReleaseCapture: param wndMark = 0!", "None"},
        {"gui('SetWndMouseMoveCallPy', M)", "Function SetWndMouseMoveCallPy: param wndMark = 0!", "None"},
        {"gui('SetWndMouseDownCallPy', M, True)", "Function SetWndMouseDownCallPy: param wndMark = 0!", "None"},
        {"gui('SetIsOpenShadeEffect', M, True)", "Function SetIsOpenShadeEffect: param WndMark = 0!", "None"},
        {"gui('SetImpactRect', M, W.new_IpyRect())", "Function SetImpactRect: param wndMark = 0!", "None"},
        {"gui('SetWndBkImage', M, 'a.png')", "Function SetWndBkImage: param WndMark = 0!", "None"},
        {"gui('SetWndBkImageEx', M, 'a.png', True)", "Function SetWndBkImageEx: param WndMark = 0!", "None"},
        {"gui('SetWndBkImageRotation', M)", "Function SetWndBkImageRotation: param WndMark = 0!", "None"},
        {"gui('SetWndBkImageShake', M, 1)", "Function SetWndBkImageShake: param WndMark = 0!", "None"},
        {"gui('SetWndTextFlash', M, 'a', 'b', 1, 2, 3, 4)", "Function SetWndTextFlash: param WndMark = 0!", "None"},
        {"gui('SetWndFlyTo', M, ipos(0, 0), ipos(1, 1), 2.0)", "Function SetWndFlyTo: param WndMark = 0!", "None"},
        {"gui('SetWndFlySpeed', M, 2.0)", "Function SetWndFlySpeed: param WndMark = 0!", "None"},
        {"gui('SetWndImageEffect', M, W.new_tagFlyWndPointVector())", "Function SetWndImageEffect: param WndMark = 0!",
         "None"},
        {"gui('SetImageStartXPos', M, 1)", "Function : SetImageStartXPos;  WndMark is NULL", "None"},
        {"gui('SetImageStartYPos', M, 1)", "Function : SetImageStartYPos;  WndMark is NULL", "None"},
        {"gui('SetIsShowImageCenter', M, True)", "Function : SetIsShowImageCenter;  WndMark is NULL", "None"},
        {"gui('SetWndImageScrollSpeedX', M)", "Function : SetWndImageScrollSpeedX;  WndMark is NULL", "None"},
        {"gui('SetWndImageScrollSpeedY', M, 1.0)", "Function : SetWndImageScrollSpeedY;  WndMark is NULL", "None"},
        {"gui('MoveScrollXDistance', M, 1.0, 2.0)", "Function : MoveScrollXDistance;  WndMark is NULL", "None"},
        {"gui('MoveScrollYDistance', M, 1.0, 2.0)", "Function : MoveScrollYDistance;  WndMark is NULL", "None"},
        {"gui('GetScrollXDistance', M)", "Function : GetScrollXDistance;  WndMark is NULL", "0.0"},
        {"gui('GetScrollYDistance', M)", "Function : GetScrollYDistance;  WndMark is NULL", "0.0"},
        {"gui('SetWndImageBmpGroup', M, '12', 'Pic/')", "Function : SetWndImageBmpGroup;  WndMark is NULL", "None"},
        {"gui('CreateFormModel', M, 'm', 'walker01', 1, 2)", "Function CreateFormModel: param formMark = 0!", "None"},
        {"gui('DeleteFormModel', M, 'm')", "Function DeleteFormModel: param formMark = 0!", "None"},
        {"gui('SetFormModelAnimation', M, 'm', 1)", "Function SetFormModelAnimation: param formMark = 0!", "None"},
        {"gui('SetFormModelDir', M, 'm')", "Function SetFormModelDir: param formMark = 0!", "None"},
        {"gui('SetFormModelPos', M, 'm', 1, 2)", "Function SetFormModelPos: param formMark = 0!", "None"},
        {"gui('ChangeFormModelPartColor', M, 'm', 0, 1, 2, 3)", "Function ChangeFormModelPartColor: param formMark = 0!",
         "None"},
        {"gui('ChangFormModelPartRes', M, 'm', 0, 'r')", "invalid formMark. Function: IPY_GAMEGUI::ChangFormModelPartRes",
         "None"},
        {"gui('AddFormModelEffect', M, 'm', 'e')", "Function AddFormModelEffect: param formMark = 0!", "None"},
        {"gui('RemoveFormModelEffect', M, 'm', 'e')", "Function RemoveFormModelEffect: param formMark = 0!", "None"},
        {"gui('RemoveFormModelAllEffect', M, 'm')", "Function RemoveFormModelAllEffect: param formMark = 0!", "None"},
    };
    // A destroyed form's mark, and a number no window ever had.
    ASSERT_TRUE(Run("gone = gui('NewGameForm', '')\ngui('DeleteGameForm', gone)\n"));
    // Without this precondition the `gone` round could act on a live form and prove nothing about
    // refusals.
    ASSERT_EQ(LookupMark(std::stoll(Eval("gone")), "XWindow"), nullptr);
    for (const char* mark : {"0", "gone", "8"}) {
        for (const Case& c : cases) {
            std::string call = c.call;
            // Searching for the comma, space and M together finds the argument and not a letter in
            // an operation name such as MoveScrollXDistance. With `gone`, "gui('ShowForm', M)"
            // becomes "gui('ShowForm', gone)", which Python resolves as a variable.
            call.replace(call.find(", M") + 2, 1, mark);
            // All three rounds expect the same texts, so a line left over from an earlier call
            // could satisfy the check for this one.
            host.trace.lines.clear();
            // The lambda delays the call until `err` is inside its try block. An exception would
            // then come back as a tuple and fail the comparison with the neutral value.
            EXPECT_EQ(Eval("err(lambda: " + call + ")"), c.neutral) << call;
            EXPECT_TRUE(host.trace.Has(TL_ERROR, c.text)) << call;
        }
    }
    // Checks nothing: no mark, or not a refusal.
    host.trace.lines.clear();
    EXPECT_EQ(Eval("gui('IsFormCreate', 0)"), "True");
    // The arguments are window, reference window and alignment. In the second call the first 8 is
    // therefore an unknown mark and the last one an alignment number.
    EXPECT_EQ(Eval("gui('AlignWindow', 0, 0, 8)"), "None");
    EXPECT_EQ(Eval("gui('AlignWindow', 0, 8, 8)"), "None");
    EXPECT_TRUE(host.trace.lines.empty());
}

// Here the marks are valid but name a window of the wrong class: a button, a label or the form
// itself where a static bitmap is wanted, and a button where a form is wanted. The refusal has its
// own text, yet the result is the same neutral value as for a bad mark.
TEST_F(GuiModuleTest, WrongClassRefusals) {
    NewBag();
    // The XMainWnd refusals quote the mark, which is known only at run time. The expected texts
    // are therefore assembled from this string, and the table holds them as std::string.
    const std::string icon = Eval("icon");
    struct Case {
        const char* call;
        std::string text;
        const char* neutral;
    };
    const Case cases[] = {
        {"gui('GetScrollXDistance', icon)", "Function : GetScrollXDistance;   current operation window  is not XStaticBitmap",
         "0.0"},
        {"gui('SetWndImageScrollSpeedX', name)",
         "Function : SetWndImageScrollSpeedX;   current operation window  is not XStaticBitmap", "None"},
        {"gui('MoveScrollXDistance', icon, 1.0, 2.0)",
         "Function : MoveScrollXDistance;   current operation window  is not XStaticBitmap", "None"},
        {"gui('SetWndImageEffect', bag, W.new_tagFlyWndPointVector())",
         "Function : SetWndImageEffect;   current operation window  is not XStaticBitmap", "None"},
        {"gui('ShowForm', icon)", "Function : ShowForm;   current operation window " + icon + " is not XMainWnd", "None"},
        {"gui('GetFormPyInstance', icon)",
         "Function : GetFormPyInstance;   current operation window " + icon + " is not XMainWnd", "None"},
        {"gui('CreateFormModel', icon, 'm', 'walker01', 1, 2)",
         "Function : CreateFormModel;   current operation window " + icon + " is not XMainWnd", "None"},
    };
    for (const Case& c : cases) {
        host.trace.lines.clear();
        EXPECT_EQ(Eval("err(lambda: " + std::string(c.call) + ")"), c.neutral) << c.call;
        EXPECT_TRUE(host.trace.Has(TL_ERROR, c.text)) << c.call;
    }
    EXPECT_EQ(Eval("gui('GetWndShow', icon)"), "True") << "window operations take any class";
}

// Follows one form from NewGameForm to DeleteGameForm, and later steps build on earlier ones: the
// group positions, for example, depend on the last SetFormPos. NewGameForm makes the window and
// its script object, while CreateGameForm reads the description and adds the children.
TEST_F(GuiModuleTest, FormLifeCycleFromAScriptClassAndAFormFile) {
    ASSERT_TRUE(Run("bag = gui('NewGameForm', 'Bag')\nBag.Bag.mark = bag\n"));
    EXPECT_EQ(Eval("type(gui('GetFormPyInstance', bag)).__name__"), "'Bag'") << "made from the class name";
    EXPECT_EQ(Eval("gui('GetClassName', bag)"), "''") << "no description yet";
    host.ClearCalls();
    ASSERT_TRUE(Run("gui('CreateGameForm', bag, 'Bag.txt')\n"));  // the extension becomes scp
    // OnCreate is the sole event here. The form is already visible afterwards, as the check below
    // shows, but creation does not report that through OnShow.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnCreate',)"}));
    EXPECT_EQ(Eval("(gui('GetClassName', bag), gui('GetWndName', bag), gui('GetWndWidth', bag))"),
              "('window', 'Bag', 300)");
    EXPECT_EQ(Eval("gui('GetWndShow', bag)"), "True");
    host.ClearCalls();
    // Four calls give three events, because closing a form that is already hidden reports nothing.
    // SetWndShow with False reports OnClose just as CloseForm does, so both routes reach the
    // script object.
    Run("gui('CloseForm', bag)\ngui('CloseForm', bag)\ngui('ShowForm', bag)\ngui('SetWndShow', bag, False)\n");
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnClose',)", "('OnShow',)", "('OnClose',)"}));
    EXPECT_EQ(Eval("gui('IsFormShow', bag)"), "False");

    // Placement: both 0 centres on the 800 x 600 desktop; one coordinate 0 moves there.
    Run("gui('SetFormPos', bag, 0, 0)\n");
    // The form is 300 x 250, so centring gives (800 - 300) / 2 = 250 and (600 - 250) / 2 = 175.
    // The leading 0 is the map id of the returned position.
    EXPECT_EQ(Eval("pos(gui('GetFormPos', bag))"), "(0, 250, 175)");
    Run("gui('SetFormPos', bag, 0, 5)\n");
    EXPECT_EQ(Eval("pos(gui('GetFormPos', bag))"), "(0, 0, 5)");
    // Names are split at commas and trimmed, and positions include the form's own. With the form
    // at 0,5, Icon at 10,20 gives 10,25 and Name at 30,40 gives 30,45. Skipping the last name
    // leaves the comma that follows the entry before it, while skipping the first leaves no stray
    // comma, as the second call shows.
    EXPECT_EQ(Eval("gui('GetWndGroupPos', bag, ' Icon , Name,missing')"), "'Icon,10,25,Name,30,45,'");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "Function GetWndGroupPos: can not find wnd: [missing], skipped it."));
    EXPECT_EQ(Eval("gui('GetWndGroupPos', bag, 'missing,Icon')"), "'Icon,10,25'");
    EXPECT_EQ(Eval("gui('GetIniData', 'Bag', 'title')"), "'A bag'");
    // 'None' is an ordinary file name here, whereas the expected None is Python's null. A missing
    // configuration gives null and a trace line, not an exception.
    EXPECT_EQ(Eval("gui('GetIniData', 'None', 'title')"), "None");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "Cant find window ini config: None.ini"));

    // New windows: one added under the form, one retyped.
    EXPECT_EQ(Eval("gui('GetClassName', gui('CreateNewWnd', bag, bag, 'label', 'Added'))"), "'label'");
    // Neither the form file nor the script gives Added a rectangle, so width 80 and x 0 are what
    // creation itself assigns to a label.
    EXPECT_EQ(Eval("(gui('GetWndWidth', gui('GetWndMark', bag, 'Added')), gui('GetWndPosX', gui('GetWndMark', bag, "
                   "'Added')))"),
              "(80, 0)");
    EXPECT_EQ(Eval("gui('CreateNewWnd', bag, bag, 'nosuchtype', 'X')"), "0");
    // The window to retype is found by its name in the form, and the call returns the mark of the
    // result. A name that is not found gives 0 and the trace text checked below.
    EXPECT_EQ(Eval("gui('GetClassName', gui('TransformWnd', bag, 'label', 'Icon'))"), "'label'");
    EXPECT_EQ(Eval("gui('GetWndMark', bag, 'Icon') != icon if 'icon' in dir() else True"), "True");
    EXPECT_EQ(Eval("gui('TransformWnd', bag, 'label', 'Nobody')"), "0");
    EXPECT_TRUE(host.trace.Has(
        TL_ERROR, "Function:TransformWnd; Can't find WndType: label WndName: Nobody window. Transform failed."));

    // The instance outlives many hand-outs; deleting the form releases it and its marks.
    EXPECT_EQ(Eval("[gui('GetFormPyInstance', bag) for i in range(50)][0] is gui('GetFormPyInstance', bag)"), "True");
    // The child's mark has to be read now, because GetWndMark refuses the form's mark once the
    // form is deleted. Checking it afterwards shows that the children's marks end together with
    // the form's.
    const std::string child = Eval("gui('GetWndMark', bag, 'Name')");
    Run("gui('DeleteGameForm', bag)\n");
    EXPECT_EQ(LookupMark(std::stoll(Eval("bag")), "XWindow"), nullptr);
    EXPECT_EQ(LookupMark(std::stoll(child), "XWindow"), nullptr);
}

// Covers the optional third argument of NewGameForm. The supplied object is bound even though the
// class name 'Bag' is passed as well, and the identity check shows it is the object itself, not a
// copy.
TEST_F(GuiModuleTest, FormBoundToAGivenObjectAndItsChildMessages) {
    ASSERT_TRUE(Run("import Recorder\nobj = Recorder.Recorder()\nf = gui('NewGameForm', 'Bag', obj)\n"
                    "gui('CreateGameForm', f, 'Bag')\n"));
    EXPECT_EQ(Eval("gui('GetFormPyInstance', f) is obj"), "True");
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnCreate',)"}));
    // A class that cannot be made does not stop the form. NewGameForm still returns a usable mark,
    // and the form simply has no instance to hand out.
    EXPECT_EQ(Eval("gui('GetFormPyInstance', gui('NewGameForm', 'NoSuchClass'))"), "None");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "create python class object failed [NoSuchClass]"));

    // A release on the button reaches the object with the button's mark, name and data.
    host.ClearCalls();
    Run("icon = gui('GetWndMark', f, 'Icon')\ngui('SetWndData', icon, 77)\n");
    Down(desktop, 115, 75);
    Up(desktop, 115, 75);
    const std::string icon = Eval("icon");
    // Recorder keeps all six arguments: after the leading 0 come mark, name, data and the mouse
    // position in desktop coordinates. The Bag class records only items 0, 2 and 3 of the same
    // message, so its entry would be ('OnChildMessage', 0, 'Icon', 77).
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnChildMessage', 0, " + icon + ", 'Icon', 77, 115, 75)"}));

    // The form holds the object from NewGameForm to its destruction, then lets it go.
    Run("import weakref, gc\nref = weakref.ref(obj)\ndel obj\ngc.collect()\n");
    // The weak reference watches the object without holding it. The script's own name is gone and
    // gc.collect has cleared unreachable cycles, so the form is what keeps the object alive.
    EXPECT_EQ(Eval("ref() is not None"), "True");
    Run("gui('DeleteGameForm', f)\ngc.collect()\n");
    EXPECT_EQ(Eval("ref() is None"), "True");
}

// Deleting a form from its own events: the window system keeps it alive until the event
// returns; then it goes with its marks, and its timers and observers with it.
TEST_F(GuiModuleTest, DeletingAFormInsideItsOwnEvents) {
    // Timers started while this axis is in place are listed in `timers`, which lets the loop check
    // that a deleted form leaves none behind.
    SteppedTimeAxis axis;
    // Each round deletes at a different point. OnCreate fires inside CreateGameForm, OnClose and
    // OnShow in the CloseForm and ShowForm calls, and OnChildMessage on the mouse release. The
    // steps after the deletion still run, so they also exercise calls with a dead mark and a click
    // where the form used to be.
    for (const char* event : {"OnCreate", "OnShow", "OnClose", "OnChildMessage"}) {
        Run(std::string("Bag.Bag.delete_on = '") + event + "'\n");
        ASSERT_TRUE(Run("bag = gui('NewGameForm', 'Bag')\nBag.Bag.mark = bag\ngui('CreateGameForm', bag, 'Bag')\n"));
        const long long bag = std::stoll(Eval("bag"));
        // In the OnCreate round the form is already gone here, so there is no picture to fly and
        // no button to click.
        if (LookupMark(bag, "XWindow")) {
            // Two points are needed because a single one starts no flight, and without a flight
            // there would be no timer to lose. CloseForm comes before ShowForm because a freshly
            // created form is already visible and must be hidden before it can be shown again.
            Run("sky = gui('GetWndMark', bag, 'Sky')\nv = W.new_tagFlyWndPointVector()\n"
                "W.tagFlyWndPointVector_append(v, W.new_tagFlyWndPoint())\n"
                "W.tagFlyWndPointVector_append(v, W.new_tagFlyWndPoint())\n"
                "gui('SetWndImageEffect', sky, v)\n"
                "gui('CloseForm', bag)\ngui('ShowForm', bag)\n");
            Down(desktop, 115, 75);
            Up(desktop, 115, 75);
        }
        EXPECT_EQ(LookupMark(bag, "XWindow"), nullptr) << event;
        EXPECT_TRUE(axis.timers.empty()) << event;
        // Painting walks the remaining windows, so a deleted form still linked to the desktop
        // would be reached here.
        Paint();
    }
}

// The operation hides the visible windows and on the next call shows those same windows again.
// Form `b` is hidden beforehand, so it must stay hidden after the restore, which separates
// restoring from showing everything.
TEST_F(GuiModuleTest, ShowAndHideAllVisibleWindowsToggles) {
    Run("a = gui('NewGameForm', '')\nb = gui('NewGameForm', '')\nc = gui('NewGameForm', '')\n"
        "for i, m in enumerate((a, b, c)): gui('SetWndRect', m, 0, 0, 10, 10)\n");
    XWindow* forms[3];
    int id = 20;
    for (const char* m : {"a", "b", "c"}) {
        // `id` also gives the array index: `a` gets id 20 and slot 0, `b` 21 and slot 1, `c` 22
        // and slot 2. These forms are built without a form file, so their ids are assigned here
        // and kept distinct.
        forms[id - 20] = LookupMarkAs<XWindow>(std::stoll(Eval(m)), "XWindow");
        forms[id - 20]->SetID(id);
        ++id;
    }
    Run("gui('SetWndShow', b, False)\n");
    Run("gui('ShowAndHideAllVisibleWnd')\n");
    EXPECT_EQ(Eval("[gui('GetWndShow', m) for m in (a, b, c)]"), "[False, False, False]");
    Run("gui('ShowAndHideAllVisibleWnd')\n");
    EXPECT_EQ(Eval("[gui('GetWndShow', m) for m in (a, b, c)]"), "[True, False, True]");
    Run("gui('ShowAndHideAllVisibleWnd')\n");
    EXPECT_EQ(Eval("[gui('GetWndShow', m) for m in (a, b, c)]"), "[False, False, False]") << "alternates";
    // Ends on the showing half of the cycle, so the forms are not left hidden by the toggle.
    Run("gui('ShowAndHideAllVisibleWnd')\n");
}

// One label and its form go through the general window operations in sequence. Later checks rely
// on earlier state, such as the rectangle, the parent and the position left by the steps above
// them.
TEST_F(GuiModuleTest, CommonWindowProperties) {
    NewBag();
    XMainWnd* form = BagForm();
    ASSERT_TRUE(form);
    XWindow* name = form->FindWindowByName("Name");
    // Texts that are not UTF-8 reach the window byte for byte and come back the same.
    Run("gui('SetWndText', name, b'\\xff\\xfeok')\n");
    EXPECT_EQ(std::string(name->GetWindowTextX()), "\xff\xfeok");
    // Python carries bytes that are not valid UTF-8 as lone surrogates: 0xFF becomes U+DCFF and
    // 0xFE becomes U+DCFE. Passing that string back restores the original bytes.
    EXPECT_EQ(Eval("gui('GetWndText', name)"), "'\\udcff\\udcfeok'");
    Run("gui('SetWndText', name, gui('GetWndText', name))\ngui('SetWndText', name, None)\n");
    // Covers two calls: setting the string just read keeps the bytes, and setting None after it
    // leaves the text as it was.
    EXPECT_EQ(std::string(name->GetWindowTextX()), "\xff\xfeok");

    Run("gui('SetWndData', name, -5)\ngui('SetWndPos', name, 7, 8)\ngui('SetWndColor', name, -16776961)\n"
        "gui('SetWndTransparent', name, False)\ngui('SetWndAlign', bag, 2)\ngui('SetWndEnable', name, 0)\n"
        "gui('SetAlpha', bag, 128)\n");
    EXPECT_EQ(Eval("(gui('GetWndData', name), gui('GetWndPosX', name), gui('GetWndPosY', name), "
                   "gui('GetWndEnable', name))"),
              "(-5, 7, 8, False)");
    // The script passes the colour as a signed 32-bit number. -16776961 plus 2^32 is 4278190335,
    // which is 0xFF0000FF, so no bit is lost on the way to the unsigned value.
    EXPECT_EQ(uint32_t(name->GetForeColor()), 0xFF0000FFu);
    EXPECT_EQ(TO_NEVER, name->GetTransparentOption());
    EXPECT_EQ(ASX_RIGHT, form->GetAlign().first);
    EXPECT_EQ(ASY_CENTER, form->GetAlign().second);
    EXPECT_EQ(128, name->GetAlpha()) << "a form passes its alpha on";
    Run("gui('SetWndRect', name, 1, 2, 31, 12)\n");
    EXPECT_EQ("1,2,31,12", RectText(name->GetWindowXRect()));
    EXPECT_EQ(Eval("gui('GetWndParent', name) == bag"), "True");
    Run("gui('SetWndParent', name, 0)\n");
    // Mark 0 means no parent, both when set and when read back.
    EXPECT_EQ(Eval("gui('GetWndParent', name)"), "0");
    EXPECT_EQ(Eval("gui('GetWndMark', bag, 'Name') == name"), "True") << "stays in its list";
    // The label goes back under the form because the flight below relies on a desktop paint
    // reaching it.
    Run("gui('SetWndParent', name, bag)\n");

    Run("gui('SetWndOnTop', bag)\n");
    EXPECT_TRUE(form->IsTopmost());
    // The flag may be left out, in which case the call switches the state on. False clears topmost
    // before the form is sent to the bottom.
    Run("gui('SetWndOnTop', bag, False)\ngui('SetWndOnBottom', bag)\n");
    EXPECT_FALSE(form->IsTopmost());
    EXPECT_TRUE(form->IsBottommost());
    Run("gui('SetWndActive', bag)\n");
    EXPECT_EQ(Eval("gui('IsWndActive', bag)"), "True");

    // Alignment against a reference window along one axis.
    Run("gui('AlignWindow', bag, name, 3)\n");
    EXPECT_EQ(form->GetWindowXRect().right, name->GetWindowXRect().right);
    // The reference window stays where it was: its top is still the 2 given to SetWndRect above,
    // and the form is the one that moves.
    EXPECT_EQ(2, name->GetWindowXRect().top);

    // Flight of a window: it jumps to the start and moves on each paint.
    Run("gui('SetWndFlyTo', name, ipos(0, 0), ipos(30, 40), 25.0)\n");
    // From 0,0 to 30,40 the distance is 50, and the speed of 25 is covered per paint. The first
    // paint reaches half way, 15,20, and the second arrives at 30,40.
    EXPECT_EQ(0, name->GetWindowXRect().left);
    Paint();
    EXPECT_EQ(15, name->GetWindowXRect().left);
    Paint();
    EXPECT_EQ(30, name->GetWindowXRect().left);
    EXPECT_EQ(40, name->GetWindowXRect().top);

    Run("r = W.new_IpyRect()\nW.IpyRect_left_set(r, 1)\nW.IpyRect_right_set(r, 2)\nW.IpyRect_top_set(r, 3)\n"
        "W.IpyRect_bottom_set(r, 4)\n");
    EXPECT_EQ(Eval("gui('SetImpactRect', name, r)"), "None");
    // Python's None cannot stand for a C++ reference, so the binding raises ValueError before the
    // operation runs. The wrong type in the next check gives TypeError instead. Argument numbers
    // count the shared object as 1 and the mark as 2, so the first own parameter is number 3.
    EXPECT_EQ(Eval("err(lambda: gui('SetImpactRect', name, None))"),
              "('ValueError', \"invalid null reference in method 'IPY_GAMEGUI_SetImpactRect', argument 3 of type "
              "'IpyRect const &'\")");
    EXPECT_EQ(Eval("err(lambda: gui('SetWndPos', name, '1', 2))"),
              "('TypeError', \"in method 'IPY_GAMEGUI_SetWndPos', argument 3 of type 'int'\")");
    Run("gui('SetWndMouseDownCallPy', name, True)\ngui('SetCapture', name)\n");
    EXPECT_TRUE(name->IsCapture());
    Run("gui('ReleaseCapture', name)\n");
    EXPECT_FALSE(name->IsCapture());
}

// Covers the two ways a picture moves: scrolling inside its window, which advances with each
// drawing, and flying the window along points, which advances with timers. The stepped axis and
// clock are set up before the form, so the flight proceeds only when the loop below fires it.
TEST_F(GuiModuleTest, StaticBitmapScrollsAndFliesOnASteppedClock) {
    SteppedTimeAxis axis;
    SteppedClock clock;
    NewBag();
    XStaticBitmap* sky = dynamic_cast<XStaticBitmap*>(BagForm()->FindWindowByName("Sky"));
    ASSERT_TRUE(sky);
    // A distance move advances on each drawing of the picture and tells the form's script
    // object at its end.
    sky->SetBitmap(MakePic("star", 300, 50), nullptr);
    // Hides the fixture's Paint on purpose: it draws this one picture directly, so one call is
    // exactly one scroll step. The picture is 300 wide in a window of 100, which leaves room to
    // scroll.
    auto Paint = [sky] {
        ListCanvas canvas;
        XRect clip(0, 0, 800, 600);
        sky->OnEraseBkgnd(&canvas, clip);
    };
    Run("gui('SetIsShowImageCenter', sky, False)\ngui('MoveScrollXDistance', sky, 5.0, 20.0)\n");
    host.ClearCalls();
    for (int i = 0; i < 3; ++i) Paint();
    // Three drawings at 5 per step give 15 of the requested 20, so the end is not yet reported.
    // The fourth reaches 20 and raises the call checked below.
    EXPECT_EQ(Eval("gui('GetScrollXDistance', sky)"), "15.0");
    EXPECT_TRUE(host.Calls().empty());
    Paint();
    EXPECT_EQ(Eval("gui('GetScrollXDistance', sky)"), "20.0");
    // Bag defines no method of this name. Its `__getattr__` answers unknown names with a function
    // that records the call, so the notification still shows up in the list.
    EXPECT_EQ(host.Calls(),
              (std::vector<std::string>{"('ScrollDistance_MoveEnd', " + Eval("sky") + ", 'Sky')"}));
    // Called without a speed, the operation sets 0.
    Run("gui('SetWndImageScrollSpeedX', sky)\n");
    EXPECT_EQ(0.0f, sky->GetXSpeed());

    // After the loop `p` still refers to the last point, 25,6, and that point alone goes into
    // `one`. The two lists therefore differ in length but not in the kind of point they hold.
    Run("v = W.new_tagFlyWndPointVector()\n"
        "for x, y in ((5, 6), (25, 6)):\n"
        "    p = W.new_tagFlyWndPoint()\n"
        "    W.tagFlyWndPoint_posX_set(p, x)\n"
        "    W.tagFlyWndPoint_posY_set(p, y)\n"
        "    W.tagFlyWndPoint_flySpeed_set(p, 10.0)\n"
        "    W.tagFlyWndPointVector_append(v, p)\n"
        "one = W.new_tagFlyWndPointVector()\nW.tagFlyWndPointVector_append(one, p)\n");
    Run("gui('SetWndImageEffect', sky, one)\n");
    EXPECT_TRUE(axis.timers.empty()) << "one point starts no flight";
    Run("gui('SetWndImageEffect', sky, v)\n");
    // The window jumps to the first point as soon as the flight starts, before a timer has fired.
    EXPECT_EQ("5,6", std::to_string(sky->GetWindowXRect().left) + "," + std::to_string(sky->GetWindowXRect().top));
    ASSERT_FALSE(axis.timers.empty());
    // Each pass moves the clock on by 50 and then fires the first listed timer, reading its sink
    // and id anew because firing can change the list. The limit of 5 ends the loop even if the
    // flight fails to remove its timer, and the position check below then decides.
    for (int i = 0; i < 5 && !axis.timers.empty(); ++i) {
        clock.Advance(50);
        axis.Fire(axis.timers.front().sink, axis.timers.front().id);
    }
    EXPECT_EQ(25, sky->GetWindowXRect().left);
    // Deleting the form in flight leaves no timer behind.
    Run("gui('SetWndImageEffect', sky, v)\ngui('DeleteGameForm', bag)\n");
    // The flight was started again just before the deletion, so an empty list shows that
    // destroying the form stops a running timer.
    EXPECT_TRUE(axis.timers.empty());
}

// The models come from the provider's display manager and write what they are told into a shared
// log. Comparing that log shows which calls reached a model, while the form itself answers for
// positions and the number of models.
TEST_F(GuiModuleTest, FormModelsThroughTheCreaturePreview) {
    NewBag();
    XMainWnd* form = BagForm();
    std::vector<std::string>& log = provider.display.log;
    Run("gui('CreateFormModel', bag, 'hero', 'walker01', 30, 40)\n");
    // The size argument was left out, and the log shows that it then counts as 1. The window is
    // passed on by its name, Bag.
    EXPECT_EQ((std::vector<std::string>{"name hero", "wnd Bag", "scale 1.000000"}), log);
    ASSERT_TRUE(form->GetFormModel("hero"));
    EXPECT_EQ(40, form->GetFormModel("hero")->GetRenderPos().y);
    log.clear();
    Run("gui('SetFormModelDir', bag, 'hero')\ngui('SetFormModelAnimation', bag, 'hero', 3)\n"
        "gui('AddFormModelEffect', bag, 'hero', 'glow')\ngui('RemoveFormModelEffect', bag, 'hero', 'glow')\n"
        "gui('RemoveFormModelAllEffect', bag, 'hero')\ngui('ChangeFormModelPartColor', bag, 'hero', 1, 300, 2, 3)\n"
        "gui('ChangFormModelPartRes', bag, 'hero', 2, 'helmet')\ngui('SetFormModelPos', bag, 'hero', 5, 6)\n");
    // Eight operations leave seven entries, because moving a model is not logged and is checked
    // through its render position instead. SetFormModelDir without a direction gives 4. The colour
    // entry shows the part number 1, not the three colour values.
    EXPECT_EQ((std::vector<std::string>{"dir 4", "action 3 loop", "effect+ glow", "effect- glow", "effects-",
                                        "colour 1", "module 2 helmet"}),
              log);
    EXPECT_EQ(5, form->GetFormModel("hero")->GetRenderPos().x);
    log.clear();
    Paint();
    // The form's paint draws its models: the entry shows the position 5,6 set above, and its last
    // number matches direction 4.
    EXPECT_EQ((std::vector<std::string>{"draw 5,6 4"}), log);

    Run("gui('CreateFormModel', bag, 'hero', 'guard01', 1, 1, 2.0)\n");
    // Creating a model under a name already in use replaces the old one, so the count stays at 1.
    EXPECT_EQ(1u, form->GetFormModelCount());
    Run("gui('CreateFormModel', bag, 'ghost', 'missing', 1, 1)\n");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "missing model create failed! please check config."));
    Run("gui('DeleteFormModel', bag, 'nobody')\n");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "can't find model object! nobody invalid! function: DeleteFormMode"));
    // Neither failure changed the form: the model that could not be created was not added under
    // 'ghost', and deleting the unknown name left 'hero' in place.
    EXPECT_EQ(1u, form->GetFormModelCount());
    Run("gui('DeleteFormModel', bag, 'hero')\n");
    EXPECT_EQ(0u, form->GetFormModelCount());
}
