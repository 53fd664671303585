/*
 * Drives the Python-facing GUI module end to end: script text calls the operations, and the
 * results are read back both as Python values and from the C++ windows behind the marks. A fixture
 * starts a script host, writes form files, opens an 800 x 600 desktop and loads Python helpers
 * whose globals carry marks from one step to the next. Events travel the other way, from simulated
 * mouse, timer and paint steps through the window system to a recording script class, whose calls
 * the tests compare. That class can also delete its own form in the middle of an event, so the
 * lifetime tests arm it, raise the event, check that the marks are dead and paint again. Set-up
 * order matters throughout: scripts are added before the host starts, and the helpers run after
 * the desktop exists.
 */
#include <gtest/gtest.h>

#include <Python.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "CEffectCanvasMgr.h"
#include "ScriptMark.h"
#include "ScriptModuleList.h"
#include "SrcClient/WndSys/ListTestSupport.h"
#include "XButton.h"
#include "XChat.h"
#include "XCheckBox.h"
#include "XComboBox.h"
#include "XEdit.h"
#include "XHtmlControl.h"
#include "XItemViewBox.h"
#include "XLine.h"
#include "XLineEdit.h"
#include "XListBox.h"
#include "XMainWnd.h"
#include "XProgressBar.h"
#include "XSlideBar.h"
#include "XTagHandlerMgr.h"
#include "XTagParser.h"
#include "XTree.h"
#include "XStaticBitmap.h"
#include "script/ScriptUpdateManager.h"
#include "support/ScriptTestHost.h"

namespace {

// The comma expression throws away the call's result and yields true, so the registration runs as
// part of initialising this constant. SetUp reads the constant before it starts the host, which
// ties the order: modules registered first, interpreter work after.
const bool g_registered = (IPY_RegisterModules(), true);

// A form class of the test script folder: records every event, and deletes its own
// form from the event named in `delete_on` (key events too, recorded only then).
const char* const kBagScript =
    "import Recorder, _IPY_GAMEGUI as G\n"
    "class IPY_GAMEGUI:\n"
    "    __swig_destroy__ = G.delete_IPY_GAMEGUI\n"
    "G.IPY_GAMEGUI_swigregister(IPY_GAMEGUI)\n"
    "g = G.new_IPY_GAMEGUI()\n"
    "def _key(name):\n"
    "    if Bag.delete_on == name:\n"
    "        Recorder.calls.append((name,))\n"
    "        G.IPY_GAMEGUI_DeleteGameForm(g, Bag.mark)\n"
    "def OnFrmRectChanged(*args): _key('OnFrmRectChanged')\n"
    "def OnClickLinkItem(*args):\n"
    "    _key('OnClickLinkItem')\n"
    "    if Bag.on_link: Recorder.calls.append(('link',) + args), Bag.on_link()\n"
    "class Bag(Recorder.Recorder):\n"
    "    delete_on = None\n"
    "    on_link = None\n"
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
    "        return lambda *args: self._event(name, *args)\n";

// Rectangles are x, y, width, height, and a child's are relative to its form. Tests depend on the
// numbers: desktop point 115,75 is 15,25 inside the form, which lies in Icon (x 10 to 70, y 20 to
// 60) but outside Name, which overlaps Icon from 30,40 on. Moving an object here means recomputing
// the click points and expected positions below.
const char* const kBagForm =
    "Object Bag:window = 10\n{\nrect = 100,50,300,250\n"
    "Object Icon:button = 11\n{\nerect = 10,20,60,40\n}\n"
    "Object Name:label = 12\n{\nerect = 30,40,80,20\n}\n"
    "Object Sky:staticbitmap = 13\n{\nerect = 0,100,100,50\n}\n}\n";

// A form of every control the control operations drive.
const char* const kKitForm =
    "Object Kit:window = 20\n{\nrect = 0,0,600,500\n"
    "Object Btn:button = 21\n{\nerect = 0,0,40,20\n}\n"
    "Object Check:checkbox = 22\n{\nerect = 50,0,20,20\n}\n"
    "Object Box:control = 23\n{\nerect = 80,0,60,30\n"
    "Object Deep:checkbox = 24\n{\nerect = 0,0,20,20\n}\n}\n"
    "Object Text:html = 25\n{\nerect = 0,40,200,60\n}\n"
    "Object Edit:edit = 26\n{\nerect = 0,110,200,20\n}\n"
    "Object List:listbox = 27\n{\nerect = 210,0,240,200\n}\n"
    "Object Tree:xtree = 28\n{\nerect = 210,210,200,120\n}\n"
    "Object Combo:ComboBox = 29\n{\nerect = 0,140,120,20\n}\n"
    "Object Bar:ProgressBar = 30\n{\nerect = 0,170,100,20\n}\n"
    "Object Slide:slidebar = 31\n{\nerect = 0,200,100,20\n}\n"
    "Object Slot:itemviewbox = 32\n{\nerect = 0,230,40,40\n}\n"
    "Object Slot2:ChPythonButton = 33\n{\nerect = 50,230,40,40\n}\n"
    "Object Line:chatedit = 34\n{\nerect = 0,280,200,20\n}\n"
    "Object Chat:chat = 35\n{\nerect = 0,310,200,100\n}\n}\n";

// The helper gui('ShowForm', m) becomes G.IPY_GAMEGUI_ShowForm(g, m), so a test names an operation
// without its prefix. The loop registers a small class for each record type, whose
// __swig_destroy__ gives SWIG the function that frees an owned record. The err helper turns an
// exception into a (type name, text) tuple, which lets a test compare a raised error as it would a
// result. Importing Bag runs that script and creates g, so this text needs a started host.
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
    "for rec in ('IpyPos', 'IpyRect', 'tagFlyWndPoint', 'tagFlyWndPointVector', 'tagIPYDrawTextInfo',\n"
    "            'tagIPYDrawBmpInfo'):\n"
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

// Script globals are the shared state between the steps of a test: Run stores a mark under a name,
// and Eval or Ctl finds it again by that name. Building a second form of the same kind rebinds the
// names, so the older form is reachable afterwards only through a mark saved elsewhere.
class GuiModuleTest : public ::testing::Test {
protected:
    // The assertions are fatal, and gtest skips the test body after a fatal failure here, so tests
    // may take the host and desktop as present. Form files are written before any form is built
    // from them, the provider gets its script host before the window system receives the provider,
    // and the helpers come last because they import Bag.
    void SetUp() override {
        ASSERT_TRUE(g_registered);
        host.AddScript("Bag.py", kBagScript);
        // These two events are served by functions at module level in Bag.py, not by methods of
        // the class, so they are added to the host by key. The key and the Python function name
        // are the same word.
        for (const char* key : {"OnFrmRectChanged", "OnClickLinkItem"}) host.AddFunction(key, "Bag.py", key);
        ASSERT_TRUE(host.Start());
        Write(host.WritableDir() + "Data/Forms/Bag.scp", kBagForm);
        Write(host.WritableDir() + "Data/Forms/Bag.ini", "title = A bag\n");
        Write(host.WritableDir() + "Data/Forms/Kit.scp", kKitForm);
        provider.script = &host.Host();
        desktop = WndSystem::CreateWndSys(&provider);
        // Expected positions are worked out from this size. A 300 x 250 form centred on it lands
        // at (800 - 300) / 2 = 250 and (600 - 250) / 2 = 175.
        desktop->SetWindowRect(XRect(0, 0, 800, 600));
        ASSERT_TRUE(host.Host().RunString(kHelpers));
    }
    // The window system is closed while host and provider, members of the fixture, still exist;
    // they are destroyed after this method. The delete trigger is a class attribute, not part of a
    // form, so closing the windows does not reset it and it is cleared by hand.
    void TearDown() override {
        WndSystem::CloseWndSys();
        host.Host().RunString("Bag.Bag.delete_on = None\n");
    }
    // Creates the folders on the way to the file, then writes through a temporary stream that is
    // closed at the end of the statement, so the file is complete when the call returns. Binary
    // mode keeps each '\n' as one byte on every platform.
    static void Write(const std::string& path, const std::string& bytes) {
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The result is the printed form of the Python value: a string comes back with its quotes, as
    // in 'Bag', a tuple with its brackets, and a mark as decimal digits that std::stoll can read.
    std::string Eval(const std::string& e) { return host.Eval(e); }
    // Statements run here share their globals with Eval, which is how a name bound in one call is
    // read in the next. The bool tells whether the code ran, so set-up steps wrap it in
    // ASSERT_TRUE while steps judged by their effect ignore it.
    bool Run(const std::string& code) { return host.Host().RunString(code); }
    // A built form bound to a new Bag instance; its mark is `bag` in the scripts.
    std::string NewBag() {
        // Bag.mark is set between the two calls because CreateGameForm raises OnCreate, and a form
        // told to delete itself there needs its mark by then. A non-fatal EXPECT is used since
        // gtest's ASSERT macros cannot stand in a function that returns a value.
        EXPECT_TRUE(Run("bag = gui('NewGameForm', 'Bag')\nBag.Bag.mark = bag\ngui('CreateGameForm', bag, 'Bag')\n"
                        "icon = gui('GetWndMark', bag, 'Icon')\nname = gui('GetWndMark', bag, 'Name')\n"
                        "sky = gui('GetWndMark', bag, 'Sky')\n"));
        return Eval("bag");
    }
    // The form of every control on a Bag instance; each control's mark is its lower-case
    // name in the scripts, the form's is `kit`.
    void NewKit() {
        // Only direct children of the form are fetched, and the loop lowers their names into
        // globals, so Slot2 becomes slot2. Deep is left out: it sits inside Box, and a lookup by
        // name from the form does not reach it.
        ASSERT_TRUE(Run("kit = gui('NewGameForm', 'Bag')\nBag.Bag.mark = kit\ngui('CreateGameForm', kit, 'Kit')\n"
                        "for n in ('Btn', 'Check', 'Box', 'Text', 'Edit', 'List', 'Tree', 'Combo', 'Bar', 'Slide',\n"
                        "          'Slot', 'Slot2', 'Line', 'Chat'):\n"
                        "    globals()[n.lower()] = gui('GetWndMark', kit, n)\n"));
        // GetWndMark answers 0 for a name it cannot find, so a nonzero mark shows that the form
        // file was read this far. A failed ASSERT leaves this helper only; the calling test goes
        // on.
        ASSERT_NE(Eval("line"), "0");
    }
    // A new Kit (or Bag) form that deletes itself in `event`; its mark. Calls cleared.
    std::string FormDeletedOn(const char* event, bool kit) {
        // The old trigger is cleared before the new form is built, or the previous case's event
        // could delete the form during its creation. It is armed afterwards, and the calls
        // recorded by creation are dropped. An event raised by creation itself, such as OnCreate,
        // therefore cannot be tested through this helper.
        Run("Bag.Bag.delete_on = None\n");
        std::string form;
        if (kit) {
            NewKit();
            form = Eval("kit");
        } else {
            form = NewBag();
        }
        Run(std::string("Bag.Bag.delete_on = '") + event + "'\n");
        host.ClearCalls();
        return form;
    }
    template <class T>
    T* Ctl(const char* name) {
        // The mark is looked up as the base class and then cast, so the result is null for a dead
        // mark as well as for a live window of another class. Callers that did not just build the
        // form should check it.
        return dynamic_cast<T*>(LookupMarkAs<XWindow>(std::stoll(Eval(name)), "XWindow"));
    }
    XMainWnd* BagForm() { return LookupMarkAs<XMainWnd>(std::stoll(Eval("bag")), "XWindow"); }
    // One paint of the whole desktop into a throwaway canvas. Tests use it as a step of time,
    // since a flying window moves on each paint, and as a probe: a freed window still linked into
    // the desktop would be read here.
    void Paint() {
        ListCanvas canvas;
        XRect clip(0, 0, 800, 600);
        desktop->OnPaint(&canvas, &clip);
    }

    // Members are destroyed in reverse order, so the provider, which holds a pointer to this
    // host's script object, goes before it. Keep the host declared first.
    ScriptTestHost host;
    GuiProvider provider;
    // Not owned through this pointer: CreateWndSys returns it and CloseWndSys ends the window
    // system, so it must not be used after TearDown.
    XDesktop* desktop = nullptr;
};

}  // namespace

// Every operation that takes a mark refuses 0, an unknown mark and the mark of a destroyed
// window alike: the same trace text, the neutral result, no exception.
TEST_F(GuiModuleTest, MarkRefusalsOfEveryOperation) {
    struct Case {
        const char* call;  // M stands for the mark
        // Matched against the error lines traced by this one call. Even for a destroyed or unknown
        // mark the text says "= 0", since the three kinds of bad mark are refused alike.
        const char* text;
        // The printed Python value the refused call must return. It has the type of a normal
        // answer, such as 0, '' or False, so a script that ignores the trace keeps running.
        const char* neutral;
    };
    // The wording is pinned literally, differences included: the mark is called formMark,
    // FormMark, WndMark, wndMark or Wndmark depending on the operation, and the picture operations
    // say "WndMark is NULL". Anything that reads the traces sees these exact words, so a row must
    // change together with the operation it covers.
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
    // Guards the table's second pass: if this mark still led to a window, the rows run with "gone"
    // would test live calls instead of refusals.
    ASSERT_EQ(LookupMark(std::stoll(Eval("gone")), "XWindow"), nullptr);
    // The three texts are pasted into Python source, so "gone" is resolved there as the global
    // holding the destroyed form's mark.
    for (const char* mark : {"0", "gone", "8"}) {
        for (const Case& c : cases) {
            std::string call = c.call;
            // Searching for ", M" finds the argument and not a capital M inside an operation's
            // name, as in 'MoveScrollXDistance'. Position + 2 is the M itself, so gui('ShowForm',
            // M) with "gone" becomes gui('ShowForm', gone). A row without ", M" would break this
            // step.
            call.replace(call.find(", M") + 2, 1, mark);
            // Emptied before each call, so a line left by an earlier row cannot satisfy this row's
            // check.
            host.trace.lines.clear();
            // The lambda delays the call until err is inside its try block. An operation that
            // raised would yield a tuple of type and message, which differs from the neutral value
            // and shows the error in the failure output.
            EXPECT_EQ(Eval("err(lambda: " + call + ")"), c.neutral) << call;
            EXPECT_TRUE(host.trace.Has(TL_ERROR, c.text)) << call;
        }
    }
    // Checks nothing: no mark, or not a refusal.
    host.trace.lines.clear();
    // These calls give the script no hint of a bad mark. IsFormCreate answers True even for 0, and
    // AlignWindow returns quietly whether the reference window is 0 or an unknown mark, as the
    // empty trace at the end confirms.
    EXPECT_EQ(Eval("gui('IsFormCreate', 0)"), "True");
    EXPECT_EQ(Eval("gui('AlignWindow', 0, 0, 8)"), "None");
    EXPECT_EQ(Eval("gui('AlignWindow', 0, 8, 8)"), "None");
    EXPECT_TRUE(host.trace.lines.empty());
}

// Here the marks are live but belong to windows of a class the operation cannot use. The neutral
// results are the same kind as for a bad mark, so only the trace text tells the two refusals
// apart.
TEST_F(GuiModuleTest, WrongClassRefusals) {
    NewBag();
    const std::string icon = Eval("icon");
    struct Case {
        const char* call;
        // A std::string, unlike the literal fields, because some texts contain the mark's number,
        // known only once the form exists. The form operations print that number; the picture
        // operations leave its place blank, hence the double space in their texts.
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

// Follows one form through its stages: bound to a script instance but not built, built from its
// file, shown and hidden, moved, given new child windows and deleted. Later expectations use
// positions set by earlier steps, so the steps cannot be reordered freely.
TEST_F(GuiModuleTest, FormLifeCycleFromAScriptClassAndAFormFile) {
    // Only NewGameForm is called, so the form has its script instance but nothing from a form file
    // yet. That is why the class name below is empty until CreateGameForm runs.
    ASSERT_TRUE(Run("bag = gui('NewGameForm', 'Bag')\nBag.Bag.mark = bag\n"));
    EXPECT_EQ(Eval("type(gui('GetFormPyInstance', bag)).__name__"), "'Bag'") << "made from the class name";
    EXPECT_EQ(Eval("gui('GetClassName', bag)"), "''") << "no description yet";
    host.ClearCalls();
    ASSERT_TRUE(Run("gui('CreateGameForm', bag, 'Bag.txt')\n"));  // the extension becomes scp
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnCreate',)"}));
    EXPECT_EQ(Eval("(gui('GetClassName', bag), gui('GetWndName', bag), gui('GetWndWidth', bag))"),
              "('window', 'Bag', 300)");
    EXPECT_EQ(Eval("gui('GetWndShow', bag)"), "True");
    host.ClearCalls();
    // Four calls, three events. The second CloseForm finds the form already hidden and raises
    // nothing, while hiding through SetWndShow raises OnClose just as CloseForm does.
    Run("gui('CloseForm', bag)\ngui('CloseForm', bag)\ngui('ShowForm', bag)\ngui('SetWndShow', bag, False)\n");
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnClose',)", "('OnShow',)", "('OnClose',)"}));
    EXPECT_EQ(Eval("gui('IsFormShow', bag)"), "False");

    // Placement: both 0 centres on the 800 x 600 desktop; one coordinate 0 moves there.
    Run("gui('SetFormPos', bag, 0, 0)\n");
    // Centring uses the form's 300 x 250 size: (800 - 300) / 2 = 250 and (600 - 250) / 2 = 175.
    // The leading 0 is the map id, which a window position leaves unset.
    EXPECT_EQ(Eval("pos(gui('GetFormPos', bag))"), "(0, 250, 175)");
    Run("gui('SetFormPos', bag, 0, 5)\n");
    // As soon as one coordinate is nonzero both are taken literally, so x = 0 here means the left
    // edge. The pair 0,0 is the one position this operation does not reach, since it asks for
    // centring.
    EXPECT_EQ(Eval("pos(gui('GetFormPos', bag))"), "(0, 0, 5)");
    // Positions are on the desktop: the form stands at 0,5, so Icon's 10,20 becomes 10,25 and
    // Name's 30,40 becomes 30,45. Spaces around names are trimmed. An unknown name at the end
    // leaves the comma that followed the last found entry, while one at the front, as checked
    // below, leaves nothing.
    EXPECT_EQ(Eval("gui('GetWndGroupPos', bag, ' Icon , Name,missing')"), "'Icon,10,25,Name,30,45,'");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "Function GetWndGroupPos: can not find wnd: [missing], skipped it."));
    EXPECT_EQ(Eval("gui('GetWndGroupPos', bag, 'missing,Icon')"), "'Icon,10,25'");
    // Empty names are no names: nothing to look for, nothing traced.
    host.trace.Clear();
    EXPECT_EQ(Eval("gui('GetWndGroupPos', bag, '')"), "''");
    EXPECT_EQ(Eval("gui('GetWndGroupPos', bag, ' , Icon,,Name,')"), "'Icon,10,25,Name,30,45'");
    EXPECT_FALSE(host.trace.Has(TL_ERROR, "can not find wnd"));
    // The first argument is the file name without its extension, looked up among the form files,
    // so 'Bag' reads the Bag.ini written in SetUp. With no such file the answer is None and the
    // error is traced.
    EXPECT_EQ(Eval("gui('GetIniData', 'Bag', 'title')"), "'A bag'");
    EXPECT_EQ(Eval("gui('GetIniData', 'None', 'title')"), "None");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "Cant find window ini config: None.ini"));

    // New windows: one added under the form, one retyped.
    EXPECT_EQ(Eval("gui('GetClassName', gui('CreateNewWnd', bag, bag, 'label', 'Added'))"), "'label'");
    // No form file gives this window a rectangle, so it stands at the default place and size:
    // width 80 at x 0.
    EXPECT_EQ(Eval("(gui('GetWndWidth', gui('GetWndMark', bag, 'Added')), gui('GetWndPosX', gui('GetWndMark', bag, "
                   "'Added')))"),
              "(80, 0)");
    // An unknown type makes no window and answers mark 0, which later operations refuse, so
    // scripts can test the result directly.
    EXPECT_EQ(Eval("gui('CreateNewWnd', bag, bag, 'nosuchtype', 'X')"), "0");
    EXPECT_EQ(Eval("gui('GetClassName', gui('TransformWnd', bag, 'label', 'Icon'))"), "'label'");
    EXPECT_EQ(Eval("gui('GetWndMark', bag, 'Icon') != icon if 'icon' in dir() else True"), "True");
    EXPECT_EQ(Eval("gui('TransformWnd', bag, 'label', 'Nobody')"), "0");
    EXPECT_TRUE(host.trace.Has(
        TL_ERROR, "Function:TransformWnd; Can't find WndType: label WndName: Nobody window. Transform failed."));

    // The instance outlives many hand-outs; deleting the form releases it and its marks.
    EXPECT_EQ(Eval("[gui('GetFormPyInstance', bag) for i in range(50)][0] is gui('GetFormPyInstance', bag)"), "True");
    // Taken while the tested form still has its instance, so the comparison is about the loop
    // alone. If a deleted form kept the instance it made, the count would be 200 higher
    // afterwards.
    const size_t instances = host.Host().InstanceCount();
    ASSERT_TRUE(Run("for k in range(200):\n    gui('DeleteGameForm', gui('NewGameForm', 'Bag'))\n"));
    EXPECT_EQ(host.Host().InstanceCount(), instances) << "a form frees the instance it made";
    // Saved as text while the form lives, because the name cannot be looked up through a deleted
    // form. The checks below then show that the child's mark dies together with its form's.
    const std::string child = Eval("gui('GetWndMark', bag, 'Name')");
    Run("gui('DeleteGameForm', bag)\n");
    EXPECT_EQ(LookupMark(std::stoll(Eval("bag")), "XWindow"), nullptr);
    EXPECT_EQ(LookupMark(std::stoll(child), "XWindow"), nullptr);
}

// A third argument to NewGameForm hands over an existing object, and the class name is then not
// used to make one. This object is a plain Recorder, so its child messages are recorded with all
// their arguments, unlike those of Bag.
TEST_F(GuiModuleTest, FormBoundToAGivenObjectAndItsChildMessages) {
    ASSERT_TRUE(Run("import Recorder\nobj = Recorder.Recorder()\nf = gui('NewGameForm', 'Bag', obj)\n"
                    "gui('CreateGameForm', f, 'Bag')\n"));
    EXPECT_EQ(Eval("gui('GetFormPyInstance', f) is obj"), "True");
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnCreate',)"}));
    // The form is still created when its class cannot be made: its mark is accepted by the next
    // call, which answers None for the instance. The failure itself shows up in the trace.
    EXPECT_EQ(Eval("gui('GetFormPyInstance', gui('NewGameForm', 'NoSuchClass'))"), "None");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "create python class object failed [NoSuchClass]"));

    // A release on the button reaches the object with the button's mark, name and data.
    host.ClearCalls();
    Run("icon = gui('GetWndMark', f, 'Icon')\ngui('SetWndData', icon, 77)\n");
    // The form stands at 100,50, so this is 15,25 inside it: within Icon and clear of the
    // overlapping Name. The last two values recorded are the desktop coordinates of the release,
    // not positions in the form or the button.
    Down(desktop, 115, 75);
    Up(desktop, 115, 75);
    const std::string icon = Eval("icon");
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnChildMessage', 0, " + icon + ", 'Icon', 77, 115, 75)"}));

    // The form holds the object from NewGameForm to its destruction, then lets it go.
    Run("import weakref, gc\nref = weakref.ref(obj)\ndel obj\ngc.collect()\n");
    // The script's own name was deleted and the collector run, so the reference that keeps the
    // object alive must be the form's.
    EXPECT_EQ(Eval("ref() is not None"), "True");
    Run("gui('DeleteGameForm', f)\ngc.collect()\n");
    // A weak reference that is dead after the form's deletion shows that the form gave back what
    // it held. A reference counted once too often would leave the object alive here.
    EXPECT_EQ(Eval("ref() is None"), "True");
}

// Deleting a form from its own events: the window system keeps it alive until the event
// returns; then it goes with its marks, and its timers and observers with it.
TEST_F(GuiModuleTest, DeletingAFormInsideItsOwnEvents) {
    // While this object exists, timers started by windows are listed in axis.timers and go off
    // when the test calls Fire. An empty list at the end of a round therefore means that no timer
    // outlived its form.
    SteppedTimeAxis axis;
    for (const char* event : {"OnCreate", "OnShow", "OnClose", "OnChildMessage"}) {
        // Armed before the form is built, because OnCreate is raised inside CreateGameForm. This
        // is why the test does not use FormDeletedOn, which arms the trigger afterwards.
        Run(std::string("Bag.Bag.delete_on = '") + event + "'\n");
        ASSERT_TRUE(Run("bag = gui('NewGameForm', 'Bag')\nBag.Bag.mark = bag\ngui('CreateGameForm', bag, 'Bag')\n"));
        const long long bag = std::stoll(Eval("bag"));
        // In the OnCreate round the form is already gone at this point and there is nothing left
        // to drive. In the others creation leaves it alive, because CreateGameForm raises OnCreate
        // alone.
        if (LookupMark(bag, "XWindow")) {
            // Two points are enough to start a flight of Sky, which puts a timer in place that the
            // deletion has to remove. CloseForm and ShowForm then raise their events; in the
            // OnClose round ShowForm meets a dead mark and is refused.
            Run("sky = gui('GetWndMark', bag, 'Sky')\nv = W.new_tagFlyWndPointVector()\n"
                "W.tagFlyWndPointVector_append(v, W.new_tagFlyWndPoint())\n"
                "W.tagFlyWndPointVector_append(v, W.new_tagFlyWndPoint())\n"
                "gui('SetWndImageEffect', sky, v)\n"
                "gui('CloseForm', bag)\ngui('ShowForm', bag)\n");
            // The click on Icon raises OnChildMessage for the one round whose form is still alive.
            // In the rounds that lost their form earlier it falls on an empty desktop, which must
            // cope with it too.
            Down(desktop, 115, 75);
            Up(desktop, 115, 75);
        }
        EXPECT_EQ(LookupMark(bag, "XWindow"), nullptr) << event;
        EXPECT_TRUE(axis.timers.empty()) << event;
        Paint();
    }
}

// Deleting the form inside the events its controls raise on timers and cancels: the
// raiser goes on only with what is still alive (AddressSanitizer checks every read).
TEST_F(GuiModuleTest, DeletingAFormInsideItsControlsEvents) {
    SteppedTimeAxis axis;
    SteppedClock clock;
    struct Case {
        // Must be spelled as the script sees it, since FormDeletedOn copies it into Bag.delete_on
        // and _event compares it with the name of each event raised.
        const char* event;
        bool kit;  // the Kit form (item slots), else the Bag form
        std::function<void()> drive;
    };
    // Flies Sky from 5,6 to 25,6 and fires whichever timer stands first until none is left. The
    // cap of 20 rounds keeps a flight that does not end from hanging the test; the check for
    // leftover timers then reports it.
    const auto fly = [&] {
        Run("v = W.new_tagFlyWndPointVector()\n"
            "for x, y in ((5, 6), (25, 6)):\n"
            "    p = W.new_tagFlyWndPoint()\n"
            "    W.tagFlyWndPoint_posX_set(p, x)\n"
            "    W.tagFlyWndPoint_posY_set(p, y)\n"
            "    W.tagFlyWndPoint_flySpeed_set(p, 10.0)\n"
            "    W.tagFlyWndPointVector_append(v, p)\n"
            "gui('SetWndImageEffect', sky, v)\n");
        for (int i = 0; i < 20 && !axis.timers.empty(); ++i) {
            clock.Advance(50);
            axis.Fire(axis.timers.front().sink, axis.timers.front().id);
        }
    };
    // Leaves a drag in progress for the case to finish. The press at 20,250 is inside Slot (x 0 to
    // 40, y 230 to 270), firing the drag timer turns the press into a drag, and the move to 70,250
    // reaches Slot2 (x 50 to 90). Without the timer step the press would be an ordinary click.
    const auto drag = [&] {
        Run("gui('InitPyBtnDrag', slot, True, True, 2, 1, 7, False)\n");
        XItemViewBox* slot = Ctl<XItemViewBox>("slot");
        ASSERT_NE(slot, nullptr);
        Down(desktop, 20, 250);
        ASSERT_TRUE(axis.Fire(slot, XButtonCore::TIMER_DRAG_CLICK));
        Move(desktop, 70, 250);
    };
    // OnDrag appears twice because a drag can end in two ways, by the script's cancel and by a
    // release over the other slot, and each route raises the event from its own call.
    const Case cases[] = {
        {"StaticBitmap_FlyEnd", false, fly},
        {"OnDrag", true, [&] { drag(); Run("gui('CancelAllDragOperate')\n"); }},
        {"OnDrag", true, [&] { drag(); Up(desktop, 70, 250); }},
    };
    for (const Case& c : cases) {
        const std::string form = FormDeletedOn(c.event, c.kit);
        c.drive();
        // The form's mark was saved as text by FormDeletedOn, so it can still be checked after the
        // script has deleted the window.
        EXPECT_EQ(LookupMark(std::stoll(form), "XWindow"), nullptr) << c.event << ": the event deleted the form";
        EXPECT_TRUE(axis.timers.empty()) << c.event;
        Paint();
    }
}

// Deleting the form inside every other event the window system raises to it: each event
// is raised (the script saw it) and the raiser reads nothing freed after it.
TEST_F(GuiModuleTest, DeletingAFormInsideEveryOtherEvent) {
    // Each case builds a fresh form, drives one event and expects both the record of it and the
    // end of the form. The Kit form serves the events of its controls, the Bag form those of
    // pictures, flights and the desktop.
    SteppedTimeAxis axis;
    ListCanvas offscreen;  // the canvas of list scaling
    offscreen.image.reset(new FakeBitmap("effect", 2048, 2048));
    CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
    // The pool is a singleton that outlives this test, while the canvas is a local. The shared
    // pointer therefore has an empty deleter, and the pool has to be emptied and its maker removed
    // before the local goes out of scope.
    pool->SetCanvasMaker([&](long, long) { return boost::shared_ptr<ICanvas>(&offscreen, [](ICanvas*) {}); });
    struct Case {
        const char* event;
        bool kit;  // the Kit form, else the Bag form
        std::function<void()> drive;
    };
    // Four frames cover the short runs set up by the cases. A scroll of 5 at speed 5 finishes in
    // the first drawing, and the remaining frames go over a desktop from which the form has
    // already been removed.
    const auto render = [] {
        ListCanvas canvas;
        for (int i = 0; i < 4; ++i) WndSystem::GetInstance()->RenderUI(&canvas);
    };
    const auto click = [&](int x, int y) {
        Down(desktop, x, y);
        Up(desktop, x, y);
    };
    // The points follow from the Kit rectangles: 10,115 is in Edit (y 110 to 130), 10,290 in Line
    // (y 280 to 300), 3,45 on the first line of Text, and 220,10 in the list's first cell. A click
    // at 10,10 hits Btn, which takes the focus away from either edit. Both kinds of edit raise the
    // same focus events, so each has its own pair of cases.
    const Case cases[] = {
        {"ScrollDistance_MoveEnd", false,
         [&] {
             // The scroll needs a picture to advance, because the distance moves on when the
             // bitmap is drawn. The form file gives Sky none, so one is set here.
             Ctl<XStaticBitmap>("sky")->SetBitmap(MakePic("star", 300, 50), nullptr);
             Run("gui('SetIsShowImageCenter', sky, False)\ngui('MoveScrollXDistance', sky, 5.0, 5.0)\n");
             render();
         }},
        {"FlyWnd_FlyEnd", false, [&] { Run("gui('SetWndFlyTo', icon, ipos(0, 0), ipos(5, 0), 10.0)\n"), render(); }},
        {"OnFrmRectChanged", false, [&] { desktop->OnClientRectChanged(XRect(0, 0, 800, 600)); }},
        {"ChatEditGetFocus", true, [&] { click(10, 115); }},
        {"ChatEditLoseFocus", true, [&] { click(10, 115), click(10, 10); }},
        {"ChatEditGetFocus", true, [&] { click(10, 290); }},
        {"ChatEditLoseFocus", true, [&] { click(10, 290), click(10, 10); }},
        {"OnClickLinkItem", true,
         [&] {
             // Text is laid out with a font, and the link occupies an area to click only once it
             // has been laid out. The lookup is set before SetRichEditText for that reason.
             boost::shared_ptr<ITTFont> font = TestFont();
             XTagParser::SetFontLookup([font](const std::string&) { return font; });
             XTagHandlerMgr::GetInstance()->Create();
             Ctl<XHtmlControl>("text")->SetFont(font);
             Run("gui('SetRichEditText', text, '#(link,go,userdata=^^quest,7^^)')\n");
             click(3, 45);
         }},
        {"ListBox_ScalEffectEnd", true,
         [&] {
             // Rows and columns come first so that cell 0,0 exists when the effect starts on it.
             // The last two numbers are the target scale and the step towards it.
             Run("gui('ListBox_SetRow', list, 2, 20)\ngui('ListBox_SetCol', list, 2, 50)\n"
                 "gui('ListBox_StartEffect', list, 0, 0, 1.5, 0.5)\n");
             render();
         }},
        {"ListBox_OnClickSelectItem", true,
         [&] {
             // One column 200 wide and rows 20 high put the point 220,10, which is 10,10 inside
             // the list, in row 0. The selection mode is set from C++ before the clicks.
             Run("gui('ListBox_SetRow', list, 3, 20)\ngui('ListBox_SetCol', list, 1, 200)\n");
             Ctl<XListBox>("list")->SetSelectMode(SIM_CENTRE, false);
             click(220, 10), click(220, 10);
         }},
    };
    for (const Case& c : cases) {
        const std::string form = FormDeletedOn(c.event, c.kit);
        c.drive();
        // Copied before any check, since the form is gone by now and the record in the script is
        // the remaining evidence of what was raised.
        const std::vector<std::string> calls = host.Calls();
        // The search with position 0 accepts a record that starts with the event's name, whatever
        // arguments follow. Checking this apart from the mark tells an event that was not raised
        // from a form that survived it.
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                                [&](const std::string& s) { return s.rfind(std::string("('") + c.event + "'", 0) == 0; }))
            << c.event << ": raised";
        EXPECT_EQ(LookupMark(std::stoll(form), "XWindow"), nullptr) << c.event << ": the event deleted the form";
        Paint();
    }
    // Undoes the canvas maker while the local canvas is still alive. Leaving either line out would
    // let the pool hand out a pointer to a dead stack object in a later test.
    pool->Reset();
    pool->SetCanvasMaker(nullptr);
}

// A form whose opening fade ends in its first paint and whose script deletes it from
// "OnWndEffect": the paint reads nothing of the freed form.
TEST_F(GuiModuleTest, DeletingAFormWhenItsOpeningEffectEnds) {
    // Local to the test, as the pool's maker below hands it out without owning it. The pool must
    // let go of it at the end, before this object is destroyed.
    ListCanvas offscreen;
    offscreen.image.reset(new FakeBitmap("effect", 1024, 768));
    CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
    pool->SetCanvasMaker([&](long, long) { return boost::shared_ptr<ICanvas>(&offscreen, [](ICanvas*) {}); });
    // The form starts hidden, so its opening effect waits for the SetWndShow call and does not
    // begin during creation. That leaves time to arm the trigger and clear the record first.
    Write(host.WritableDir() + "Data/Forms/Fade.scp",
          "Object Fade:window = 40\n{\nrect = 0,0,100,100\nvisible = 0\neffect = 1\nalphaSpeed = 300\n}\n");
    ASSERT_TRUE(Run("fade = gui('NewGameForm', 'Bag')\nBag.Bag.mark = fade\ngui('CreateGameForm', fade, 'Fade')\n"
                    "Bag.Bag.delete_on = 'OnWndEffect'\n"));
    const std::string form = Eval("fade");
    ASSERT_NE(LookupMark(std::stoll(form), "XWindow"), nullptr);
    host.ClearCalls();
    ASSERT_TRUE(Run("gui('SetWndShow', fade, True)\n"));
    // The first paint ends the effect and so deletes the form; the two that follow check that the
    // desktop no longer reaches it.
    for (int i = 0; i < 3; ++i) Paint();
    const std::vector<std::string> calls = host.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "('OnWndEffect',)"), calls.end());
    EXPECT_EQ(LookupMark(std::stoll(form), "XWindow"), nullptr) << "the event deleted the form";
    pool->Reset();
    pool->SetCanvasMaker(nullptr);
}

// A link click whose script rewrites or clears the rich text it came from: the click is
// reported once, and nothing released by the rewrite is read after the script returns.
TEST_F(GuiModuleTest, RewritingARichTextInsideItsOwnLinkClick) {
    // Layout needs a font, and without layout the link would have no area for the click below to
    // hit.
    boost::shared_ptr<ITTFont> font = TestFont();
    XTagParser::SetFontLookup([font](const std::string&) { return font; });
    XTagHandlerMgr::GetInstance()->Create();
    NewKit();
    XHtmlControl* text = Ctl<XHtmlControl>("text");
    ASSERT_NE(text, nullptr);
    text->SetFont(font);
    // Several lines with a second link further down, so that a rewrite during the click releases
    // much more than the item that was hit. If the click went on through the old lines, the far
    // link could be reported as well.
    const std::string many = "#(link,go,userdata=^^quest,7^^)#(br,1)b#(br,1)c#(br,1)#(link,far,userdata=^^other^^)";
    const struct Case {
        std::string content;
        std::string rewrite;
    } cases[] = {
        {"#(link,go,userdata=^^quest,7^^)", "gui('ClearRichEdit', text)"},
        {"#(link,go,userdata=^^quest,7^^)", "gui('SetRichEditText', text, '#(link,again,userdata=^^other^^)')"},
        {many, "gui('ClearRichEdit', text)"},
        {many, "gui('SetRichEditText', text, '#(link,again,userdata=^^other^^)')"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run("gui('SetRichEditText', text, '" + c.content + "')\n"));
        // The lambda is stored on the class and called as Bag.on_link(), so it gets no self
        // argument. It looks up text when it runs, in the globals that NewKit filled.
        ASSERT_TRUE(Run("Bag.Bag.on_link = lambda: " + c.rewrite + "\n"));
        // Makes sure there is something to click. With no lines the case would fail further down
        // for a reason unrelated to the rewrite.
        ASSERT_GT(text->GetLineCount(), 0);
        host.ClearCalls();
        // The Text control begins at 0,40, so this is 3,5 inside it, on the link that opens the
        // content. The release runs the script, which rewrites the control while its click is
        // still being handled.
        Down(desktop, 3, 45);
        Up(desktop, 3, 45);
        // Disarmed before the next case sets new content, so an action from this round cannot run
        // in that one.
        Run("Bag.Bag.on_link = None\n");
        std::vector<std::string> links = host.Calls();
        // The click leaves other records too, such as child messages, so everything that does not
        // begin with 'link' is dropped before counting. The user data arrives as the single string
        // 'quest,7'; its comma does not split it into two arguments.
        links.erase(std::remove_if(links.begin(), links.end(), [](const std::string& s) { return s.rfind("('link'", 0) != 0; }),
                    links.end());
        EXPECT_EQ((std::vector<std::string>{"('link', 'quest,7')"}), links) << c.rewrite;
        Paint();
    }
}

// Counts and coordinates a script gives are cut to their bounds, with a trace.
TEST_F(GuiModuleTest, ScriptCountsAndCoordinatesAreBounded) {
    // Both forms stay open together because the rows use the list of one and the windows of the
    // other. Bag is built last, so Bag.mark refers to it.
    NewKit();
    NewBag();
    // The bounds are 10000 rows, 256 columns and 1048576 either way for coordinates. A rectangle
    // asked to run from -2**31 to 2**31 - 1 is cut to -1048576 and 1048576, which makes it 2097152
    // wide. Uncut, a left edge of 2**31 - 1 plus the width would overflow an int, which is what
    // the "> 0" expression watches for.
    struct Case {
        const char* code;
        const char* expr;
        const char* expect;
        // Null means that the value is inside its bounds, and then the whole trace has to stay
        // empty: a value that is not cut must not be reported.
        const char* trace;
    } cases[] = {
        {"gui('ListBox_SetRow', list, 2**31 - 1, 1)", "gui('ListBox_GetItemRowCount', list)", "10000",
         "Function ListBox_SetRow: 2147483647 rows is past the bound 10000, cut to it"},
        {"gui('ListBox_SetRow', list, 3, 1)", "gui('ListBox_GetItemRowCount', list)", "3", nullptr},
        {"gui('ListBox_SetCol', list, 2**31 - 1, 10)", "gui('ListBox_GetItemColCount', list)", "256",
         "Function ListBox_SetCol: 2147483647 columns is past the bound 256, cut to it"},
        {"gui('SetWndPos', icon, 2**31 - 1, 0)",
         "(gui('GetWndPosX', icon), gui('GetWndPosX', icon) + gui('GetWndWidth', icon) > 0)", "(1048576, True)",
         "Function SetWndPos: object('Icon') pos beyond +-1048576, cut to it"},
        {"gui('SetWndRect', name, -2**31, 0, 2**31 - 1, 20)", "(gui('GetWndPosX', name), gui('GetWndWidth', name))",
         "(-1048576, 2097152)", "Function SetWndRect: object('Name') rect beyond +-1048576, cut to it"},
        {"gui('SetFormPos', bag, -2**31, 5)", "pos(gui('GetFormPos', bag))", "(0, -1048576, 5)",
         "Function SetFormPos: object('Bag') pos beyond +-1048576, cut to it"},
        {"gui('SetWndPos', icon, 7, 8)", "gui('GetWndPosX', icon)", "7", nullptr},
    };
    for (const Case& c : cases) {
        // The check for a null trace text looks at the entire list, so lines from the row before
        // have to go first.
        host.trace.lines.clear();
        ASSERT_TRUE(Run(std::string(c.code) + "\n")) << c.code;
        EXPECT_EQ(Eval(c.expr), c.expect) << c.code;
        if (c.trace)
            EXPECT_TRUE(host.trace.Has(TL_ERROR, c.trace)) << c.code;
        else
            EXPECT_TRUE(host.trace.lines.empty()) << c.code;
    }
}

// A form's new and retyped windows change that form only: the cached description of the
// form file stays as the file has it, and the windows' descriptions go with them.
TEST_F(GuiModuleTest, NewAndRetypedWindowsChangeOnlyTheirForm) {
    NewBag();
    // This is the description read from the form file, which other forms of the same file use as
    // well. Its item count, taken before the changes, is the measure of whether the operations
    // wrote into it.
    IResObject* fileRoot = BagForm()->GetResScript()->GetResObjectRoot();
    ASSERT_NE(fileRoot, nullptr);
    const int rootItems = fileRoot->GetSubObjectCount();
    // Covers the three kinds of change: added windows, a retype to a known class and a retype to
    // an unknown one. The last takes the old window away and puts none in its place, so the mark
    // of Name reads 0 below.
    ASSERT_TRUE(Run("for k in range(3):\n    gui('CreateNewWnd', bag, bag, 'label', 'Added%d' % k)\n"
                    "gui('TransformWnd', bag, 'label', 'Icon')\ngui('TransformWnd', bag, 'nosuchtype', 'Name')\n"));
    EXPECT_EQ(fileRoot->GetSubObjectCount(), rootItems) << "nothing added to the file's description";
    EXPECT_EQ(Eval("(gui('GetClassName', gui('GetWndMark', bag, 'Icon')), gui('GetWndMark', bag, 'Name'))"),
              "('label', 0)");
    XWindow* added = LookupMarkAs<XWindow>(std::stoll(Eval("gui('GetWndMark', bag, 'Added0')")), "XWindow");
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->GetResObject(), nullptr);
    // A weak pointer watches the description without keeping it alive; a shared one would make the
    // expiry check below fail by itself.
    const boost::weak_ptr<IResScript> addedDesc = added->GetResObject()->GetResScript()->shared_from_this();
    // The added window's description belongs to a script object of its own. The pointer made by
    // lock() ends with this statement, so it does not extend that object's life.
    EXPECT_NE(addedDesc.lock().get(), BagForm()->GetResScript().get());

    // A second form of the same file has its own button and child, as the file says.
    ASSERT_TRUE(Run("other = gui('NewGameForm', 'Bag')\ngui('CreateGameForm', other, 'Bag')\n"));
    // Built after the first form was changed, this one still has a button, the label Name and no
    // Added0, so it must have come from an unchanged description.
    EXPECT_EQ(Eval("(gui('GetClassName', gui('GetWndMark', other, 'Icon')), "
                   "gui('GetClassName', gui('GetWndMark', other, 'Name')), gui('GetWndMark', other, 'Added0'))"),
              "('button', 'label', 0)");
    Run("gui('DeleteGameForm', bag)\n");
    EXPECT_TRUE(addedDesc.expired()) << "a new window's description goes with its form";
    Run("gui('DeleteGameForm', other)\n");
}

TEST_F(GuiModuleTest, ShowAndHideAllVisibleWindowsToggles) {
    // The three forms are made with an empty class name and no form file, so each needs a
    // rectangle of its own before it can count as a visible window.
    Run("a = gui('NewGameForm', '')\nb = gui('NewGameForm', '')\nc = gui('NewGameForm', '')\n"
        "for i, m in enumerate((a, b, c)): gui('SetWndRect', m, 0, 0, 10, 10)\n");
    XWindow* forms[3];
    // Serves both as the window ID and, less 20, as the index: a, b and c get IDs 20, 21 and 22
    // and land in slots 0, 1 and 2.
    int id = 20;
    for (const char* m : {"a", "b", "c"}) {
        forms[id - 20] = LookupMarkAs<XWindow>(std::stoll(Eval(m)), "XWindow");
        forms[id - 20]->SetID(id);
        ++id;
    }
    // Hidden by hand before the first toggle. The second toggle must bring back a and c but leave
    // this one hidden, which shows that the operation remembers what it hid and does not simply
    // show everything.
    Run("gui('SetWndShow', b, False)\n");
    Run("gui('ShowAndHideAllVisibleWnd')\n");
    EXPECT_EQ(Eval("[gui('GetWndShow', m) for m in (a, b, c)]"), "[False, False, False]");
    Run("gui('ShowAndHideAllVisibleWnd')\n");
    EXPECT_EQ(Eval("[gui('GetWndShow', m) for m in (a, b, c)]"), "[True, False, True]");
    Run("gui('ShowAndHideAllVisibleWnd')\n");
    EXPECT_EQ(Eval("[gui('GetWndShow', m) for m in (a, b, c)]"), "[False, False, False]") << "alternates";
    // The fourth call restores what the third hid, so the test does not end with the toggle in its
    // hidden state.
    Run("gui('ShowAndHideAllVisibleWnd')\n");
}

TEST_F(GuiModuleTest, CommonWindowProperties) {
    NewBag();
    XMainWnd* form = BagForm();
    ASSERT_TRUE(form);
    XWindow* name = form->FindWindowByName("Name");
    // Texts that are not UTF-8 reach the window byte for byte and come back the same.
    Run("gui('SetWndText', name, b'\\xff\\xfeok')\n");
    EXPECT_EQ(std::string(name->GetWindowTextX()), "\xff\xfeok");
    EXPECT_EQ(Eval("gui('GetWndText', name)"), "'\\udcff\\udcfeok'");
    // The second call passes None, which leaves the text as it was, so the next check covers both
    // the round trip and the ignored None.
    Run("gui('SetWndText', name, gui('GetWndText', name))\ngui('SetWndText', name, None)\n");
    EXPECT_EQ(std::string(name->GetWindowTextX()), "\xff\xfeok");

    // Colours are signed 32-bit words on the Python side: -16776961 + 2**32 = 4278190335, which is
    // 0xFF0000FF. The alpha is set on the form and read on the child, where it must arrive too.
    Run("gui('SetWndData', name, -5)\ngui('SetWndPos', name, 7, 8)\ngui('SetWndColor', name, -16776961)\n"
        "gui('SetWndTransparent', name, False)\ngui('SetWndAlign', bag, 2)\ngui('SetWndEnable', name, 0)\n"
        "gui('SetAlpha', bag, 128)\n");
    EXPECT_EQ(Eval("(gui('GetWndData', name), gui('GetWndPosX', name), gui('GetWndPosY', name), "
                   "gui('GetWndEnable', name))"),
              "(-5, 7, 8, False)");
    EXPECT_EQ(uint32_t(name->GetForeColor()), 0xFF0000FFu);
    EXPECT_EQ(TO_NEVER, name->GetTransparentOption());
    // One number carries both directions of the alignment: 2 stands for right horizontally and
    // centre vertically.
    EXPECT_EQ(ASX_RIGHT, form->GetAlign().first);
    EXPECT_EQ(ASY_CENTER, form->GetAlign().second);
    EXPECT_EQ(128, name->GetAlpha()) << "a form passes its alpha on";
    // These are edges, not a size: left 1, top 2, right 31, bottom 12 make a window 30 wide and 10
    // high. The form files, in contrast, give width and height.
    Run("gui('SetWndRect', name, 1, 2, 31, 12)\n");
    EXPECT_EQ("1,2,31,12", RectText(name->GetWindowXRect()));
    EXPECT_EQ(Eval("gui('GetWndParent', name) == bag"), "True");
    // Taking the parent away changes the window tree but not the form's list of names, so the
    // lookup below still finds it. It goes back under the form before the steps that align, fly
    // and paint it.
    Run("gui('SetWndParent', name, 0)\n");
    EXPECT_EQ(Eval("gui('GetWndParent', name)"), "0");
    EXPECT_EQ(Eval("gui('GetWndMark', bag, 'Name') == name"), "True") << "stays in its list";
    Run("gui('SetWndParent', name, bag)\n");

    Run("gui('SetWndOnTop', bag)\n");
    EXPECT_TRUE(form->IsTopmost());
    // Topmost has to be switched off by an explicit False, since the flag defaults to on. Being at
    // the bottom is a separate state, checked together with the lost topmost one.
    Run("gui('SetWndOnTop', bag, False)\ngui('SetWndOnBottom', bag)\n");
    EXPECT_FALSE(form->IsTopmost());
    EXPECT_TRUE(form->IsBottommost());
    Run("gui('SetWndActive', bag)\n");
    EXPECT_EQ(Eval("gui('IsWndActive', bag)"), "True");

    // Alignment against a reference window along one axis.
    Run("gui('AlignWindow', bag, name, 3)\n");
    // Value 3 brings the right edges together by moving the form, the first window named. The
    // reference window stays where it was, as its unchanged top of 2 shows.
    EXPECT_EQ(form->GetWindowXRect().right, name->GetWindowXRect().right);
    EXPECT_EQ(2, name->GetWindowXRect().top);

    // Flight of a window: it jumps to the start and moves on each paint.
    Run("gui('SetWndFlyTo', name, ipos(0, 0), ipos(30, 40), 25.0)\n");
    EXPECT_EQ(0, name->GetWindowXRect().left);
    Paint();
    // The way from 0,0 to 30,40 is sqrt(900 + 1600) = 50 long, and speed 25 covers it in two
    // paints of 15,20 each. The second paint must land exactly on the target.
    EXPECT_EQ(15, name->GetWindowXRect().left);
    Paint();
    EXPECT_EQ(30, name->GetWindowXRect().left);
    EXPECT_EQ(40, name->GetWindowXRect().top);

    Run("r = W.new_IpyRect()\nW.IpyRect_left_set(r, 1)\nW.IpyRect_right_set(r, 2)\nW.IpyRect_top_set(r, 3)\n"
        "W.IpyRect_bottom_set(r, 4)\n");
    EXPECT_EQ(Eval("gui('SetImpactRect', name, r)"), "None");
    // The parameter is a C++ reference, so SWIG refuses None with a ValueError before the
    // operation runs. Arguments are counted from g as 1 and the mark as 2, which makes the
    // rectangle, and the coordinate in the next check, number 3.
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

TEST_F(GuiModuleTest, StaticBitmapScrollsAndFliesOnASteppedClock) {
    // Takes over the timers that drive the flight in the second half, so the window moves when the
    // test fires one and not with real time.
    SteppedTimeAxis axis;
    SteppedClock clock;
    NewBag();
    XStaticBitmap* sky = dynamic_cast<XStaticBitmap*>(BagForm()->FindWindowByName("Sky"));
    ASSERT_TRUE(sky);
    // A distance move advances on each drawing of the picture and tells the form's script
    // object at its end.
    sky->SetBitmap(MakePic("star", 300, 50), nullptr);
    // Hides the fixture's Paint on purpose: it draws the one picture directly, so that a call is
    // exactly one step of the scroll and nothing else on the desktop takes part.
    auto Paint = [sky] {
        ListCanvas canvas;
        XRect clip(0, 0, 800, 600);
        sky->OnEraseBkgnd(&canvas, clip);
    };
    Run("gui('SetIsShowImageCenter', sky, False)\ngui('MoveScrollXDistance', sky, 5.0, 20.0)\n");
    host.ClearCalls();
    // At 5 a drawing towards 20, three drawings reach 15 with no event yet. The fourth reaches 20
    // and reports the end with the control's mark and name.
    for (int i = 0; i < 3; ++i) Paint();
    EXPECT_EQ(Eval("gui('GetScrollXDistance', sky)"), "15.0");
    EXPECT_TRUE(host.Calls().empty());
    Paint();
    EXPECT_EQ(Eval("gui('GetScrollXDistance', sky)"), "20.0");
    EXPECT_EQ(host.Calls(),
              (std::vector<std::string>{"('ScrollDistance_MoveEnd', " + Eval("sky") + ", 'Sky')"}));
    // Called without a value, the speed falls back to its default of 0, which stops the scroll.
    Run("gui('SetWndImageScrollSpeedX', sky)\n");
    EXPECT_EQ(0.0f, sky->GetXSpeed());

    // After the loop p is still the last point made, 25,6, so the vector named one holds just that
    // point. A flight needs two, and the single point must start no timer.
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
    // The window jumps to the first point as soon as the flight is set, before any timer has gone
    // off.
    EXPECT_EQ("5,6", std::to_string(sky->GetWindowXRect().left) + "," + std::to_string(sky->GetWindowXRect().top));
    ASSERT_FALSE(axis.timers.empty());
    // The list is tested on every round because the flight removes its timer on arrival, and
    // front() must not be called on an empty list. Twenty units at speed 10 fit well within the
    // five rounds.
    for (int i = 0; i < 5 && !axis.timers.empty(); ++i) {
        clock.Advance(50);
        axis.Fire(axis.timers.front().sink, axis.timers.front().id);
    }
    EXPECT_EQ(25, sky->GetWindowXRect().left);
    // Deleting the form in flight leaves no timer behind.
    Run("gui('SetWndImageEffect', sky, v)\ngui('DeleteGameForm', bag)\n");
    // The flight is started again just before the deletion, so a timer was running when the form
    // ended and had to be removed with it.
    EXPECT_TRUE(axis.timers.empty());
}

TEST_F(GuiModuleTest, FormModelsThroughTheCreaturePreview) {
    NewBag();
    XMainWnd* form = BagForm();
    // A reference, not a copy: it shows what the preview's display writes during later calls and
    // is cleared between steps to isolate them.
    std::vector<std::string>& log = provider.display.log;
    Run("gui('CreateFormModel', bag, 'hero', 'walker01', 30, 40)\n");
    EXPECT_EQ((std::vector<std::string>{"name hero", "wnd Bag", "scale 1.000000"}), log);
    ASSERT_TRUE(form->GetFormModel("hero"));
    EXPECT_EQ(40, form->GetFormModel("hero")->GetRenderPos().y);
    log.clear();
    // The direction and animation calls leave out their optional arguments, so the log also shows
    // the defaults: direction 4 and a looping action. Position is not logged and is checked on the
    // model itself.
    Run("gui('SetFormModelDir', bag, 'hero')\ngui('SetFormModelAnimation', bag, 'hero', 3)\n"
        "gui('AddFormModelEffect', bag, 'hero', 'glow')\ngui('RemoveFormModelEffect', bag, 'hero', 'glow')\n"
        "gui('RemoveFormModelAllEffect', bag, 'hero')\ngui('ChangeFormModelPartColor', bag, 'hero', 1, 300, 2, 3)\n"
        "gui('ChangFormModelPartRes', bag, 'hero', 2, 'helmet')\ngui('SetFormModelPos', bag, 'hero', 5, 6)\n");
    EXPECT_EQ((std::vector<std::string>{"dir 4", "action 3 loop", "effect+ glow", "effect- glow", "effects-",
                                        "colour 1", "module 2 helmet"}),
              log);
    EXPECT_EQ(5, form->GetFormModel("hero")->GetRenderPos().x);
    log.clear();
    Paint();
    EXPECT_EQ((std::vector<std::string>{"draw 5,6 4"}), log);

    // The name is the key. A second model called 'hero' does not add an entry, so the count stays
    // at 1.
    Run("gui('CreateFormModel', bag, 'hero', 'guard01', 1, 1, 2.0)\n");
    EXPECT_EQ(1u, form->GetFormModelCount());
    // The model cannot be made for this resource name, so the error is traced and no entry is left
    // under 'ghost'. The count checked further down covers this call and the delete of an unknown
    // name together.
    Run("gui('CreateFormModel', bag, 'ghost', 'missing', 1, 1)\n");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "missing model create failed! please check config."));
    Run("gui('DeleteFormModel', bag, 'nobody')\n");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "can't find model object! nobody invalid! function: DeleteFormMode"));
    EXPECT_EQ(1u, form->GetFormModelCount());
    Run("gui('DeleteFormModel', bag, 'hero')\n");
    EXPECT_EQ(0u, form->GetFormModelCount());
}

// The control operations refuse a mark of 0, a stale mark and an unknown one alike.
TEST_F(GuiModuleTest, MarkRefusalsOfControlOperations) {
    struct Case {
        const char* call;     // M stands for the mark
        const char* word;     // the mark word of "Function <op>: param <word> = 0!"
        const char* neutral;
        // Left null by rows that do not set it. XmlLabel_SetHtml needs it because its refusal is
        // traced under the name SetRichEditText.
        const char* op = nullptr;  // the operation the text names, when not the one called
    };
    // Neutral values are not uniform among operations that return text: TreeView_GetNodeText and
    // ChatEdit_GetChatInfo answer None for a bad mark, not an empty string. For a live window of
    // another class the chat operation answers '' instead, as the next test records.
    const Case cases[] = {
        {"gui('EnableBtnLongClick', M)", "WndMark", "None"},
        {"gui('SetBtnFlash', M, True)", "WndMark", "None"},
        {"gui('SetWndCheck', M, 'Check', True)", "formMark", "None"},
        {"gui('SetWndCheckEx', M, True)", "nWndMark", "None"},
        {"gui('GetWndCheck', M, 'Check')", "frmMark", "False"},
        {"gui('GetWndCheckEx', M)", "nWndMark", "False"},
        {"gui('SetRichEditText', M, 'a')", "WndMark", "None"},
        {"gui('XmlLabel_SetHtml', M, 'a')", "WndMark", "None", "SetRichEditText"},
        {"gui('AddRichEditText', M, 'a')", "WndMark", "None"},
        {"gui('ClearRichEdit', M)", "WndMark", "None"},
        {"gui('RichEditGoTop', M)", "WndMark", "None"},
        {"gui('GetRichEditTextMaxWidth', M)", "WndMark", "0"},
        {"gui('SetRichEditCanClickTrough', M, True)", "WndMark", "None"},
        {"gui('EnableRichEditClickPenetrateNormalArea', M, True)", "WndMark", "None"},
        {"gui('SetRichEditAutoScroll', M, True)", "WndMark", "None"},
        {"gui('XmlLabel_SetLevelDistance', M, 1)", "WndMark", "None"},
        {"gui('XmlLabel_SetVerticalDistancee', M, 1)", "WndMark", "None"},
        {"gui('XEdit_SetDigitOnly', M)", "WndMark", "None"},
        {"gui('XEdit_SetPassword', M, True)", "WndMark", "None"},
        {"gui('XEdit_SetMultiLine', M)", "WndMark", "None"},
        {"gui('NumEdit_SetLimit', M, 3)", "WndMark", "None"},
        {"gui('SetEditMaxLen', M, 3)", "editMark", "None"},
        {"gui('SetEditFocus', M)", "editMark", "None"},
        {"gui('ListBox_SetRow', M, 1, 2)", "WndMark", "None"},
        {"gui('ListBox_SetCol', M, 1, 2)", "WndMark", "None"},
        {"gui('ListBox_InsertItem', M, 0)", "WndMark", "None"},
        {"gui('ListBox_DelAllItem', M)", "WndMark", "None"},
        {"gui('ListBox_DelItemContext', M, 0, 0)", "WndMark", "None"},
        {"gui('ListBox_GetItemRowCount', M)", "WndMark", "0"},
        {"gui('ListBox_GetItemColCount', M)", "WndMark", "0"},
        {"gui('ListBox_AddItemText', M, 0, 0, W.new_tagIPYDrawTextInfo())", "WndMark", "None"},
        {"gui('ListBox_DeleteItemText', M, 0, 0, 'a')", "WndMark", "None"},
        {"gui('ListBox_DeleteItemAllText', M, 0, 0)", "WndMark", "None"},
        {"gui('ListBox_AddItemBmp', M, 0, 0, W.new_tagIPYDrawBmpInfo())", "WndMark", "None"},
        {"gui('ListBox_DeleteItemBmp', M, 0, 0, 'a')", "WndMark", "None"},
        {"gui('ListBox_AddItemWnd', M, 0, 0, btn, 1, 2)", "WndMark", "None"},
        {"gui('ListBox_DeleteItemWnd', M, 0, 0, 'a')", "WndMark", "None"},
        {"gui('ListBox_SetItemWndPos', M, 0, 0, 'a', 1, 2)", "WndMark", "None"},
        {"gui('ListBox_SetItemUserData', M, 0, 0, 1)", "WndMark", "None"},
        {"gui('ListBox_GetItemUserData', M, 0, 0)", "WndMark", "0"},
        {"gui('ListBox_AddItemModel', M, 0, 0, 'm', 'walker01', 1, 2)", "WndMark", "None"},
        {"gui('ListBox_DeleteItemModel', M, 0, 0, 'm')", "WndMark", "None"},
        {"gui('ListBox_SetItemModelAction', M, 0, 0, 'm', 1)", "WndMark", "None"},
        {"gui('ListBox_SetItemModelDir', M, 0, 0, 'm')", "WndMark", "None"},
        {"gui('ListBox_SetItemModelPos', M, 0, 0, 'm', 1, 2)", "WndMark", "None"},
        {"gui('ListBox_ChangeItemModelPartColor', M, 0, 0, 'm', 1, 2, 3, 4)", "WndMark", "None"},
        {"gui('ListBox_ChangItemModelPartRes', M, 0, 0, 'm', 1, 'r')", "WndMark", "None"},
        {"gui('ListBox_AddItemModelEffect', M, 0, 0, 'm', 'e')", "WndMark", "None"},
        {"gui('ListBox_RemoveItemModelEffect', M, 0, 0, 'm', 'e')", "WndMark", "None"},
        {"gui('ListBox_RemoveItemModelAllEffect', M, 0, 0, 'm')", "WndMark", "None"},
        {"gui('ListBox_SelectItem', M, 0, 0)", "WndMark", "None"},
        {"gui('ListBox_GetSelectItemRow', M)", "WndMark", "0"},
        {"gui('ListBox_GetSelectItemCol', M)", "WndMark", "0"},
        {"gui('ListBox_SetSelectMode', M)", "WndMark", "None"},
        {"gui('ListBox_SetDrawSelectBox', M)", "WndMark", "None"},
        {"gui('ListBox_DrawItemRect', M)", "WndMark", "None"},
        {"gui('ListBox_ItemOffest', M)", "WndMark", "None"},
        {"gui('ListBox_SetScrollOffset', M)", "WndMark", "None"},
        {"gui('ListBox_SetScrollFocusTo', M, 0, 0)", "WndMark", "None"},
        {"gui('ListBox_GetHScrollPos', M)", "WndMark", "0"},
        {"gui('ListBox_SetHScrollPos', M, 1)", "WndMark", "None"},
        {"gui('ListBox_GetVScrollPos', M)", "WndMark", "0"},
        {"gui('ListBox_SetVScrollPos', M, 1)", "WndMark", "None"},
        {"gui('ListBox_StartEffect', M, 1, 2)", "WndMark", "None"},
        {"gui('ListBox_StopEffect', M)", "WndMark", "None"},
        {"gui('ComboBox_DelAllItem', M)", "WndMark", "None"},
        {"gui('ComboBox_InsertNode', M, 'a')", "WndMark", "None"},
        {"gui('ComboBox_GetSelectId', M)", "WndMark", "0"},
        {"gui('ComboBox_SelectNode', M, 0)", "WndMark", "None"},
        {"gui('TreeView_DelAllItem', M)", "WndMark", "None"},
        {"gui('TreeView_InsertNodeEx', M, -1, 'a', 0, 7)", "WndMark", "0"},
        {"gui('TreeView_DeleteNode', M, -1)", "WndMark", "None"},
        {"gui('TreeView_GetChildNodeCount', M, -1)", "WndMark", "0"},
        {"gui('TreeView_GetFirstChildNode', M, -1)", "WndMark", "0"},
        {"gui('TreeView_GetNextChildNode', M, -1)", "WndMark", "0"},
        {"gui('TreeView_GetNodeData', M, -1)", "WndMark", "0"},
        {"gui('TreeView_GetParam', M, -1)", "WndMark", "0"},
        {"gui('TreeView_GetNodeText', M, -1)", "WndMark", "None"},
        {"gui('TreeView_GetSelectNode', M)", "WndMark", "0"},
        {"gui('TreeView_SetSelectNode', M, 0, True)", "WndMark", "None"},
        {"gui('TreeView_ExpandNode', M, 0, True)", "WndMark", "None"},
        {"gui('Progress_SetRange', M, 1, 2)", "WndMark", "None"},
        {"gui('Progress_SetPos', M, 1)", "WndMark", "None"},
        {"gui('Progress_GetPos', M)", "WndMark", "0"},
        {"gui('Progress_SetIsVertical', M)", "WndMark", "None"},
        {"gui('Progress_SetReverseShow', M)", "WndMark", "None"},
        {"gui('Progress_SetDigitalShow', M)", "WndMark", "None"},
        {"gui('Progress_SetBarImage', M, 'a.png')", "WndMark", "None"},
        {"gui('SlideBar_SetRange', M, 1, 2)", "WndMark", "None"},
        {"gui('SlideBar_SetPos', M, 1)", "WndMark", "None"},
        {"gui('SlideBar_GetPos', M)", "WndMark", "0"},
        {"gui('InitPyBtnDrag', M, True, True, 1, 2, 3, False)", "pyBtnMark", "None"},
        {"gui('SetPyBtnDrag', M, True, True)", "pyBtnMark", "None"},
        {"gui('GetPyBtnPlaceType', M)", "pyBtnMark", "0"},
        {"gui('GetPyBtnObjType', M)", "pyBtnMark", "0"},
        {"gui('SetPyBtnImageEx', M, 'a.png')", "pyBtnMark", "None"},
        {"gui('SetPyBtnDrawText', M, 0, 1, 'a', 'system')", "pyBtnMark", "None"},
        {"gui('PyBtnAddMultiLineText', M, W.new_tagIPYDrawTextInfo())", "pyBtnMark", "None"},
        {"gui('PyBtnClearMultiLineText', M)", "pyBtnMark", "None"},
        {"gui('SetPyBtnEffect', M, 'e')", "pyBtnMark", "None"},
        {"gui('PyBtn_RemoveEffect', M, 'e')", "pyBtnMark", "None"},
        {"gui('PyBtnCloseAllEffect', M)", "pyBtnMark", "None"},
        {"gui('ChatEdit_InsertCustomInfo', M, 'a', 1, 'u')", "WndMark", "None"},
        {"gui('ChatEdit_InsertFace', M, '/a', 'f.png', 2)", "WndMark", "None"},
        {"gui('ChatEdit_Clear', M)", "WndMark", "None"},
        {"gui('ChatEdit_GetChatInfo', M)", "WndMark", "None"},
        {"gui('ChatEdit_SetInputLimitMax', M, 1)", "WndMark", "None"},
        {"gui('ChatEdit_SetItemLimitMax', M, 1)", "WndMark", "None"},
    };
    // One row passes btn as the child to insert. With the Kit form open that is a live window, so
    // the refusal can come from the list's mark alone.
    NewKit();
    ASSERT_TRUE(Run("gone = gui('NewGameForm', '')\ngui('DeleteGameForm', gone)\n"));
    for (const char* mark : {"0", "gone", "8"}) {
        for (const Case& c : cases) {
            std::string call = c.call;
            call.replace(call.find(", M") + 2, 1, mark);
            // Adding 5 skips the characters gui(' and the next quote ends the name, so
            // "gui('SetEditFocus', M)" yields SetEditFocus. Each row has to start with exactly
            // that prefix.
            std::string op = c.call + 5;
            op = c.op ? c.op : op.substr(0, op.find('\''));
            host.trace.lines.clear();
            EXPECT_EQ(Eval("err(lambda: " + call + ")"), c.neutral) << call;
            EXPECT_TRUE(host.trace.Has(TL_ERROR, "Function " + op + ": param " + c.word + " = 0!")) << call;
        }
    }
}

// A window of another class is refused with the class text of its operation, and nothing
// is called on it.
TEST_F(GuiModuleTest, WrongClassRefusalsOfControlOperations) {
    NewKit();
    // Box is a plain control, so it is a wrong class for every specialised operation tried on it.
    // Its mark is read here because some of the texts print it.
    const std::string name = Eval("box");
    struct Case {
        const char* call;  // on the window `box`, a plain control, unless said otherwise
        std::string text;  // after "Function : "
        const char* neutral;
    };
    const std::string notButton = ";   current operation window " + name + " is not XButton";
    // The texts keep their odd spacing and naming, since they are compared as they are written. By
    // name, the form finds Btn but not Deep, which is nested in Box, so the check operations say
    // it cannot be found. A child mark of 0 and one of a deleted form are refused with the same
    // words.
    const Case cases[] = {
        {"gui('EnableBtnLongClick', box, True)", "EnableBtnLongClick" + notButton, "None"},
        {"gui('SetBtnFlash', box, True)", "SetBtnFlash" + notButton, "None"},
        {"gui('SetWndCheckEx', btn, True)",
         "SetWndCheckEx;   current operation window " + Eval("btn") + " is not checkbox", "None"},
        {"gui('GetWndCheckEx', btn)", "GetWndCheckEx;   current operation window " + Eval("btn") + " is not checkbox",
         "False"},
        {"gui('SetWndCheck', kit, 'Btn', True)", "SetWndCheck;   current operation window Btn is not checkbox", "None"},
        {"gui('GetWndCheck', kit, 'Btn')", "GetWndCheck;  current operation window  Btn is not checkbox", "False"},
        {"gui('SetWndCheck', kit, 'Deep', True)", "SetWndCheck;  can't find window Deep", "None"},
        {"gui('GetWndCheck', kit, 'Deep')", "GetWndCheck ; can't find window Deep", "False"},
        {"gui('XmlLabel_SetHtml', box, 'a')", "SetRichEditText;   current operation window  is not XHtmlControl", "None"},
        {"gui('ClearRichEdit', box)", "ClearRichEdit;   current operation window  is not XHtmlControl", "None"},
        {"gui('GetRichEditTextMaxWidth', box)",
         "GetRichEditTextMaxWidth;   current operation window  is not XHtmlControl", "0"},
        {"gui('EnableRichEditClickPenetrateNormalArea', box, True)",
         "EnableRichEditClickPenetrateNormalArea;   current operation window  is not XHtmlControl", "None"},
        {"gui('XEdit_SetMultiLine', box, True)", "XEdit_SetMultiLine;   current operation window  is not XEdit", "None"},
        {"gui('SetEditFocus', box)", "SetEditFocus;   current operation window  is not XEdit", "None"},
        {"gui('ListBox_SetRow', box, 3, 20)", "ListBox_SetRow;   current operation window  is not XListBox", "None"},
        {"gui('ListBox_GetItemUserData', box, 0, 0)",
         "ListBox_GetItemUserData;   current operation window  is not XListBox", "0"},
        {"gui('ListBox_AddItemWnd', box, 0, 0, 0, 1, 2)",
         "ListBox_AddItemWnd;   current operation window  is not XListBox", "None"},
        {"gui('ListBox_AddItemWnd', list, 0, 0, 0, 1, 2)", "ListBox_AddItemWnd;   childMark = 0", "None"},
        {"gui('ListBox_AddItemWnd', list, 0, 0, gone, 1, 2)", "ListBox_AddItemWnd;   childMark = 0", "None"},
        {"gui('ComboBox_GetSelectId', box)", "ComboBox_GetSelectId;   current operation window  is not XComboBox", "0"},
        {"gui('TreeView_DeleteNode', box, -1)", "TreeView_DeleteNode;   current operation window  is not XTree", "None"},
        {"gui('TreeView_GetNodeText', box, -1)", "TreeView_GetNodeText;   current operation window  is not XTree",
         "None"},
        {"gui('Progress_GetPos', slide)", "Progress_GetPos;   current operation window  is not XProgressBar", "0"},
        {"gui('SlideBar_SetPos', bar, 3)", "SlideBar_SetPos;   current operation window  is not XSlideBar", "None"},
        {"gui('InitPyBtnDrag', btn, True, True, 1, 2, 3, False)",
         "InitPyBtnDrag;   current operation window  is not  XItemViewBox/pythonbutton", "None"},
        {"gui('GetPyBtnObjType', btn)", "GetPyBtnObjType;   current operation window  is not  XItemViewBox/pythonbutton",
         "0"},
        {"gui('ChatEdit_GetChatInfo', btn)", "ChatEdit_GetChatInfo;   current operation window  is not XLineEdit", "''"},
        {"gui('ChatEdit_SetItemLimitMax', btn, 1)",
         "ChatEdit_SetItemLimitMax;   current operation window  is not XLineEdit", "None"},
    };
    // The rows hold Python source, so the name is resolved when a row runs. Defining it after the
    // table is early enough.
    ASSERT_TRUE(Run("gone = gui('NewGameForm', '')\ngui('DeleteGameForm', gone)\n"));
    for (const Case& c : cases) {
        host.trace.lines.clear();
        EXPECT_EQ(Eval("err(lambda: " + std::string(c.call) + ")"), c.neutral) << c.call;
        EXPECT_TRUE(host.trace.Has(TL_ERROR, "Function : " + c.text)) << c.call;
    }
    EXPECT_EQ(0, Ctl<XListBox>("list")->GetRowCount()) << "nothing added";
    // With one argument too many no overload matches, and SWIG's dispatcher raises
    // NotImplementedError before any window is touched. Only the start of the printed tuple is
    // compared, as the message behind it lists the overloads.
    EXPECT_EQ(Eval("err(lambda: gui('SetBtnFlash', btn, 1, 2))").rfind("('NotImplementedError'", 0), 0u);
}

TEST_F(GuiModuleTest, ButtonsChecksEditsAndRichText) {
    NewKit();
    XButton* btn = Ctl<XButton>("btn");
    // Flashing is switched on twice here and off twice below, so repeating a call must neither
    // fail nor upset the state.
    Run("gui('EnableBtnLongClick', btn, True)\ngui('SetBtnFlash', btn, True)\ngui('SetBtnFlash', btn, True)\n");
    EXPECT_TRUE(btn->GetWndTraits() & XWT_LONGCLICK);
    EXPECT_TRUE(btn->IsFlashing());
    Run("gui('EnableBtnLongClick', btn)\ngui('SetBtnFlash', btn)\ngui('SetBtnFlash', btn)\n");
    EXPECT_FALSE(btn->GetWndTraits() & XWT_LONGCLICK) << "the flag defaults to off";
    EXPECT_FALSE(btn->IsFlashing());

    Run("gui('SetWndCheck', kit, 'Check', True)\n");
    // The check box can be reached as a name within its form or by its own mark. Both ways must
    // read and write the same state, so a value set through one is read through the other.
    EXPECT_EQ(Eval("(gui('GetWndCheck', kit, 'Check'), gui('GetWndCheckEx', check))"), "(True, True)");
    Run("gui('SetWndCheckEx', check, False)\n");
    EXPECT_EQ(Eval("gui('GetWndCheck', kit, 'Check')"), "False");

    XEdit* edit = Ctl<XEdit>("edit");
    // The multi-line switch sets automatic wrapping too, and the same call without a flag clears
    // both. The other two switches are independent of it.
    Run("gui('XEdit_SetMultiLine', edit, True)\ngui('XEdit_SetPassword', edit, True)\n"
        "gui('XEdit_SetDigitOnly', edit, True)\n");
    EXPECT_TRUE(edit->IsMultiLine() && edit->IsAutoWrap() && edit->IsPassword() && edit->IsDigitOnly());
    Run("gui('XEdit_SetMultiLine', edit)\ngui('XEdit_SetPassword', edit)\ngui('XEdit_SetDigitOnly', edit)\n"
        "gui('NumEdit_SetLimit', edit, 5)\ngui('SetEditMaxLen', edit, 9)\n");
    EXPECT_FALSE(edit->IsMultiLine() || edit->IsAutoWrap() || edit->IsPassword() || edit->IsDigitOnly());
    // Both calls write the same limit, 5 first and then 9, so their order decides which one holds.
    EXPECT_EQ(9, edit->GetMaxLen()) << "the last limit wins";
    Run("gui('SetEditFocus', edit)\n");
    EXPECT_EQ(desktop->GetFocusWindow(), edit);

    // Each append starts from the control's own colour: a colour opened in one call does
    // not reach the next.
    XHtmlControl* text = Ctl<XHtmlControl>("text");
    // Without a font the control cannot lay its text out into the lines and items that are
    // inspected below.
    boost::shared_ptr<ITTFont> font = TestFont();
    XTagParser::SetFontLookup([font](const std::string&) { return font; });
    XTagHandlerMgr::GetInstance()->Create();
    text->SetFont(font);
    // The word -16776961 is 0xFF0000FF, whose low 24 bits are 0x0000FF. Hence "ab" must show 0xFF,
    // "cd" the opened 9,9,9 as 0x090909, and the separately appended "ef" 0xFF again.
    Run("gui('SetWndColor', text, -16776961)\n"
        "gui('SetRichEditText', text, 'ab#(color,^^9,9,9^^)cd')\ngui('AddRichEditText', text, 'ef')\n");
    std::vector<std::pair<std::string, uint32_t>> items;
    // Collects text items from all lines and skips items of other kinds through the failed cast.
    // The mask removes the alpha byte, so only the colour itself is compared.
    for (int l = 0; l < text->GetLineCount(); ++l)
        for (int i = 0; i < text->GetLine(l)->GetItemCount(); ++i)
            if (XItemText* t = dynamic_cast<XItemText*>(text->GetLine(l)->GetItem(i)))
                items.emplace_back(t->GetText(), uint32_t(t->GetTextColor()) & 0xFFFFFF);
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{"ab", 0xFFu}, {"cd", 0x090909u}, {"ef", 0xFFu}}),
              items);
    EXPECT_GT(std::stoi(Eval("gui('GetRichEditTextMaxWidth', text)")), 0);
    Run("gui('XmlLabel_SetHtml', text, 'x')\n");
    EXPECT_EQ(1, text->GetLineCount());
    // Distances go into the control's margin: the level distance becomes its width and the
    // vertical distance its height.
    Run("gui('ClearRichEdit', text)\ngui('EnableRichEditClickPenetrateNormalArea', text, False)\n"
        "gui('XmlLabel_SetLevelDistance', text, 3)\ngui('XmlLabel_SetVerticalDistancee', text, 4)\n"
        "gui('SetRichEditAutoScroll', text, True)\n");
    EXPECT_EQ(0, text->GetLineCount());
    EXPECT_EQ(TO_ALWAYS, text->GetTransparentOption()) << "whatever the flag";
    EXPECT_EQ(3, text->GetMargin().width);
    EXPECT_EQ(4, text->GetMargin().height);
    EXPECT_TRUE(text->GetAutoScroll());
    // The lookup belongs to the parser, not to this test, and its lambda holds the font. Clearing
    // it lets the font go and leaves nothing behind for later tests.
    XTagParser::SetFontLookup(nullptr);
}

// A list box filled from Python: rows, cell texts and pictures copied from value records,
// child windows placed in their cells and creature models named per cell.
TEST_F(GuiModuleTest, ListBoxFilledFromAScript) {
    NewKit();
    XListBox* list = Ctl<XListBox>("list");
    // One text record is used twice, with its text changed in between, so a list that kept the
    // record rather than a copy would show the later text in cell 1,2. The second use aims at
    // column 3, outside the three columns 0 to 2, and must neither raise nor add a column.
    ASSERT_TRUE(Run("gui('ListBox_SetCol', list, 3, 80)\ngui('ListBox_SetRow', list, 5, 40)\n"
                    "t = W.new_tagIPYDrawTextInfo()\nW.tagIPYDrawTextInfo_sText_set(t, 'Sword')\n"
                    "W.tagIPYDrawTextInfo_color_set(t, -16711936)\nW.tagIPYDrawTextInfo_posX_set(t, 4)\n"
                    "gui('ListBox_AddItemText', list, 1, 2, t)\n"
                    "W.tagIPYDrawTextInfo_sText_set(t, 'changed later')\n"
                    "gui('ListBox_AddItemText', list, 1, 3, t)\n"
                    "b = W.new_tagIPYDrawBmpInfo()\nW.tagIPYDrawBmpInfo_bmpPath_set(b, 'Data/Pic/ball.png')\n"
                    "W.tagIPYDrawBmpInfo_scalex_set(b, 0.5)\nW.tagIPYDrawBmpInfo_grayMode_set(b, True)\n"
                    "gui('ListBox_AddItemBmp', list, 0, 0, b)\n"
                    "gui('ListBox_AddItemWnd', list, 2, 1, btn, 3, 4)\n"
                    "gui('ListBox_SetItemUserData', list, 4, 2, 77)\n"));
    EXPECT_EQ(Eval("(gui('ListBox_GetItemRowCount', list), gui('ListBox_GetItemColCount', list))"), "(5, 3)");
    ASSERT_EQ(1u, list->GetCell(1, 2)->texts.size());
    const tagDrawTextInfo& t = list->GetCell(1, 2)->texts[0];
    EXPECT_EQ("Sword", t.text) << "a copy of the record";
    // The script's -16711936 is 0xFF00FF00 as an unsigned word. The font was not set in the
    // record, so the name checked below is the record's default.
    EXPECT_EQ(0xFF00FF00u, uint32_t(t.colour));
    EXPECT_EQ(4, t.x);
    EXPECT_EQ("system", t.fontName);
    ASSERT_EQ(1u, list->GetCell(0, 0)->bmps.size());
    EXPECT_EQ("Data/Pic/ball.png", list->GetCell(0, 0)->bmps[0].pic.path);
    EXPECT_EQ(0.5f, list->GetCell(0, 0)->bmps[0].cxt.scaleX);
    EXPECT_TRUE(list->GetCell(0, 0)->bmps[0].cxt.grayMode);
    ASSERT_EQ(1u, list->GetCell(2, 1)->wnds.size());
    // The cell refers to the very window the script passed by mark, not to a copy of it.
    EXPECT_EQ(Ctl<XWindow>("btn"), list->GetCell(2, 1)->wnds[0].wnd);
    // Cell 9,9 lies outside the five rows and three columns, and reading it gives 0. That is also
    // what a cell with zero data would give, so a script cannot tell them apart by this value.
    EXPECT_EQ(Eval("(gui('ListBox_GetItemUserData', list, 4, 2), gui('ListBox_GetItemUserData', list, 9, 9))"),
              "(77, 0)");
    Run("gui('ListBox_SetItemWndPos', list, 2, 1, 'Btn', 5, 6)\n");
    EXPECT_EQ(5, list->GetCell(2, 1)->wnds[0].dx);
    // Each kind of content is removed by its own key: a window by its name, a text by what it says
    // and a picture by its path.
    Run("gui('ListBox_DeleteItemWnd', list, 2, 1, 'Btn')\ngui('ListBox_DeleteItemText', list, 1, 2, 'Sword')\n"
        "gui('ListBox_DeleteItemBmp', list, 0, 0, 'Data/Pic/ball.png')\n");
    EXPECT_TRUE(list->GetCell(2, 1)->wnds.empty() && list->GetCell(1, 2)->texts.empty() &&
                list->GetCell(0, 0)->bmps.empty());

    // Models by name in a cell.
    std::vector<std::string>& log = provider.display.log;
    Run("gui('ListBox_AddItemModel', list, 3, 0, 'hero', 'walker01', 10, 20)\n");
    // Drops what creating the model wrote, so the comparison holds the later commands alone. They
    // are the same ones a form's model gets, and the log lines are expected to match.
    log.clear();
    Run("gui('ListBox_SetItemModelDir', list, 3, 0, 'hero')\ngui('ListBox_SetItemModelAction', list, 3, 0, 'hero', 3)\n"
        "gui('ListBox_AddItemModelEffect', list, 3, 0, 'hero', 'glow')\n"
        "gui('ListBox_RemoveItemModelEffect', list, 3, 0, 'hero', 'glow')\n"
        "gui('ListBox_RemoveItemModelAllEffect', list, 3, 0, 'hero')\n"
        "gui('ListBox_ChangeItemModelPartColor', list, 3, 0, 'hero', 1, 300, 2, 3)\n"
        "gui('ListBox_ChangItemModelPartRes', list, 3, 0, 'hero', 2, 'helmet')\n"
        "gui('ListBox_SetItemModelPos', list, 3, 0, 'hero', 7, 8)\n");
    EXPECT_EQ((std::vector<std::string>{"dir 4", "action 3 loop", "effect+ glow", "effect- glow", "effects-",
                                        "colour 1", "module 2 helmet"}),
              log);
    ASSERT_EQ(1u, list->GetCell(3, 0)->models.size());
    EXPECT_EQ(7, list->GetCell(3, 0)->models[0].pos.x);
    Run("gui('ListBox_DeleteItemModel', list, 3, 0, 'hero')\n");
    EXPECT_TRUE(list->GetCell(3, 0)->models.empty());

    // Selection, drawing options and scrolling.
    Run("gui('ListBox_SelectItem', list, 2, 1)\ngui('ListBox_DelAllItem', list)\n");
    // The rows are gone but the selected row and column still read 2 and 1. A script must look at
    // the row count before it uses the selection as an index.
    EXPECT_EQ(Eval("(gui('ListBox_GetSelectItemRow', list), gui('ListBox_GetSelectItemCol', list), "
                   "gui('ListBox_GetItemRowCount', list))"),
              "(2, 1, 0)")
        << "emptying keeps the selection";
    // Zero rows still set the line height to 40 for rows added later. InsertItem works before an
    // existing row, so on an empty list it adds nothing.
    Run("gui('ListBox_SetRow', list, 0, 40)\ngui('ListBox_SetSelectMode', list, 2)\n"
        "gui('ListBox_InsertItem', list, 0)\n");
    EXPECT_EQ(40, list->GetLineHeight());
    EXPECT_EQ(SIM_SWIPE, list->GetSelectMode());
    EXPECT_EQ(Eval("gui('ListBox_GetItemRowCount', list)"), "0") << "no row 0 to insert before";
    // Thirty rows of 40 make 1200 against a list 200 high, so there is room to scroll. The
    // position is compared with the one the control reports, which keeps the check independent of
    // how the request was bounded.
    Run("gui('ListBox_SetRow', list, 30, 40)\ngui('ListBox_SetVScrollPos', list, 3)\n");
    EXPECT_EQ(Eval("gui('ListBox_GetVScrollPos', list)"), std::to_string(list->GetVScroollPos()));
    Run("gui('ListBox_StartEffect', list, 10, 20)\n");
    // Target and speed were left out of the call, so these two numbers are the defaults of the
    // operation.
    EXPECT_FLOAT_EQ(0.3f, list->GetEffectContext().target);
    EXPECT_FLOAT_EQ(0.05f, list->GetEffectContext().speed);
    Run("gui('ListBox_StopEffect', list)\n");
}

// A tree built and pruned from Python through node handles; handles are checked against
// the live nodes.
TEST_F(GuiModuleTest, TreeBuiltAndPrunedFromAScript) {
    NewKit();
    XTree* tree = Ctl<XTree>("tree");
    // The value -1 has two meanings: as an argument it names the root, and as an answer it says
    // there is no such node.
    EXPECT_EQ(Eval("gui('TreeView_GetFirstChildNode', tree, -1)"), "-1");
    // The arguments after the data are optional: whether the node can expand, its colour word and
    // its picture. Node a leaves them out and so shows the defaults, b passes False and a colour,
    // and a2 passes all three.
    ASSERT_TRUE(Run("a = gui('TreeView_InsertNodeEx', tree, -1, 'a', 0, 7)\n"
                    "b = gui('TreeView_InsertNodeEx', tree, -1, 'b', 0, -2, False, -16776961)\n"
                    "a1 = gui('TreeView_InsertNodeEx', tree, a, 'a1', 0, 8)\n"
                    "a2 = gui('TreeView_InsertNodeEx', tree, a, 'a2', 0, 9, True, 255, 'Data/Pic/ball.png')\n"));
    EXPECT_EQ(Eval("gui('TreeView_GetFirstChildNode', tree, -1) == a"), "True");
    EXPECT_EQ(Eval("gui('TreeView_GetNextChildNode', tree, a) == b"), "True");
    EXPECT_EQ(Eval("gui('TreeView_GetNextChildNode', tree, b)"), "-1");
    EXPECT_EQ(Eval("gui('TreeView_GetNextChildNode', tree, -1)"), "-1");
    // Both operations return the number given at the insert, and a negative one such as -2 comes
    // back unchanged.
    EXPECT_EQ(Eval("(gui('TreeView_GetNodeData', tree, a), gui('TreeView_GetParam', tree, a), "
                   "gui('TreeView_GetNodeData', tree, b))"),
              "(7, 7, -2)");
    EXPECT_EQ(Eval("(gui('TreeView_GetChildNodeCount', tree, -1), gui('TreeView_GetChildNodeCount', tree, a))"),
              "(2, 2)");
    EXPECT_EQ(Eval("gui('TreeView_GetNodeText', tree, a2)"), "'a2'");
    // The handles are turned into node pointers to look at fields no script operation returns. The
    // pointers hold until the node is deleted below; after that the test uses the handles only.
    TreeNodeItemData* a = tree->GetTreeNodeItemData((unsigned long)std::stoll(Eval("a")));
    TreeNodeItemData* b = tree->GetTreeNodeItemData((unsigned long)std::stoll(Eval("b")));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->expandable);
    EXPECT_FALSE(b->expandable);
    EXPECT_EQ(0x000000FFu, uint32_t(a->selColour)) << "the default colour word";
    EXPECT_EQ(0xFF0000FFu, uint32_t(b->selColour));
    EXPECT_EQ("Data/Pic/ball.png", a->children.back().icon.path);

    Run("gui('TreeView_ExpandNode', tree, a, True)\n");
    EXPECT_TRUE(a->expanded);
    // With a expanded the visible rows are a, a1, a2 and b. While it was folded its two children
    // did not count.
    EXPECT_EQ(4, tree->GetVisibleItemCount());
    Run("gui('TreeView_SetSelectNode', tree, a1, False)\n");
    EXPECT_EQ(Eval("gui('TreeView_GetSelectNode', tree) == a1"), "True");
    // Pruning the selected node's parent takes the selection and the handles with it.
    Run("gui('TreeView_DeleteNode', tree, a)\n");
    // Having no selection is answered with 0 here, not with the -1 that the node searches use.
    EXPECT_EQ(Eval("gui('TreeView_GetSelectNode', tree)"), "0");
    EXPECT_EQ(Eval("gui('TreeView_GetChildNodeCount', tree, -1)"), "1");
    // Handles are looked up among the live nodes, so those of a deleted parent and of its child
    // both give neutral answers. The refused insert returns 0 and not -1, because -1 would name
    // the root.
    EXPECT_EQ(Eval("(gui('TreeView_GetNodeText', tree, a1), gui('TreeView_GetNodeData', tree, a1), "
                   "gui('TreeView_GetChildNodeCount', tree, a), gui('TreeView_InsertNodeEx', tree, a, 'x', 0, 1))"),
              "('', 0, 0, 0)")
        << "stale handles reach no node";
    // The answer of a refused insert is no node, so an insert under it is refused too.
    EXPECT_EQ(Eval("gui('TreeView_InsertNodeEx', tree, gui('TreeView_InsertNodeEx', tree, a, 'x', 0, 1), 'y', 0, 2)"),
              "0");
    EXPECT_EQ(Eval("gui('TreeView_GetChildNodeCount', tree, -1)"), "1") << "nothing landed at the top level";
    // Neither a stale handle nor a number that was no handle changes the selection, and deleting
    // -1 leaves both the root and node b in place.
    Run("gui('TreeView_SetSelectNode', tree, a1, True)\ngui('TreeView_SetSelectNode', tree, 12345, True)\n"
        "gui('TreeView_DeleteNode', tree, -1)\n");
    EXPECT_EQ(Eval("gui('TreeView_GetSelectNode', tree)"), "0");
    EXPECT_EQ(Eval("gui('TreeView_GetChildNodeCount', tree, -1)"), "1") << "the root stays";
    Run("gui('TreeView_DelAllItem', tree)\n");
    EXPECT_EQ(Eval("gui('TreeView_GetFirstChildNode', tree, -1)"), "-1");
}

TEST_F(GuiModuleTest, ComboBoxAndBars) {
    NewKit();
    // Before any choice the selected index is -1, which sets it apart from 0, the first entry.
    EXPECT_EQ(Eval("gui('ComboBox_GetSelectId', combo)"), "-1");
    // The entries are numbered from 0, so index 1 selects 'two'. Selecting also copies the entry's
    // text into the box, where GetWndText reads it.
    Run("for t in ('one', 'two', 'three'): gui('ComboBox_InsertNode', combo, t)\n"
        "gui('ComboBox_SelectNode', combo, 1)\n");
    XComboBox* combo = Ctl<XComboBox>("combo");
    EXPECT_EQ(3, combo->GetCount());
    EXPECT_EQ(Eval("(gui('ComboBox_GetSelectId', combo), gui('GetWndText', combo))"), "(1, 'two')");
    Run("gui('ComboBox_DelAllItem', combo)\n");
    EXPECT_EQ(0, combo->GetCount());
    // Removing the entries clears the shown text but keeps the selected index at 1. The index
    // alone therefore does not prove that an entry exists.
    EXPECT_EQ(Eval("(gui('ComboBox_GetSelectId', combo), gui('GetWndText', combo))"), "(1, '')");

    XProgressBar* bar = Ctl<XProgressBar>("bar");
    // The second range has its maximum below its minimum and is ignored as a whole, so 10 to 20
    // stays. Position 3 is then raised to the minimum, 10.
    Run("gui('Progress_SetRange', bar, 10, 20)\ngui('Progress_SetRange', bar, 30, 5)\ngui('Progress_SetPos', bar, 3)\n");
    EXPECT_EQ(10, bar->GetMin());
    EXPECT_EQ(20, bar->GetMax()) << "a maximum below the minimum is ignored";
    EXPECT_EQ(Eval("gui('Progress_GetPos', bar)"), "10");
    Run("gui('Progress_SetPos', bar, 15)\ngui('Progress_SetIsVertical', bar, True)\n"
        "gui('Progress_SetBarImage', bar, 'Data/Pic/gradient.png')\n");
    EXPECT_EQ(Eval("gui('Progress_GetPos', bar)"), "15");
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_EQ("Data/Pic/gradient.png", bar->GetBarBitmap().path);
    Run("gui('Progress_SetIsVertical', bar)\ngui('Progress_SetDigitalShow', bar, False)\n"
        "gui('Progress_SetDigitalShow', bar)\n");
    EXPECT_FALSE(bar->IsVertical());

    Run("gui('SlideBar_SetPos', slide, 5)\n");
    // The form file gives the bar no range, so the script's answer is compared with the control's
    // own value and not with a number.
    EXPECT_EQ(Eval("gui('SlideBar_GetPos', slide)"), std::to_string(Ctl<XSlideBar>("slide")->GetPos()));
    const std::string before = Eval("gui('SlideBar_GetPos', slide)");
    // With both ends at 0 there is nowhere to move, and the position has to keep the value it had
    // before. Once the range is 0 to 10, a request for 50 stops at 10.
    Run("gui('SlideBar_SetRange', slide, 0, 0)\ngui('SlideBar_SetPos', slide, 5)\n");
    EXPECT_EQ(Eval("gui('SlideBar_GetPos', slide)"), before) << "an empty range moves nothing";
    Run("gui('SlideBar_SetRange', slide, 0, 10)\ngui('SlideBar_SetPos', slide, 50)\n");
    EXPECT_EQ(Eval("gui('SlideBar_GetPos', slide)"), "10");
}

// Two item slots set up from Python; dragging one onto the other raises "OnDrag" on the
// form's script object with both slots' descriptions.
TEST_F(GuiModuleTest, ItemSlotDragSetUpFromAScript) {
    SteppedTimeAxis axis;
    NewKit();
    // After the two flags come the place type, the object type and the user data: slot gets 2, 1
    // and 7, slot2 gets 4, 3 and 8. The later SetPyBtnDrag replaces the flags of slot2, so it
    // refuses to be dragged but accepts a drop.
    ASSERT_TRUE(Run("gui('InitPyBtnDrag', slot, True, True, 2, 1, 7, False)\n"
                    "gui('InitPyBtnDrag', slot2, False, False, 4, 3, 8, True)\ngui('SetPyBtnDrag', slot2, False, True)\n"
                    "gui('SetPyBtnDrawText', slot, 3, -256, '12', 'system')\n"
                    "t = W.new_tagIPYDrawTextInfo()\nW.tagIPYDrawTextInfo_sText_set(t, 'Lv3')\n"
                    "W.tagIPYDrawTextInfo_posX_set(t, 4)\nW.tagIPYDrawTextInfo_posY_set(t, 24)\n"
                    "gui('PyBtnAddMultiLineText', slot, t)\ngui('SetPyBtnImageEx', slot, 'Data/Pic/ball.png')\n"));
    EXPECT_EQ(Eval("(gui('GetPyBtnPlaceType', slot), gui('GetPyBtnObjType', slot), gui('GetWndData', slot))"),
              "(2, 1, 7)");
    XItemViewBox* slot = Ctl<XItemViewBox>("slot");
    XItemViewBox* slot2 = Ctl<XItemViewBox>("slot2");
    EXPECT_TRUE(slot->IsAllowDrag() && !slot2->IsAllowDrag() && slot2->IsAllowDockDef());
    // Place number 3 is the bottom right corner. The colour -256 is the word 0xFFFFFF00.
    EXPECT_EQ("12", slot->GetDrawText(BPT_RIGHT_BOTTOM).text);
    EXPECT_EQ(0xFFFFFF00u, uint32_t(slot->GetDrawText(BPT_RIGHT_BOTTOM).colour));
    host.ClearCalls();
    Down(desktop, 20, 250);
    // A press alone does not start a drag; this timer does. The assertion also shows that the
    // press on the slot had started it.
    ASSERT_TRUE(axis.Fire(slot, XButtonCore::TIMER_DRAG_CLICK));
    Move(desktop, 70, 250);
    Up(desktop, 70, 250);
    std::vector<std::string> drags;
    // The prefix compared is ten characters long and includes the comma, so an event whose name
    // merely begins with OnDrag is not counted.
    for (const std::string& c : host.Calls())
        if (c.compare(0, 10, "('OnDrag',") == 0) drags.push_back(c);
    // Dragged slot first, target second. Each is described by mark, object type, place type and
    // data, so the two types appear in the opposite order to InitPyBtnDrag: 1, 2, 7 for slot and
    // 3, 4, 8 for slot2.
    EXPECT_EQ((std::vector<std::string>{"('OnDrag', " + Eval("slot") + ", 1, 2, 7, " + Eval("slot2") +
                                        ", 3, 4, 8, 0, 0)"}),
              drags);
    // The effect named here was not set on the slot, so the call has nothing to remove and must
    // pass quietly. The paint afterwards draws the slot with its extra texts cleared.
    Run("gui('PyBtnClearMultiLineText', slot)\ngui('PyBtnCloseAllEffect', slot)\n"
        "gui('PyBtn_RemoveEffect', slot, 'none')\n");
    Paint();
}

// What a player puts in the chat line is read back as the line's own mark-up, carried as
// a packet's bytes, and shown in a chat window: a link text that holds mark-up stays one
// link there and starts no tag.
TEST_F(GuiModuleTest, ChatLineContentsTravelIntoAChatWindow) {
    NewKit();
    // Set up before either control gets its content, because the chat line and the chat window
    // both lay out their text with it.
    boost::shared_ptr<ITTFont> font = TestFont();
    XTagParser::SetFontLookup([font](const std::string&) { return font; });
    XTagHandlerMgr::GetInstance()->Create();
    XLineEdit* line = Ctl<XLineEdit>("line");
    line->SetFont(font);
    XHtmlControl* shown = Ctl<XChat>("chat")->GetHtmlControl();
    ASSERT_TRUE(shown);
    shown->SetFont(font);
    // The rich text control sits inside the chat window and has no name the form could look up, so
    // it is given a mark here. The number is pasted into the script text below.
    const std::string shownMark = std::to_string(MakeMark(shown));
    // The link text contains a colour tag of its own, which has to survive the trip as plain text.
    // The colour -16711936 is 0xFF00FF00, written in the mark-up as 0,255,0.
    ASSERT_TRUE(Run("gui('ChatEdit_SetInputLimitMax', line, 100)\ngui('ChatEdit_SetItemLimitMax', line, 4)\n"
                    "gui('ChatEdit_InsertCustomInfo', line, 'Sword#(color,9,9,9)', -16711936, 'item:7')\n"
                    "gui('ChatEdit_InsertFace', line, '/smile', 'Data/Pic/ball.png', 2)\n"));
    // This is the printed Python string, quotes included, so the checks below look for pieces of
    // mark-up inside it and not for the whole text.
    const std::string content = Eval("gui('ChatEdit_GetChatInfo', line)");
    EXPECT_NE(content.find("#(link,"), std::string::npos) << content;
    EXPECT_NE(content.find("color=^^0,255,0^^,underline=1,userdata=^^item:7^^"), std::string::npos) << content;
    EXPECT_NE(content.find("/smile"), std::string::npos) << content;
    // The packet: a length word and the bytes, read back on the other side.
    ASSERT_TRUE(Run("import struct\ninfo = gui('ChatEdit_GetChatInfo', line).encode('utf-8', 'surrogateescape')\n"
                    "packet = struct.pack('<H', len(info)) + info\n"
                    "n, = struct.unpack_from('<H', packet)\nreceived = packet[2:2 + n]\n"
                    "gui('ChatEdit_Clear', line)\n"
                    "gui('AddRichEditText', " + shownMark + ", received)\n"));
    // The line was emptied before the received bytes were appended to the chat window. What the
    // window shows must therefore have come through the packet.
    EXPECT_EQ(Eval("gui('ChatEdit_GetChatInfo', line)"), "''");
    std::vector<std::string> items;
    // Walks all lines in order and takes each item's copy text. If the inner tag had been parsed,
    // the link would have split or lost its "#(color,9,9,9)" part.
    for (int l = 0; l < shown->GetLineCount(); ++l)
        for (int i = 0; i < shown->GetLine(l)->GetItemCount(); ++i)
            items.push_back(shown->GetLine(l)->GetItem(i)->GetCopyContent());
    // The face goes before the caret, the link after the content.
    EXPECT_EQ((std::vector<std::string>{"/smile", "Sword#(color,9,9,9)"}), items) << content;
    // Releases the font held by the lookup, which belongs to the parser and would otherwise carry
    // over into later tests.
    XTagParser::SetFontLookup(nullptr);
}

// A cell window of another form that is deleted later is dropped from the list box, not
// painted or moved after its end.
TEST_F(GuiModuleTest, ListBoxCellWindowOfADeletedForm) {
    // Two forms are needed: the list stays alive in the Kit form, while the window placed in its
    // cell belongs to the Bag form, which is deleted.
    NewKit();
    NewBag();
    XListBox* list = Ctl<XListBox>("list");
    // Row 1 and column 1 exist before the window is placed, and deleting the form in the same
    // script ends Icon while the list still has it in a cell.
    ASSERT_TRUE(Run("gui('ListBox_SetCol', list, 2, 80)\ngui('ListBox_SetRow', list, 2, 40)\n"
                    "gui('ListBox_AddItemWnd', list, 1, 1, icon, 3, 4)\ngui('DeleteGameForm', bag)\n"));
    // With AddressSanitizer this paint would report a list that still reads the deleted window.
    Paint();
    Run("gui('ListBox_SetItemWndPos', list, 1, 1, 'Icon', 5, 6)\ngui('ListBox_DeleteItemWnd', list, 1, 1, 'Icon')\n");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "can't find")) << "the ended window is not found by its name";
    // The cell keeps its entry although the window in it has ended: the delete by name could not
    // match it. The number of entries in a cell can thus be higher than the number of living
    // windows, and the last paint checks that such an entry is passed over.
    EXPECT_EQ(1u, list->GetCell(1, 1)->wnds.size());
    Paint();
}
