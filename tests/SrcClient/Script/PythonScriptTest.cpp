/*
 * Drives the embedded Python host and the ScriptCallbacks raisers, then compares what scripts
 * return, what they record and which trace lines appear. Each test builds its own ScriptTestHost
 * and adds the scripts and function rows it needs before Start. Results are compared as repr text,
 * so strings carry quotes and bytes carry their b prefix. The interpreter may already be running
 * from an earlier test in the same process, which is why counters kept in builtins are set to zero
 * before use.
 */
#include <gtest/gtest.h>

#include <Python.h>

#include <set>
#include <thread>

#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "ScriptCallbacks.h"
#include "ScriptMark.h"
#include "support/ScriptTestHost.h"

namespace {

// Builds an argument tuple from two ints: "(ii)" with 2 and 3 gives (2, 3). Passing true hands the
// new reference to the holder. The lock is released only after the returned holder has been made,
// so the caller need not hold it.
PyObjectPtr Args(ScriptTestHost& host, const char* format, int a, int b) {
    ScriptGil gil;
    return host.Host().GetPythonObjectPtr(Py_BuildValue(format, a, b), true);
}

std::string Text(PyObjectPtr obj) { return ScriptTestHost::Repr(obj); }

// Each comparison yields 0 or 1, so the sum is the number of error-level lines.
int Errors(RecordingTrace& trace) {
    int n = 0;
    for (auto& l : trace.Lines()) n += l.first == TL_ERROR;
    return n;
}

// Demands that the whole line be equal, whereas trace.Has is also given mere fragments of a line
// in these tests.
bool HasError(RecordingTrace& trace, const std::string& exact) {
    for (auto& l : trace.Lines())
        if (l.first == TL_ERROR && l.second == exact) return true;
    return false;
}

// An earlier test may have left the interpreter up, so the check is that a failed Start leaves its
// state as it was, not that it is down.
TEST(PythonScriptTest, MissingFunctionTableFailsBeforeTheInterpreterStarts) {
    const bool wasRunning = Py_IsInitialized() != 0;
    ScriptTestHost host;
    host.OmitFunctionTable();
    EXPECT_FALSE(host.Start());
    EXPECT_TRUE(HasError(host.trace, "fail to load PyFunction.txt!"));
    EXPECT_EQ(Py_IsInitialized() != 0, wasRunning);
}

TEST(PythonScriptTest, StartTracesTheScriptFolderAndPath) {
    ScriptTestHost host;
    ASSERT_TRUE(host.Start());
    EXPECT_TRUE(host.trace.Has(TL_NORMAL, "add python path [" + host.ScriptDir() + "]"));
    EXPECT_TRUE(host.trace.Has(TL_NORMAL, ":" + host.ScriptDir()));
    EXPECT_TRUE(host.trace.Has(TL_NORMAL, "python path: "));
    // Level 2 is what the -OO switch sets: assert statements and docstrings are dropped, so
    // scripts cannot rely on either. With no_site the site module is not imported at start-up, and
    // the last flag keeps Python from writing .pyc files.
    EXPECT_EQ(host.Eval("__import__('sys').flags.optimize"), "2");
    EXPECT_EQ(host.Eval("__import__('sys').flags.no_site"), "1");
    EXPECT_EQ(host.Eval("__import__('sys').dont_write_bytecode"), "True");
}

// On a device the script folder lies under the device's app folders, wherever that setting
// puts them.
TEST(PythonScriptTest, DeviceScriptFolderFollowsTheDeviceRootSetting) {
    ScriptTestHost host;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The roots and the directory flag are global, so all three are put back before the first
    // check. The flag is set to true rather than to a saved value, which takes true to be the
    // normal state for the other tests.
    const std::string oldRoot = GetDeviceDataRoot(), oldAssets = files->getAssetsRoot();
    SetDeviceDataRoot(host.WritableDir() + "device");
    files->setAssetsRoot(host.WritableDir());  // the function table is read as packaged
    g_useSimulateDirectory = false;
    const bool started = host.Start();
    g_useSimulateDirectory = true;
    files->setAssetsRoot(oldAssets);
    SetDeviceDataRoot(oldRoot);
    EXPECT_TRUE(started);
    const std::string app = IoServer::GetInstance()->GetAppName();
    EXPECT_TRUE(host.trace.Has(TL_NORMAL, "add python path [" + host.WritableDir() + "device/" + app + "/files/Data/Script]"));
    EXPECT_FALSE(host.trace.Has(TL_NORMAL, "add python path [/data/data/"));
}

TEST(PythonScriptTest, CallsByKeyFileAndString) {
    ScriptTestHost host;
    host.AddFunction("Add", "calc.py", "add");
    host.AddFunction("Twice", "calc.py", "first");
    host.AddFunction("Twice", "calc.py", "add");  // a later row replaces an earlier one
    host.AddScript("calc.py", "def add(a, b):\n    return a + b\ndef first(a, b):\n    return a\n");
    ASSERT_TRUE(host.Start());
    IScript& s = host.Host();

    EXPECT_EQ(Text(s.RunFuncByName("Add", Args(host, "(ii)", 2, 3))), "5");
    // Function first would answer 2 here, so 5 proves that the later row, which names add, is in
    // force.
    EXPECT_EQ(Text(s.RunFuncByName("Twice", Args(host, "(ii)", 2, 3))), "5");
    EXPECT_EQ(Text(s.RunFunction("calc.py", "add", Args(host, "(ii)", 7, 1))), "8");
    EXPECT_EQ(host.Host().GetPyFunctionName("Add"), "add");

    host.trace.Clear();
    // The table has a key Add and a function add. Asking by the function's name finds no row,
    // which gives an empty result and no trace line, so a missing row stays silent.
    EXPECT_FALSE(s.RunFuncByName("add", Args(host, "(ii)", 1, 1)));  // keys are case-sensitive
    EXPECT_TRUE(host.trace.Lines().empty());

    // Lines ending in CR LF must run too. The names set here stay visible to later code, so Eval
    // can read y as 6 * 7 = 42.
    EXPECT_TRUE(s.RunString("x = 6\r\ny = x * 7\r\n"));
    EXPECT_EQ(host.Eval("y"), "42");
    EXPECT_FALSE(s.RunString("def broken(:\n"));
    EXPECT_TRUE(HasError(host.trace, "Custom String error 2"));
    // The lock is needed for the direct Python call below. A pending exception left behind by the
    // failed string would surface in some later, unrelated Python call, so the host has to clear
    // it.
    ScriptGil gil;
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(PythonScriptTest, FailingImportIsTracedOnceAndNeverRetried) {
    ScriptTestHost host;
    host.AddFunction("Bad", "bad.py", "f");
    // The count lives in builtins because a module whose import fails is removed from sys.modules,
    // and a counter of its own would go with it.
    host.AddScript("bad.py",
                   "import builtins\n"
                   "builtins.bad_imports = getattr(builtins, 'bad_imports', 0) + 1\n"
                   "raise ValueError('at import')\n");
    ASSERT_TRUE(host.Start());
    // The counter may hold a value from an earlier run in this interpreter, so it starts again
    // from zero.
    host.Host().RunString("import builtins\nbuiltins.bad_imports = 0\n");

    EXPECT_FALSE(host.Host().RunFuncByName("Bad", PyObjectPtr()));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "[bad.py] load from file error [Error Message:\r\nValueError:"));
    host.trace.Clear();
    EXPECT_FALSE(host.Host().RunFuncByName("Bad", PyObjectPtr()));
    // BAD.PY shares the lower-cased key of bad.py, so the earlier failure covers it as well. The
    // trace line still shows the spelling the caller used.
    EXPECT_FALSE(host.Host().RunFunction("BAD.PY", "g", PyObjectPtr()));
    // Three calls went in and the module body ran once. A second attempt would have made this 2.
    EXPECT_EQ(host.Eval("__import__('builtins').bad_imports"), "1");
    EXPECT_TRUE(HasError(host.trace, "Can Not Find File [bad.py]"));
    EXPECT_TRUE(HasError(host.trace, "Can Not Find File [BAD.PY]"));
    EXPECT_TRUE(HasError(host.trace, "Function : [bad.py] f Run Fail,can't Find pDict"));
}

TEST(PythonScriptTest, ErrorTextsWithAndWithoutTraceback) {
    ScriptTestHost host;
    host.AddScript("err.py",
                   "to_int = int\n"
                   "def boom(x):\n"
                   "    return inner(x)\n"
                   "def inner(x):\n"
                   "    raise KeyError(x)\n");
    ASSERT_TRUE(host.Start());
    IScript& s = host.Host();
    // Held to the end of the test, because the argument tuples are built inline and PyErr_Occurred
    // is called directly. The host's own locking nests inside it.
    ScriptGil gil;

    // A native function called directly leaves a text value and no traceback.
    EXPECT_FALSE(s.RunFunction("err.py", "to_int", s.GetPythonObjectPtr(Py_BuildValue("(s)", "x"), true)));
    EXPECT_TRUE(HasError(host.trace, "[err.py] call function [to_int] failed: [Error Message:\r\n"
                                     "ValueError:invalid literal for int() with base 10: 'x']"));

    // An exception instance gives its str(); entries outermost first.
    EXPECT_FALSE(s.RunFunction("err.py", "boom", s.GetPythonObjectPtr(Py_BuildValue("(i)", 3), true)));
    const std::string file = host.ScriptDir() + "/err.py";
    EXPECT_TRUE(HasError(host.trace, "[err.py] call function [boom] failed: [Error Message:\r\nKeyError:3\r\n"
                                     "Traceback:\r\nboom: " + file + "(# 3)\r\ninner: " + file + "(# 5)\r\n]"));

    // A missing function calls nothing.
    EXPECT_FALSE(s.RunFunction("err.py", "nope", PyObjectPtr()));
    // No exception is pending when the name is simply absent, so the error text falls back to this
    // fixed wording. GetScriptError gives the same text afterwards.
    EXPECT_TRUE(HasError(host.trace, "[err.py] call function [nope] failed: [NoError Or Unknown]"));
    EXPECT_EQ(host.Host().GetScriptError(), "NoError Or Unknown");
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(PythonScriptTest, SyntaxErrorsNameTheirFileAndLine) {
    ScriptTestHost host;
    host.AddFunction("Broken", "broken.py", "f");
    host.AddScript("broken.py", "x = 1\n\ndef f(:\n    pass\n");
    ASSERT_TRUE(host.Start());
    EXPECT_FALSE(host.Host().RunFuncByName("Broken", PyObjectPtr()));
    const std::string file = host.ScriptDir() + "/broken.py";
    // The bad def stands on the third line, after x = 1 and a blank one. The last trace text is
    // printed on failure because the wording of the message comes from Python's own parser.
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "[broken.py] load from file error [Error Message:\r\nSyntaxError:invalid syntax (" +
                                             file + ", line 3)"))
        << (host.trace.Texts().empty() ? "" : host.trace.Texts().back());
}

TEST(PythonScriptTest, AScriptHiddenByALibraryModuleIsTracedWithBothFiles) {
    ScriptTestHost host;
    host.AddScript("json.py", "def mine():\n    return 1\n");
    host.AddScript("calc.py", "x = 1\n");
    ASSERT_TRUE(host.Start());
    // Eval answers repr text, so the path arrives in quotes, and substr(1, size - 2) takes them
    // off: a 7-character '/a.py' gives the 5 characters /a.py. The size check makes sure that
    // something is left between the quotes.
    const std::string library = host.Eval("__import__('json').__file__");
    ASSERT_GT(library.size(), 2u);
    // The warning is already there after Start, before anything has called into json.py.
    EXPECT_TRUE(host.trace.Has(TL_NORMAL, "Warning: script " + host.ScriptDir() + "/json.py is shadowed by " +
                                             library.substr(1, library.size() - 2) + " and is not loaded"));
    EXPECT_FALSE(host.trace.HasAnyLevel("calc.py is shadowed"));
}

TEST(PythonScriptTest, ModuleKeysAreTheLowerCasedFileText) {
    ScriptTestHost host;
    host.AddScript("calc.py",
                   "import builtins\n"
                   "builtins.calc_imports = getattr(builtins, 'calc_imports', 0) + 1\n"
                   "def one():\n    return 1\n");
    ASSERT_TRUE(host.Start());
    host.Host().RunString("import builtins\nbuiltins.calc_imports = 0\n");
    IScript& s = host.Host();
    EXPECT_EQ(Text(s.RunFunction("calc.py", "one", PyObjectPtr())), "1");
    // CALC.PY lower-cases to the key calc.py and so finds the loaded entry. The next call, with
    // folders in its text, makes a key of its own.
    EXPECT_EQ(Text(s.RunFunction("CALC.PY", "one", PyObjectPtr())), "1");
    EXPECT_EQ(Text(s.RunFunction("other/dir/calc.py", "one", PyObjectPtr())), "1");
    EXPECT_TRUE(host.Host().HaveLoadedFile("Calc.Py"));
    EXPECT_TRUE(host.Host().HaveLoadedFile("other/dir/calc.py"));
    // The whole text has to match. The tail of a loaded key does not count, even though the file
    // name is the same.
    EXPECT_FALSE(host.Host().HaveLoadedFile("dir/calc.py"));
    // Folders play no part in the import: one module for all three keys.
    EXPECT_EQ(host.Eval("__import__('builtins').calc_imports"), "1");
}

TEST(PythonScriptTest, ClassObjectsAndMethodArguments) {
    ScriptTestHost host;
    // The class is looked up under the file's name without its extension, so Form.py has to define
    // Form.
    host.AddScript("Form.py",
                   "class Form:\n"
                   "    def take(self, *args):\n"
                   "        return args\n"
                   "    def fail(self):\n"
                   "        raise RuntimeError('no')\n");
    host.AddScript("Broken.py", "class Broken:\n    def __init__(self):\n        raise ValueError()\n");
    host.AddScript("Lonely.py", "x = 1\n");
    ASSERT_TRUE(host.Start());
    PythonScript& s = host.Host();

    PyObjectPtr form = s.CreateClassObject("Form.py");
    ASSERT_TRUE(!!form);
    EXPECT_EQ(s.GetClassNameFromInstance(form), "Form");
    // The host lists the instances it creates. This count covers that list and not the references
    // held elsewhere.
    EXPECT_EQ(s.InstanceCount(), 1u);
    ScriptGil gil;
    // A tuple is spread over the parameters, an empty holder means no arguments, and a lone object
    // that is not a tuple is passed as the single argument, so 9 arrives as (9,).
    EXPECT_EQ(Text(s.RunClassFunction(form, "take", Args(host, "(ii)", 4, 5))), "(4, 5)");
    EXPECT_EQ(Text(s.RunClassFunction(form, "take", PyObjectPtr())), "()");
    EXPECT_EQ(Text(s.RunClassFunction(form, "take", s.GetPythonObjectPtr(PyLong_FromLong(9), true))), "(9,)");
    EXPECT_FALSE(s.RunClassFunction(form, "fail", PyObjectPtr()));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "class [Form] call function [fail] failed: [Error Message:\r\nRuntimeError:no\r\n"));
    host.trace.Clear();
    // An empty object gives an empty result and no trace line, so callers may pass a form that has
    // no script object.
    EXPECT_FALSE(s.RunClassFunction(PyObjectPtr(), "take", PyObjectPtr()));
    EXPECT_TRUE(host.trace.Lines().empty());

    // The two failures are told apart in the trace: here the class exists but its constructor
    // raises, while Lonely.py loads but defines no class of that name.
    EXPECT_FALSE(s.CreateClassObject("Broken.py"));
    EXPECT_TRUE(HasError(host.trace, "[Broken.py] cant create instance: Broken"));
    EXPECT_FALSE(s.CreateClassObject("Lonely.py"));
    EXPECT_TRUE(HasError(host.trace, "[Lonely.py] Cant find class: Lonely"));

    // This takes the object off the host's list and drops the host's hold on it. The object itself
    // lives for as long as any other holder does.
    s.DestoryClass(form);
    EXPECT_EQ(s.InstanceCount(), 0u);
    s.DestoryClass(form);  // no longer listed: nothing happens
    EXPECT_EQ(Text(s.RunClassFunction(form, "take", PyObjectPtr())), "()");  // the caller's holder keeps it alive
}

TEST(PythonScriptTest, ObjectHolderCountsReferences) {
    ScriptTestHost host;
    ASSERT_TRUE(host.Start());
    ScriptGil gil;
    PyObject* raw = PyList_New(0);
    // With true the holder takes over the reference that PyList_New returned, so the count stays
    // 1. With false, as for kept below, the holder adds a reference of its own and the count
    // becomes 2.
    PyObjectPtr a = host.Host().GetPythonObjectPtr(raw, true);
    EXPECT_EQ(Py_REFCNT(raw), 1);
    {
        PyObjectPtr b(a);
        EXPECT_EQ(Py_REFCNT(raw), 2);
        EXPECT_TRUE(b == a);
        PyObjectPtr& same = b;
        // Assigning a holder to itself must leave the count alone. Releasing the old object before
        // taking the new one would free it when this is the last reference.
        b = same;
        EXPECT_EQ(Py_REFCNT(raw), 2);
        // Resetting to null gives b's reference back at once, from 2 to 1. The destructor at the
        // end of the block must not release it a second time, or the list would be freed while a
        // still holds it.
        b.Reset(static_cast<PyObject*>(nullptr));
        EXPECT_TRUE(!b);
        EXPECT_EQ(Py_REFCNT(raw), 1);
    }
    PyObjectPtr kept = host.Host().GetPythonObjectPtr(raw, false);
    EXPECT_EQ(Py_REFCNT(raw), 2);
    // Python's C functions return null on failure. That becomes an empty holder which tests false,
    // so a failed build can be passed on without a separate check.
    EXPECT_TRUE(!host.Host().GetPythonObjectPtr(nullptr, true));
}

TEST(PythonScriptTest, CallbacksReachScriptsWithTheirTuples) {
    ScriptTestHost host;
    host.RecordKeys({"OnObjKeyFrame", "HttpRecv", "OnFlyEffectEnd", "OnHeroArrive", "NotifySDKMessage"});
    host.AddFunction("OnParsePack", "pack.py", "describe");
    host.AddScript("pack.py",
                   "def describe(zero, data):\n"
                   "    return 'pack %d %r' % (zero, data)\n"
                   "def handler(data):\n"
                   "    import Recorder\n"
                   "    Recorder.calls.append(('packet', data))\n");
    ASSERT_TRUE(host.Start());

    int creature = 0;
    // creature is never registered, so its mark is simply its address. Scripts see marks as
    // integers, and a null object arrives as 0.
    const std::string mark = std::to_string(MakeMark(&creature));
    ScriptCallbacks::OnObjKeyFrame(&creature, 3, 7);
    ScriptCallbacks::OnHeroArrive(nullptr);
    ScriptCallbacks::HttpRecv("caf\xc3\xa9 \xff\xfe");  // UTF-8 and two bytes that are not
    ScriptCallbacks::OnFlyEffectEnd(&creature, "bolt");
    // The explicit length of 3 carries the zero byte through. The module is named without .py
    // here, while the rows of the function table name the file.
    ScriptCallbacks::OnNetPacket("pack", "handler", "a\0b", 3);
    ScriptCallbacks::OnObjAniEnd(&creature, 1);  // no row: nothing happens
    // Bytes that are not UTF-8 arrive as surrogates, 0xDC00 plus the byte, so FF becomes DCFF.
    // Encoding with surrogateescape, as the next check does, turns them back into the original
    // bytes and nothing is lost.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{
                                "('OnObjKeyFrame', " + mark + ", 3, 7)",
                                "('OnHeroArrive', 0)",
                                "('HttpRecv', 'café \\udcff\\udcfe')",
                                "('OnFlyEffectEnd', " + mark + ", 'bolt')",
                                "('packet', b'a\\x00b')",
                            }));
    // Index 2 is the HttpRecv call, and element 1 is its text, after the recorded name.
    EXPECT_EQ(host.Eval("__import__('Recorder').calls[2][1].encode('utf-8', 'surrogateescape')"),
              "b'caf\\xc3\\xa9 \\xff\\xfe'");
    // The script's return value comes back to C++ as plain text without quotes, and the script
    // sees 0 as its first argument.
    EXPECT_EQ(ScriptCallbacks::OnParsePack("x\0y", 3), "pack 0 b'x\\x00y'");
    EXPECT_EQ(Errors(host.trace), 0);

    // Window events go to the form's object.
    PyObjectPtr form = host.NewRecorder();
    ASSERT_TRUE(!!form);
    host.ClearCalls();
    // These raisers look up the method on the object they are given and need no row in the
    // function table.
    ScriptCallbacks::OnChildMessage(form, 4, &creature, "btn", 12, -1, 2);
    ScriptCallbacks::OnCreate(form);
    ScriptCallbacks::OnFormModelAniEnd(form, "model", 5);
    ScriptCallbacks::OnCreate(PyObjectPtr());  // no object: nothing
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnChildMessage', 4, " + mark + ", 'btn', 12, -1, 2)",
                                                      "('OnCreate',)", "('OnFormModelAniEnd', 'model', 5)"}));
}

TEST(PythonScriptTest, EveryRaiserMatchesItsRow) {
    ScriptTestHost host;
    size_t count = 0;
    const ScriptCallbacks::CallbackRow* rows = ScriptCallbacks::Rows(&count);
    std::set<std::string> keys;
    for (size_t k = 0; k < count; ++k) {
        // insert reports false in second for a key it already holds, so two rows with one key fail
        // here by name.
        EXPECT_TRUE(keys.insert(rows[k].key).second) << rows[k].key;
        // Rows of the other forms reach a script through a module name or an object, so only these
        // need an entry in the function table.
        if (rows[k].form == ScriptCallbacks::eByKey) host.AddFunction(rows[k].key, "Recorder.py", "any");
    }
    // any returns text because OnParsePack hands its result back as a string. __getattr__ answers
    // for whatever method name is asked, so the one class serves every form event without listing
    // them.
    host.AddScript("Recorder.py",
                   "calls = []\n"
                   "def any(*args):\n    calls.append(args)\n    return 'text'\n"
                   "def timer(*args):\n    calls.append(args)\n"
                   "class Recorder:\n"
                   "    def __getattr__(self, name):\n"
                   "        return lambda *args: calls.append(args)\n");
    ASSERT_TRUE(host.Start());
    PyObjectPtr obj = host.NewRecorder();
    int x = 0;
    const void* p = &x;
    namespace C = ScriptCallbacks;
    // Each raiser is called once, with arguments of the right types but arbitrary values, because
    // only the number of recorded calls and the absence of errors are checked.
    C::GPLogInActivate(), C::UpdateFinishInitGame(), C::Pause(), C::Resume(), C::PerFrameCallPy();
    C::HttpRecv("r"), C::OnGameExit(), C::ConnectOK(), C::ConnectError(), C::OnCloseConnect();
    C::OnParsePack("p", 1), C::AppBuyProductResult("a", 1, "b", "c"), C::SocialShareSucess("s");
    C::FaceBook_LoginResult(1, "t"), C::FaceBook_FriendList("f"), C::FaceBook_CancelLoginIn();
    C::FaceBook_LoginOut(), C::FaceBook_UserInfo("u"), C::Google_InAppBillingFailure();
    C::Google_InAppBillingPayload("a", "b", "c"), C::Google_InAppBillingConsumeFinished("a", "b", "c");
    C::NotifySDKMessage("a", "b", "c"), C::BeginLoadMap(p), C::EndLoadMap(), C::OnBackKeyDown();
    C::OnMouseDownObject(p, 1, 2, 3), C::OnClickObject(p, 1, 2, 3), C::OnMouseMoveObject(p, 1, 2, 3, 4, 5);
    C::HttpDownloadFileProgress("id", 3, 50), C::OnObjKeyFrame(p, 1, 2), C::OnObjAniEnd(p, 1);
    C::OnFlyEffectEventPos(p, "e"), C::OnFlyEffectEnd(p, "e"), C::OnHeroArrive(p), C::OnActionComplete(p, "a");
    C::OnClickLinkItem("u"), C::OnFrmRectChanged();
    C::OnNetPacket("Recorder", "timer", "d", 1), C::OnModuleTimer("Recorder", "timer", 1, 2);
    C::OnClassTimer(obj, "tick", 1, 2), C::OnCreate(obj), C::OnShow(obj), C::OnClose(obj);
    C::OnChildMessage(obj, 1, p, "n", 2, 3, 4), C::OnWndEffect(obj), C::ChatEditGetFocus(obj, p, "n");
    C::ChatEditLoseFocus(obj, p, "n"), C::ListBox_OnClickSelectItem(obj, p, "n"), C::ListBox_ScalEffectEnd(obj, p, "n");
    C::ScrollDistance_MoveEnd(obj, p, "n"), C::StaticBitmap_FlyEnd(obj, p, "n");
    C::OnDrag(obj, p, 1, 2, 3, p, 4, 5, 6, 7, 8), C::FlyWnd_FlyEnd(obj, p, "n"), C::OnFormModelAniEnd(obj, "m", 1);
    EXPECT_EQ(Errors(host.trace), 0);
    // One recorded call per row is expected. A row added to the table therefore needs its raiser
    // added to the calls above, or the totals differ.
    EXPECT_EQ(host.Calls().size(), count);
}

TEST(PythonScriptTest, CallsFromAnotherThreadRunOnTheScriptThread) {
    ScriptTestHost host;
    host.RecordKeys({"NotifySDKMessage"});
    host.AddScript("where.py", "import threading\ndef name():\n    return threading.get_ident()\n");
    ASSERT_TRUE(host.Start());
    // Off the script thread a raiser only queues the call. Nothing is recorded until RunQueued
    // runs here, on the script thread.
    std::thread sdk([] { ScriptCallbacks::NotifySDKMessage("pay", "ok", "\xff"); });
    sdk.join();
    EXPECT_TRUE(host.Calls().empty());
    ScriptCallbacks::RunQueued();
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('NotifySDKMessage', 'pay', 'ok', '\\udcff')"}));

    // A direct host call from another thread takes the lock and runs.
    std::string answer;
    std::thread other([&] { answer = Text(host.Host().RunFunction("where.py", "name", PyObjectPtr())); });
    other.join();
    EXPECT_NE(answer, "None");
    // get_ident names the running thread. The main thread is alive throughout, so its number
    // cannot have been reused for the worker, and a difference proves that the function ran on the
    // worker itself.
    EXPECT_NE(answer, Text(host.Host().RunFunction("where.py", "name", PyObjectPtr())));
}

TEST(PythonScriptTest, RaisersWithoutAHostDoNothing) {
    ScriptTestHost host;
    host.RecordKeys({"OnHeroArrive"});
    ASSERT_TRUE(host.Start());
    // The raisers reach the script host through gp. Without it they return at once, and
    // OnParsePack answers an empty string. The pointer is put back before the checks and before
    // the host is torn down.
    IClientGlobal* saved = gp;
    gp = nullptr;
    ScriptCallbacks::OnHeroArrive(&host);
    EXPECT_EQ(ScriptCallbacks::OnParsePack("x", 1), "");
    gp = saved;
    EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
