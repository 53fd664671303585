#include <benchmark/benchmark.h>

#include <utility>

#include <Python.h>

#include "BenchPair.h"

#include "IpyStructs.h"
#include "ScriptModuleList.h"
#include "support/ScriptTestHost.h"

// Each pair times the same calls made directly through the C API (the baseline) and
// through the script host, in alternating batches of one run (BenchPair.h).
namespace {

constexpr int kBatch = 2000;

ScriptTestHost& Host() {
    static ScriptTestHost* host = [] {
        IPY_RegisterModules();
        auto* h = new ScriptTestHost;
        h->AddFunction("Add", "calc.py", "add");
        h->AddScript("calc.py", "def add(a, b):\n    return a + b\n");
        if (!h->Start()) std::abort();
        return h;
    }();
    return *host;
}

// A call by key with an "(ii)" tuple, next to building the tuple and calling the function.
void BM_CallByKey_ii(benchmark::State& state) {
    ScriptTestHost& host = Host();
    IScript& script = host.Host();
    PyObject* func = nullptr;
    {
        ScriptGil gil;
        PyObject* module = PyImport_ImportModule("calc");
        func = PyObject_GetAttrString(module, "add");
        Py_DECREF(module);
    }
    // Both sides enter from native code without the interpreter lock, as the client does:
    // each call takes it once.
    RunPair(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                ScriptGil gil;
                PyObject* args = Py_BuildValue("(ii)", i, 1);
                PyObject* r = PyObject_CallObject(func, args);
                benchmark::DoNotOptimize(r);
                Py_XDECREF(r);
                Py_DECREF(args);
            }
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                PyObjectPtr args;
                {
                    ScriptGil gil;
                    args = script.GetPythonObjectPtr(Py_BuildValue("(ii)", i, 1), true);
                }
                // The client's callers hand their argument holder over, as here.
                PyObjectPtr r = script.RunFuncByName("Add", std::move(args));
                benchmark::DoNotOptimize(r);
            }
        });
}
BENCHMARK(BM_CallByKey_ii)->Apply(PairSetup);

// The baseline of the generated getter: the cheapest hand-written C function of the same
// signature (METH_O: one record argument, an int back), called through the same C API call.
IpyPos g_pos;
PyObject* DirectPosX(PyObject*, PyObject* record) {
    benchmark::DoNotOptimize(record);
    IpyPos* p = &g_pos;
    benchmark::DoNotOptimize(p);
    return PyLong_FromLong(p->PosX);
}
PyMethodDef g_directDef = {"pos_x", DirectPosX, METH_O, nullptr};

// One generated module function (a record field getter), next to the hand-written one.
void BM_ModuleFunction(benchmark::State& state) {
    Host();
    ScriptGil gil;
    PyObject* world = PyImport_ImportModule("_IPY_GAMEWORLD");
    PyObject* getter = PyObject_GetAttrString(world, "IpyPos_PosX_get");
    PyObject* maker = PyObject_GetAttrString(world, "new_IpyPos");
    PyObject* record = PyObject_CallNoArgs(maker);
    PyObject* args = PyTuple_Pack(1, record);
    g_pos.PosX = 5;
    PyObject* direct = PyCFunction_New(&g_directDef, nullptr);
    RunPair(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                PyObject* r = PyObject_Call(direct, args, nullptr);
                benchmark::DoNotOptimize(r);
                Py_XDECREF(r);
            }
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                PyObject* r = PyObject_Call(getter, args, nullptr);
                benchmark::DoNotOptimize(r);
                Py_XDECREF(r);
            }
        });
    Py_DECREF(direct);
    Py_DECREF(args);
    PyObject* deleter = PyObject_GetAttrString(world, "delete_IpyPos");
    PyObject* done = PyObject_CallOneArg(deleter, record);
    Py_XDECREF(done);
    Py_XDECREF(deleter);
    Py_DECREF(record);
    Py_DECREF(maker);
    Py_DECREF(getter);
    Py_DECREF(world);
}
BENCHMARK(BM_ModuleFunction)->Apply(PairSetup);

}  // namespace
