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
        // total[0] sums every call's result, so each side's batch shows what it computed.
        h->AddScript("calc.py", "total = [0]\ndef add(a, b):\n    total[0] += a + b\n    return a + b\n");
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
    PyObject* total = nullptr;
    {
        ScriptGil gil;
        PyObject* module = PyImport_ImportModule("calc");
        func = PyObject_GetAttrString(module, "add");
        total = PyObject_GetAttrString(module, "total");
        Py_DECREF(module);
    }
    // The rise of calc.total over a batch: the sum of what the batch's calls returned.
    auto summed = [total](long long before) {
        ScriptGil gil;
        return PyLong_AsLongLong(PyList_GET_ITEM(total, 0)) - before;
    };
    auto start = [&] { return summed(0); };
    // Both sides enter from native code without the interpreter lock: each call takes it once.
    RunPair(
        state,
        [&] {
            const long long before = start();
            for (int i = 0; i < kBatch; ++i) {
                ScriptGil gil;
                PyObject* args = Py_BuildValue("(ii)", i, 1);
                PyObject* r = PyObject_CallObject(func, args);
                benchmark::DoNotOptimize(r);
                Py_XDECREF(r);
                Py_DECREF(args);
            }
            return summed(before);
        },
        [&] {
            const long long before = start();
            for (int i = 0; i < kBatch; ++i) {
                // As the client's callers do: one take of the lock for building the
                // arguments, the call (it hands its argument holder over) and the drop.
                ScriptGil gil;
                PyObjectPtr r = script.RunFuncByName("Add", script.GetPythonObjectPtr(Py_BuildValue("(ii)", i, 1), true));
                benchmark::DoNotOptimize(r);
            }
            return summed(before);
        });
}
BENCHMARK(BM_CallByKey_ii)->Apply(PairSetup);

// The baseline of the generated getter: the cheapest hand-written C function of the same
// signature (METH_O: one record argument, an int back), called through the same C API call:
// the vector call a script's call makes.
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
    g_pos.PosX = 5;
    PyObject* setter = PyObject_GetAttrString(world, "IpyPos_PosX_set");
    PyObject* set = PyObject_CallFunction(setter, "Oi", record, 5);  // both sides read 5
    if (!set) return state.SkipWithError("IpyPos_PosX_set failed");
    Py_DECREF(set);
    Py_DECREF(setter);
    PyObject* direct = PyCFunction_New(&g_directDef, nullptr);
    RunPair(
        state,
        [&] {
            long sum = 0;
            for (int i = 0; i < kBatch; ++i) {
                PyObject* r = PyObject_Vectorcall(direct, &record, 1, nullptr);
                benchmark::DoNotOptimize(r);
                sum += r ? PyLong_AsLong(r) : -1;
                Py_XDECREF(r);
            }
            return sum;
        },
        [&] {
            long sum = 0;
            for (int i = 0; i < kBatch; ++i) {
                PyObject* r = PyObject_Vectorcall(getter, &record, 1, nullptr);
                benchmark::DoNotOptimize(r);
                sum += r ? PyLong_AsLong(r) : -1;
                Py_XDECREF(r);
            }
            return sum;
        });
    Py_DECREF(direct);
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
