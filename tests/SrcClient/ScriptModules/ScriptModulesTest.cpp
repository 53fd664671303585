/*
 * Calls the generated Python modules inside an embedded interpreter and compares the repr of each
 * result with an expected text. Modules are registered during static initialisation, then the
 * fixture starts a host and binds T, W, t and err() as the globals that later scripts and
 * expressions share. Most tables go through Try(), where err() turns an exception into a (type,
 * message) tuple so that refusals compare like results. The statics IPY_TEST::sent and
 * IpyCounted::live carry native state out to the assertions.
 */
#include <gtest/gtest.h>

#include <Python.h>

#include <memory>
#include <string>

#include "GameConstants.h"
#include "IpyTestApi.h"
#include "ScriptMark.h"
#include "ScriptModuleList.h"
#include "ScriptModules.h"
#include "support/ScriptTestHost.h"

// Python module init functions have C linkage, so this hand-written declaration needs it too or
// the name will not link.
extern "C" PyObject* PyInit__IPY_TEST();

namespace {

// Modules join the interpreter's built-ins before it starts.
const bool g_registered = [] {
    IPY_RegisterModules();
    // The test module gets its own call here; without it the import in SetUp would fail.
    RegisterScriptModule("_IPY_TEST", PyInit__IPY_TEST);
    return true;
}();

class ScriptModulesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on the host
    // running and the names below being bound.
    void SetUp() override {
        ASSERT_TRUE(g_registered);
        ASSERT_TRUE(host.Start());
        // err() takes a callable, not a value, so that the call happens inside its try block.
        // Raises is an object whose truth test itself fails, for the bool conversion.
        ASSERT_TRUE(host.Host().RunString(
            "import _IPY_TEST as T, _IPY_GAMEWORLD as W\n"
            "t = T.new_IPY_TEST()\n"
            "class Raises:\n"
            "    def __bool__(self): raise ValueError('no truth')\n"
            "def err(f):\n"
            "    try:\n"
            "        return ('ok', f())\n"
            "    except Exception as e:\n"
            "        return (type(e).__name__, str(e))\n"));
    }
    // The lambda delays the whole expression, so an error raised while its arguments are built is
    // caught as well. For example, adding 2 and 3 gives the text "('ok', 5)".
    std::string Try(const std::string& call) { return host.Eval("err(lambda: " + call + ")"); }

    ScriptTestHost host;
};

// Argument numbers in the messages count the object itself as argument 1, so a bad first operand
// of Add is argument 2. An int takes Python ints and bools within 32 bits: both limits pass, and
// their sum is -1, while 2**31 and even the float 1.0 are refused. A bool parameter takes the
// truth value of any object, and an error from that test is replaced by a TypeError.
TEST_F(ScriptModulesTest, ArgumentConversionsAndRefusals) {
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"T.IPY_TEST_Add(t, 2, 3)", "('ok', 5)"},
        {"T.IPY_TEST_Add(t, 2147483647, -2147483648)", "('ok', -1)"},
        {"T.IPY_TEST_Add(t, True, 1)", "('ok', 2)"},
        {"T.IPY_TEST_Add(t, '1', 2)", "('TypeError', \"in method 'IPY_TEST_Add', argument 2 of type 'int'\")"},
        {"T.IPY_TEST_Add(t, 1, 2**31)", "('TypeError', \"in method 'IPY_TEST_Add', argument 3 of type 'int'\")"},
        {"T.IPY_TEST_Add(t, 1, -2**31 - 1)", "('TypeError', \"in method 'IPY_TEST_Add', argument 3 of type 'int'\")"},
        {"T.IPY_TEST_Add(t, 1.0, 2)", "('TypeError', \"in method 'IPY_TEST_Add', argument 2 of type 'int'\")"},
        {"T.IPY_TEST_Add('t', 1, 2)",
         "('TypeError', \"in method 'IPY_TEST_Add', argument 1 of type 'IPY_TEST *'\")"},
        {"T.IPY_TEST_Add(t, 1)", "('TypeError', 'IPY_TEST_Add expected 3 arguments, got 2')"},
        {"T.IPY_TEST_Half(t, 5)", "('ok', 2.5)"},
        {"T.IPY_TEST_Half(t, 3.4028234663852886e38)", "('ok', 1.7014117331926443e+38)"},
        {"T.IPY_TEST_Half(t, 1e39)",
         "('OverflowError', \"in method 'IPY_TEST_Half', argument 2 of type 'float'\")"},
        {"T.IPY_TEST_Half(t, '1')", "('TypeError', \"in method 'IPY_TEST_Half', argument 2 of type 'float'\")"},
        {"T.IPY_TEST_Not(t, [])", "('ok', True)"},
        {"T.IPY_TEST_Not(t, 'a')", "('ok', False)"},
        {"T.IPY_TEST_Not(t, None)", "('ok', True)"},
        {"T.IPY_TEST_Not(t, Raises())", "('TypeError', \"in method 'IPY_TEST_Not', argument 2 of type 'bool'\")"},
        {"T.IPY_TEST_Echo(t, b'ab')", "('ok', 'ab')"},
        {"T.IPY_TEST_Echo(t, 'caf\\xe9')", "('ok', 'café')"},
        {"T.IPY_TEST_Echo(t, b'\\xff\\xfe')", "('ok', '\\udcff\\udcfe')"},
        {"T.IPY_TEST_Echo(t, '\\udcff')", "('ok', '\\udcff')"},
        {"T.IPY_TEST_Echo(t, None)", "('ok', '<null>')"},
        {"T.IPY_TEST_Echo(t, 5)", "('TypeError', \"in method 'IPY_TEST_Echo', argument 2 of type 'char const *'\")"},
        {"T.IPY_TEST_Null(t)", "('ok', None)"},
        {"T.IPY_TEST_Area(t, None)",
         "('ValueError', \"invalid null reference in method 'IPY_TEST_Area', argument 2 of type 'IpyRect const &'\")"},
        {"T.IPY_TEST_Area(t, 3)", "('TypeError', \"in method 'IPY_TEST_Area', argument 2 of type 'IpyRect const &'\")"},
        {"T.IPY_TEST_Throw(t)", "('RuntimeError', '0')"},
        {"T.IPY_TEST_Send(t, b'a\\x00b', 3)", "('ok', 3)"},
        {"T.IPY_TEST_Send(t, b'ab', 5)", "('ok', -1)"},
        {"T.IPY_TEST_Send(t, b'ab', -1)", "('ok', -1)"},
        {"T.IPY_TEST_Send(t, 'ab', 2)", "('TypeError', \"in method 'IPY_TEST_Send', argument 2 of type 'char const *'\")"},
        {"T.IPY_TEST_Check(t, 2**40)", "('ok', 0)"},
        {"T.IPY_TEST_Check(t, 2**64)",
         "('TypeError', \"in method 'IPY_TEST_Check', argument 2 of type 'intptr_t'\")"},
    };
    for (const Case& c : cases) EXPECT_EQ(Try(c.call), c.expected) << c.call;
    // The explicit length 3 keeps the zero byte in the expected string. The later Send calls
    // failed before reaching the assignment, so the bytes of the first one are still stored.
    EXPECT_EQ(IPY_TEST::sent, std::string("a\0b", 3));
}

// PlaySound adds up the name's length and its numbers, so the sum shows which defaults were filled
// in: 2 + 1 + 2 + 0 + 1 = 6.
TEST_F(ScriptModulesTest, OverloadDispatchByArgumentCount) {
    EXPECT_EQ(Try("T.IPY_TEST_PlaySound(t, 'ab', 1, 2)"), "('ok', 6)");  // defaults 0 and 1.0
    // With every argument given no default applies: 2 + 1 + 2 + 3 + 4 = 12.
    EXPECT_EQ(Try("T.IPY_TEST_PlaySound(t, 'ab', 1, 2, 3, 4.0)"), "('ok', 12)");
    // Eight arguments with t, where the longest form takes six, so no overload matches and the
    // message lists all three, longest first.
    EXPECT_EQ(Try("T.IPY_TEST_PlaySound(t, 'ab', 1, 2, 3, 4, 5, 6)"),
              "('NotImplementedError', \"Wrong number or type of arguments for overloaded function "
              "'IPY_TEST_PlaySound'.\\n  Possible C/C++ prototypes are:\\n"
              "    IPY_TEST::PlaySound(char const *,int,int,int,float)\\n"
              "    IPY_TEST::PlaySound(char const *,int,int,int)\\n"
              "    IPY_TEST::PlaySound(char const *,int,int)\\n\")");
}

TEST_F(ScriptModulesTest, MarksAreFullWidthAndCheckedAgainstLiveObjects) {
    // A mark only needs an address that stays valid and unique for the test, so a heap int will
    // do.
    auto live = std::make_unique<int>(0);
    RegisterMark(live.get(), "Test");
    // Passed as decimal text, so the whole pointer value goes through a Python int and back; a cut
    // to 32 bits would break the equality below for high addresses.
    const std::string mark = std::to_string(MakeMark(live.get()));
    EXPECT_EQ(Try("T.IPY_TEST_Check(t, " + mark + ")"), "('ok', " + mark + ")");
    // The int itself stays allocated, so the refusal that follows comes from the registry and not
    // from the memory being gone.
    UnregisterMark(live.get());
    EXPECT_EQ(Try("T.IPY_TEST_Check(t, " + mark + ")"), "('ok', 0)");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "Function Check: mark " + mark + " is not a live object"));
    // Zero is turned away before any lookup and has its own trace line.
    EXPECT_EQ(Try("T.IPY_TEST_Check(t, 0)"), "('ok', 0)");
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "Function Check: param mark = 0!"));
}

TEST_F(ScriptModulesTest, ValueStructsAndContainers) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // These records are built once and then only read by the table, apart from its last row, which
    // tries a setter with a bad value. Text fields take bytes as well as str.
    ASSERT_TRUE(host.Host().RunString(
        "d = W.new_tagIPYDrawTextInfo()\n"
        "f = W.new_tagFlyMagicInfo()\n"
        "h = W.new_tagIPYShowHeadAni()\n"
        "r = W.new_IpyRect()\n"
        "W.IpyRect_right_set(r, 4)\n"
        "W.IpyRect_bottom_set(r, 5)\n"
        "v = W.new_IntVector()\n"
        "W.IntVector_append(v, 3)\n"
        "W.IntVector_append(v, 4)\n"
        "W.tagFlyMagicInfo_flyPath_set(f, v)\n"
        "W.tagIPYDrawTextInfo_sText_set(d, b'\\xffok')\n"
        "W.tagIPYShowHeadAni_pFlowText_set(h, 'caf\\xe9')\n"));
    // Several rows pin the defaults a new record starts with, such as align 1 and speed 20.0. The
    // area row sets only right and bottom, so 4 * 5 = 20 also depends on left and top starting at
    // 0, and it shows that a record made by one module is accepted by another.
    const Case cases[] = {
        {"W.tagIPYDrawTextInfo_font_get(d)", "'system'"},
        {"W.tagIPYDrawTextInfo_align_get(d)", "1"},
        {"W.tagIPYDrawTextInfo_sText_get(d)", "'\\udcffok'"},
        {"W.tagIPYShowHeadAni_pFlowText_get(h)", "'café'"},
        {"W.tagIPYShowHeadAni_existTime_get(h)", "1200"},
        {"W.tagFlyMagicInfo_speed_get(f)", "20.0"},
        {"W.tagFlyMagicInfo_maxFlyTime_get(f)", "6000.0"},
        {"W.tagFlyMagicInfo_dir_get(f)", "-1"},
        {"W.IntVector_size(W.tagFlyMagicInfo_flyPath_get(f))", "2"},
        {"T.IPY_TEST_Area(t, r)", "20"},
        {"W.IpyPos_MapId_get(T.IPY_TEST_Pos(t))", "3"},
        {"W.tagFlyWndPoint_pointAlpha_get(W.new_tagFlyWndPoint())", "255"},
        {"W.tagScreenEffectFadeInfo_fFadeEnd_get(W.new_tagScreenEffectFadeInfo())", "1.0"},
        {"W.PairInt_second_get(W.new_PairInt(1, 2))", "2"},
        {"W.DoubleVector_size(W.new_DoubleVector())", "0"},
        {"W.tagFlyWndPointVector_size(W.new_tagFlyWndPointVector())", "0"},
        {"W.MAPLISTFILENAME", "'MapID.txt'"},
        {"W.cvar.gErrorStr", "''"},
        {"err(lambda: W.IpyRect_left_set(r, 'x'))",
         "('TypeError', \"in method 'IpyRect_left_set', argument 2 of type 'int'\")"},
    };
    // Uses Eval directly, so expected texts are bare reprs; the one row that must fail wraps
    // itself in err().
    for (const Case& c : cases) EXPECT_EQ(host.Eval(c.expr), c.expected) << c.expr;
}

TEST_F(ScriptModulesTest, EveryModuleAndItsEntryPoints) {
    for (const char* m : {"_IPY_GAMEWORLD", "_IPY_GAMEGUI", "_IPY_NET", "_IPY_GAMEPROCESS", "_IPY_GAMEOBJ", "_IPY_COMM"}) {
        // Drops the leading underscore: "_IPY_NET" becomes "IPY_NET", and the names looked for are
        // new_IPY_NET, delete_IPY_NET and IPY_NET_swigregister.
        const std::string name = std::string(m).substr(1);
        // The last three names are the same for all six modules, since each one carries its own
        // copy of the shared helpers. Using __import__ keeps the check a single expression.
        const std::string expr = "[hasattr(__import__('" + std::string(m) + "'), n) for n in ('new_" + name +
                                 "', 'delete_" + name + "', '" + name + "_swigregister', 'IntVector_size', "
                                 "'new_PairInt', 'SWIG_PyInstanceMethod_New')]";
        EXPECT_EQ(host.Eval(expr), "[True, True, True, True, True, True]") << m;
    }
}

TEST_F(ScriptModulesTest, GameConstantsComeFromTheirTable) {
    size_t count = 0;
    const GameConstant* constants = GameConstants(&count);
    // Pins the table's size, so adding or removing a constant means changing this number too.
    EXPECT_EQ(count, 782u);
    // The calls below use the Python C API directly, which requires the interpreter lock; it stays
    // held until the test ends.
    ScriptGil gil;
    PyObject* world = PyImport_ImportModule("_IPY_GAMEWORLD");
    ASSERT_NE(world, nullptr);
    for (size_t k = 0; k < count; ++k) {
        // Returns a new reference, which the loop releases on each round.
        PyObject* value = PyObject_GetAttrString(world, constants[k].name);
        ASSERT_NE(value, nullptr) << constants[k].name;
        EXPECT_EQ(PyLong_AsLong(value), constants[k].value) << constants[k].name;
        Py_DECREF(value);
    }
    Py_DECREF(world);
    struct Case {
        const char* name;
        const char* value;
    };
    // The loop above compares the module with the very table it was filled from, so a wrong entry
    // would agree with itself. These literals check a few values independently.
    const Case cases[] = {{"disExceedMaxClientPackPile", "109"}, {"CDBPlayerRefresh_BasePNE", "95"},
                          {"oalTransmit", "512"},                {"COIN_GOLD_RATE_GB", "500"},
                          {"COIN_GOLD_RATE_TW", "1"},            {"iudetWakeUpCnt", "12"},
                          {"iudetMax", "13"},                    {"btBufMax", "11"},
                          {"PROJECT_NO", "2"},                   {"nttMax", "4"}};
    for (const Case& c : cases) EXPECT_EQ(host.Eval(std::string("W.") + c.name), c.value) << c.name;
}

}  // namespace

namespace {

// A script call and the repr of its outcome through err().
struct CallCase {
    const char* call;
    const char* expected;
};

// Deleting an object from the script leaves its Python name bound but clears the pointer behind
// it. Later use therefore gets the same null reference error as None, and so does a second delete.
TEST_F(ScriptModulesTest, NullDeletedAndForeignObjectsCountsAndBoundsAreRefused) {
    ASSERT_TRUE(host.Host().RunString(
        "f = W.new_tagFlyMagicInfo()\n"
        "gone = W.new_IpyPos()\n"
        "W.delete_IpyPos(gone)\n"
        "dead_t = T.new_IPY_TEST()\n"
        "T.delete_IPY_TEST(dead_t)\n"));
    // Infinity is refused although a float can hold it, and 10**400, too large even for a double,
    // ends in the same OverflowError. The argument count is checked before the object, so a call
    // with no arguments reports the count.
    const CallCase cases[] = {
        {"T.IPY_TEST_Half(t, float('inf'))",
         "('OverflowError', \"in method 'IPY_TEST_Half', argument 2 of type 'float'\")"},
        {"T.IPY_TEST_Half(t, float('-inf'))",
         "('OverflowError', \"in method 'IPY_TEST_Half', argument 2 of type 'float'\")"},
        {"T.IPY_TEST_Half(t, 10**400)",
         "('OverflowError', \"in method 'IPY_TEST_Half', argument 2 of type 'float'\")"},
        {"T.IPY_TEST_Null()", "('TypeError', 'IPY_TEST_Null expected 1 arguments, got 0')"},
        {"T.IPY_TEST_Null(t, 1)", "('TypeError', 'IPY_TEST_Null expected 1 arguments, got 2')"},
        {"W.IpyPos_MapId_get()", "('TypeError', 'IpyPos_MapId_get expected 1 arguments, got 0')"},
        {"T.IPY_TEST_Add(None, 1, 2)",
         "('ValueError', \"invalid null reference in method 'IPY_TEST_Add', argument 1 of type 'IPY_TEST *'\")"},
        {"W.IpyPos_MapId_get(None)",
         "('ValueError', \"invalid null reference in method 'IpyPos_MapId_get', argument 1 of type 'IpyPos *'\")"},
        {"W.IpyPos_MapId_set(None, 1)",
         "('ValueError', \"invalid null reference in method 'IpyPos_MapId_set', argument 1 of type 'IpyPos *'\")"},
        {"W.IntVector_size(None)",
         "('ValueError', \"invalid null reference in method 'IntVector_size', argument 1 of type "
         "'std::vector< int > const *'\")"},
        {"W.tagFlyMagicInfo_flyPath_set(f, None)",
         "('ValueError', \"invalid null reference in method 'tagFlyMagicInfo_flyPath_set', argument 2 of type "
         "'std::vector< int,std::allocator< int > > *'\")"},
        {"W.IpyPos_MapId_get(gone)",
         "('ValueError', \"invalid null reference in method 'IpyPos_MapId_get', argument 1 of type 'IpyPos *'\")"},
        {"W.delete_IpyPos(gone)",
         "('ValueError', \"invalid null reference in method 'delete_IpyPos', argument 1 of type 'IpyPos *'\")"},
        {"T.IPY_TEST_Add(dead_t, 1, 2)",
         "('ValueError', \"invalid null reference in method 'IPY_TEST_Add', argument 1 of type 'IPY_TEST *'\")"},
    };
    for (const CallCase& c : cases) EXPECT_EQ(Try(c.call), c.expected) << c.call;
}

// An iterator must notice when its vector has changed under it. outlived() deletes the vector,
// moved() appends 100 elements so that the storage has to be reallocated, and past() steps 5
// places along a vector of one; all three end in StopIteration instead of reading stale memory.
TEST_F(ScriptModulesTest, HelperContainersRefuseMisuse) {
    ASSERT_TRUE(host.Host().RunString(
        "v = W.new_IntVector()\n"
        "other = W.new_IntVector()\n"
        "W.IntVector_append(other, 1)\n"
        "def outlived():\n"
        "    w = W.new_IntVector()\n"
        "    W.IntVector_append(w, 5)\n"
        "    it = W.IntVector_begin(w)\n"
        "    W.delete_IntVector(w)\n"
        "    return W.SwigPyIterator_value(it)\n"
        "def moved():\n"
        "    w = W.new_IntVector()\n"
        "    W.IntVector_append(w, 5)\n"
        "    it = W.IntVector_begin(w)\n"
        "    for k in range(100):\n"
        "        W.IntVector_append(w, k)\n"
        "    return W.SwigPyIterator_value(it)\n"
        "def past():\n"
        "    it = W.IntVector_begin(other)\n"
        "    W.SwigPyIterator_incr(it, 5)\n"
        "    return W.SwigPyIterator_value(it)\n"));
    // Rows run in order on the same two vectors. The size row after pop_back shows that the
    // refused pop did not wrap the count below zero, and the last row shows that other still has
    // its element after its iterators were turned down by v.
    const CallCase cases[] = {
        {"W.IntVector_back(v)", "('IndexError', 'IntVector_back: the vector is empty')"},
        {"W.IntVector_front(v)", "('IndexError', 'IntVector_front: the vector is empty')"},
        {"W.IntVector_pop_back(v)", "('IndexError', 'IntVector_pop_back: the vector is empty')"},
        {"W.IntVector_size(v)", "('ok', 0)"},
        {"W.IntVector_erase(v, W.IntVector_end(v))", "('IndexError', 'IntVector_erase: the iterator is at the end')"},
        {"W.IntVector_erase(v, W.IntVector_begin(other))",
         "('ValueError', 'IntVector_erase: the iterator belongs to another vector')"},
        {"W.IntVector_insert(v, W.IntVector_begin(other), 3)",
         "('ValueError', 'IntVector_insert: the iterator belongs to another vector')"},
        {"past()", "('StopIteration', '')"},
        {"outlived()", "('StopIteration', '')"},
        {"moved()", "('StopIteration', '')"},
        {"W.DoubleVector_back(W.new_DoubleVector())", "('IndexError', 'DoubleVector_back: the vector is empty')"},
        {"W.tagFlyWndPointVector_pop_back(W.new_tagFlyWndPointVector())",
         "('IndexError', 'tagFlyWndPointVector_pop_back: the vector is empty')"},
        {"W.IntVector_back(other)", "('ok', 1)"},
    };
    for (const CallCase& c : cases) EXPECT_EQ(Try(c.call), c.expected) << c.call;
}

// A script's own thread is refused by every generated function, whichever module it is
// in; the refused operation does not run.
TEST_F(ScriptModulesTest, FunctionsCalledOnAnotherThreadAreRefused) {
    // Each refusal is caught by err() inside the worker, because an exception in a Python thread
    // does not reach the thread that joins it. W_pos is created by the script thread before the
    // worker starts, and join() makes sure seen is full before it is read.
    ASSERT_TRUE(host.Host().RunString(
        "import threading\n"
        "seen = []\n"
        "def worker():\n"
        "    seen.append(err(lambda: T.IPY_TEST_Add(t, 1, 2)))\n"
        "    seen.append(err(lambda: W.new_IpyPos()))\n"
        "    seen.append(err(lambda: W.IpyPos_MapId_set(W_pos, 9)))\n"
        "W_pos = W.new_IpyPos()\n"
        "th = threading.Thread(target=worker)\n"
        "th.start()\n"
        "th.join()\n"));
    EXPECT_EQ(host.Eval("seen[0]"),
              "('RuntimeError', 'IPY_TEST_Add: script module functions run on the script thread only')");
    EXPECT_EQ(host.Eval("seen[1]"),
              "('RuntimeError', 'new_IpyPos: script module functions run on the script thread only')");
    EXPECT_EQ(host.Eval("W.IpyPos_MapId_get(W_pos)"), "0") << "the refused setter did not run";
    // The refusal is traced as an error too, so it can be found even when a script swallows the
    // exception.
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "IPY_TEST_Add refused: script module functions run on the script thread only"));
    EXPECT_EQ(host.Eval("T.IPY_TEST_Add(t, 1, 2)"), "3") << "the script thread itself goes on";
}

// Records the scripts make and drop are freed, with no proxy class registered first.
TEST_F(ScriptModulesTest, DroppedRecordsAreFreedQuietly) {
    // SWIG prints a memory leak notice to standard output when it drops an object whose destructor
    // it does not know, so the output is captured and searched.
    testing::internal::CaptureStdout();
    // Nothing keeps the objects made in the loop, so reference counting frees each at once; only
    // kept remains, which is why the live count must be 1 afterwards.
    ASSERT_TRUE(host.Host().RunString(
        "for k in range(20000):\n"
        "    T.new_IpyCounted()\n"
        "    W.new_tagFlyMagicInfo()\n"
        "    W.new_IntVector()\n"
        "kept = T.new_IpyCounted()\n"));
    // Pushes text still buffered by C stdio into the capture before it is read.
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(IpyCounted::live, 1);
    EXPECT_EQ(out.find("memory leak"), std::string::npos) << out.substr(0, 200);
    // Destroys the native record at once while the Python object kept still exists.
    ASSERT_TRUE(host.Host().RunString("T.delete_IpyCounted(kept)\n"));
    EXPECT_EQ(IpyCounted::live, 0);
    // Dropping the Python object must not run the destructor again; if it did, live would fall to
    // -1.
    ASSERT_TRUE(host.Host().RunString("del kept\n"));
    EXPECT_EQ(IpyCounted::live, 0) << "deleted once only";
}

}  // namespace

namespace {

// SWIG's iterator functions, in every module, refuse None as every other generated
// function does, and run on the script thread only.
TEST_F(ScriptModulesTest, IteratorFunctionsFollowTheModuleRules) {
    // Each tuple in calls is a function suffix and its arguments, with 'it' standing for a real
    // iterator. Names listed twice cover both forms of an overload, such as __sub__ with a number
    // and with an iterator. refusals() passes None as the object and keeps only the outcome's type
    // name, adding the delete function last.
    ASSERT_TRUE(host.Host().RunString(
        "import threading\n"
        "calls = [('value',), ('incr',), ('incr', 1), ('decr',), ('decr', 1), ('distance', 'it'), ('equal', 'it'),\n"
        "         ('copy',), ('next',), ('__next__',), ('previous',), ('advance', 1), ('__eq__', 'it'),\n"
        "         ('__ne__', 'it'), ('__iadd__', 1), ('__isub__', 1), ('__add__', 1), ('__sub__', 1),\n"
        "         ('__sub__', 'it')]\n"
        "def refusals(m, it):\n"
        "    out = []\n"
        "    for c in calls:\n"
        "        f = getattr(m, 'SwigPyIterator_' + c[0])\n"
        "        args = [it if a == 'it' else a for a in c[1:]]\n"
        "        out.append(err(lambda: f(None, *args))[0])\n"
        "    out.append(err(lambda: m.delete_SwigPyIterator(None))[0])\n"
        "    return out\n"
        "mods = [__import__(n) for n in ('_IPY_GAMEWORLD', '_IPY_GAMEGUI', '_IPY_NET', '_IPY_GAMEPROCESS',\n"
        "                                '_IPY_GAMEOBJ', '_IPY_COMM', '_IPY_TEST')]\n"
        "v = W.new_IntVector([1, 2, 3])\n"
        "seen = []\n"
        "def worker():\n"
        "    for m in mods:\n"
        "        seen.append(err(lambda: m.SwigPyIterator_value(it_main)))\n"
        "it_main = W.IntVector_iterator(v)\n"));
    // Collects the offenders instead of a yes or no, so a failure names the module and the call.
    // The added 'delete' keeps the labels in step with the extra entry refusals() appends.
    EXPECT_EQ(host.Eval("[(m.__name__, c) for m in mods for c, r in zip(calls + ['delete'], refusals(m, it_main))"
                        " if r != 'ValueError']"), "[]");
    EXPECT_EQ(host.Eval("err(lambda: W.SwigPyIterator_value(None))"),
              "('ValueError', \"invalid null reference in method 'SwigPyIterator_value', argument 1 of type "
              "'swig::SwigPyIterator const *'\")");
    ASSERT_TRUE(host.Host().RunString("th = threading.Thread(target=worker)\nth.start()\nth.join()\n"));
    EXPECT_EQ(host.Eval("seen[0]"),
              "('RuntimeError', 'SwigPyIterator_value: script module functions run on the script thread only')");
    // The worker leaves one entry for each of the seven modules; the set collapses them to a
    // single name only if all were refused alike.
    EXPECT_EQ(host.Eval("sorted(set(s[0] for s in seen))"), "['RuntimeError']");
    EXPECT_EQ(host.Eval("W.SwigPyIterator_value(it_main)"), "1") << "the refused calls did not move it";
    // Two places on from the first element of [1, 2, 3] is 3.
    EXPECT_EQ(host.Eval("W.SwigPyIterator_value(W.SwigPyIterator___add__(it_main, 2))"), "3");
}

}  // namespace

namespace {

// What a field getter or a vector's element read answers is the script's own copy: it
// outlives the record, and changing it leaves the record as it was. A reference into
// another object may not be deleted.
TEST_F(ScriptModulesTest, FieldAndElementReadsAreCopiesAndOnlyOwnedObjectsAreDeleted) {
    // Each function drops or changes the source after reading from it. outlives() appends to a
    // path whose record is gone, giving size 4 and last element 4; copied() appends to one copy
    // and reads a fresh one, still empty; element() grows and drops the vector yet reads the
    // default alpha 255 twice. In moved_copy() the iterator that incr returns outlives the
    // temporary it was made from.
    ASSERT_TRUE(host.Host().RunString(
        "def outlives():\n"
        "    r = W.new_tagFlyMagicInfo()\n"
        "    W.tagFlyMagicInfo_flyPath_set(r, W.new_IntVector([1, 2, 3]))\n"
        "    p = W.tagFlyMagicInfo_flyPath_get(r)\n"
        "    del r\n"
        "    W.IntVector_append(p, 4)\n"
        "    return (W.IntVector_size(p), W.IntVector_back(p))\n"
        "def copied():\n"
        "    r = W.new_tagFlyMagicInfo()\n"
        "    W.IntVector_append(W.tagFlyMagicInfo_flyPath_get(r), 9)\n"
        "    return W.IntVector_size(W.tagFlyMagicInfo_flyPath_get(r))\n"
        "def element():\n"
        "    v = W.new_tagFlyWndPointVector()\n"
        "    W.tagFlyWndPointVector_append(v, W.new_tagFlyWndPoint())\n"
        "    e = W.tagFlyWndPointVector___getitem__(v, 0)\n"
        "    b = W.tagFlyWndPointVector_back(v)\n"
        "    for k in range(100):\n"
        "        W.tagFlyWndPointVector_append(v, W.new_tagFlyWndPoint())\n"
        "    del v\n"
        "    return (W.tagFlyWndPoint_pointAlpha_get(e), W.tagFlyWndPoint_pointAlpha_get(b))\n"
        "def names():\n"
        "    g = W.new_tagFlyGroupMagicInfo()\n"
        "    W.tagFlyGroupMagicInfo_flyEffectVec_set(g, ['a', b'b'])\n"
        "    n = W.tagFlyGroupMagicInfo_flyEffectVec_get(g)\n"
        "    del g\n"
        "    return n\n"
        "def moved_copy():\n"
        "    v = W.new_IntVector([5, 6, 7])\n"
        "    it = W.SwigPyIterator_incr(W.IntVector_begin(v))\n"
        "    return W.SwigPyIterator_value(it)\n"
        "r = W.new_tagFlyMagicInfo()\n"
        "g = W.new_tagFlyGroupMagicInfo()\n"
        "pv = W.new_tagFlyWndPointVector()\n"
        "W.tagFlyWndPointVector_append(pv, W.new_tagFlyWndPoint())\n"
        "it = W.IntVector_begin(W.new_IntVector([1, 2]))\n"));
    // A plain 'a' is refused for the list of names even though a string can be iterated, so it is
    // not split into letters. Deleting the result of flyPath_get is allowed because the script
    // owns that copy, and the record still answers with its own empty path. Held returns a
    // reference into t, so its delete is refused and the record stays readable.
    const CallCase cases[] = {
        {"outlives()", "('ok', (4, 4))"},
        {"copied()", "('ok', 0)"},
        {"element()", "('ok', (255, 255))"},
        {"names()", "('ok', ['a', 'b'])"},
        {"moved_copy()", "('ok', 6)"},
        {"W.tagFlyGroupMagicInfo_flyEffectVec_set(g, 'a')",
         "('TypeError', \"in method 'tagFlyGroupMagicInfo_flyEffectVec_set', argument 2 of type 'list of texts'\")"},
        {"W.tagFlyGroupMagicInfo_flyEffectVec_set(g, [1])",
         "('TypeError', \"in method 'tagFlyGroupMagicInfo_flyEffectVec_set', argument 2 of type 'list of texts'\")"},
        {"W.delete_SwigPyIterator(W.SwigPyIterator_incr(it))", "('ok', None)"},
        {"W.SwigPyIterator_value(it)", "('ok', 2)"},
        {"W.delete_IntVector(W.tagFlyMagicInfo_flyPath_get(r))", "('ok', None)"},
        {"W.IntVector_size(W.tagFlyMagicInfo_flyPath_get(r))", "('ok', 0)"},
        {"W.delete_IpyPos(T.IPY_TEST_Held(t))",
         "('ValueError', \"in method 'delete_IpyPos', argument 1 of type 'IpyPos *': the object is not the script's "
         "to delete\")"},
        {"W.IpyPos_MapId_get(T.IPY_TEST_Held(t))", "('ok', 0)"},
    };
    // The order of rows matters: incr moves the global iterator itself from 1 to 2 and returns a
    // separate object. Deleting that object leaves the first iterator usable, which the next row
    // reads as 2. Its vector was a temporary, so the iterator must also be keeping the vector
    // alive.
    for (const CallCase& c : cases) EXPECT_EQ(Try(c.call), c.expected) << c.call;
}

}  // namespace
