#include <benchmark/benchmark.h>

#include <Python.h>

#include <chrono>

#include "IpyStructs.h"
#include "ScriptModuleList.h"
#include "support/ScriptTestHost.h"

// Each benchmark times the script host's path and the same call made directly through
// the C API in alternating batches of one run, and reports both and their ratio.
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

template <class F>
double NsPerCall(F call) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) call(i);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
}

void Report(benchmark::State& state, double hostNs, double directNs) {
    const double n = static_cast<double>(state.iterations());
    state.counters["host_calls_per_s"] = 1e9 / (hostNs / n);
    state.counters["direct_calls_per_s"] = 1e9 / (directNs / n);
    state.counters["ratio_host_to_direct"] = hostNs / directNs;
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
    double hostNs = 0, directNs = 0;
    for (auto _ : state) {
        hostNs += NsPerCall([&](int i) {
            PyObjectPtr args;
            {
                ScriptGil gil;
                args = script.GetPythonObjectPtr(Py_BuildValue("(ii)", i, 1), true);
            }
            PyObjectPtr r = script.RunFuncByName("Add", args);
            benchmark::DoNotOptimize(r);
        });
        ScriptGil gil;
        directNs += NsPerCall([&](int i) {
            PyObject* args = Py_BuildValue("(ii)", i, 1);
            PyObject* r = PyObject_CallObject(func, args);
            benchmark::DoNotOptimize(r);
            Py_XDECREF(r);
            Py_DECREF(args);
        });
    }
    Report(state, hostNs, directNs);
}
BENCHMARK(BM_CallByKey_ii);

// One generated module function (a record field getter), next to reading the field
// and making the int directly.
void BM_ModuleFunction(benchmark::State& state) {
    Host();
    ScriptGil gil;
    PyObject* world = PyImport_ImportModule("_IPY_GAMEWORLD");
    PyObject* getter = PyObject_GetAttrString(world, "IpyPos_PosX_get");
    PyObject* maker = PyObject_GetAttrString(world, "new_IpyPos");
    PyObject* record = PyObject_CallNoArgs(maker);
    PyObject* args = PyTuple_Pack(1, record);
    IpyPos pos;
    pos.PosX = 5;
    double hostNs = 0, directNs = 0;
    for (auto _ : state) {
        hostNs += NsPerCall([&](int) {
            PyObject* r = PyObject_Call(getter, args, nullptr);
            benchmark::DoNotOptimize(r);
            Py_XDECREF(r);
        });
        directNs += NsPerCall([&](int) {
            IpyPos* p = &pos;
            benchmark::DoNotOptimize(p);
            PyObject* r = PyLong_FromLong(p->PosX);
            benchmark::DoNotOptimize(r);
            Py_XDECREF(r);
        });
    }
    Report(state, hostNs, directNs);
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
BENCHMARK(BM_ModuleFunction);

}  // namespace
