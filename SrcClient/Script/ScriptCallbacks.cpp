/*
 * Turns events of the client's C++ code into calls of Python functions and methods. A raiser packs
 * its parameters as Arg values and hands them to Raise, which finds the row in kRows and either
 * calls at once on the script thread or copies the call into a queue guarded by one mutex.
 * RunQueued replays that queue through the same Call, which checks the arguments against the row's
 * format, builds the tuple and picks the host method by the row's form. OnParsePack and
 * OnFormModelAniEndArgs skip Raise and the queue, because they hand a value back to their caller.
 */
#include "ScriptCallbacks.h"

#include <utility>

#include <Python.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "IClientGlobal.h"
#include "ITrace.h"
#include "ScriptMark.h"
#include "ScriptThread.h"
#include "ScriptValue.h"

namespace ScriptCallbacks {

namespace {

// Each format must agree in order and kind with the list its raiser passes: the compiler does not
// check this, and BuildTuple refuses the call with a trace at run time. Keys must be unique, as
// the index in FindRow keeps the first row of a key.
const CallbackRow kRows[] = {
    // by key of the function table
    {"GPLogInActivate", eByKey, ""},
    {"UpdateFinishInitGame", eByKey, ""},
    {"Pause", eByKey, ""},
    {"Resume", eByKey, ""},
    {"PerFrameCallPy", eByKey, ""},
    {"HttpRecv", eByKey, "(s)"},
    {"OnGameExit", eByKey, ""},
    {"ConnectOK", eByKey, ""},
    {"ConnectError", eByKey, ""},
    {"OnCloseConnect", eByKey, ""},
    {"OnParsePack", eByKey, "(iy#)"},
    {"AppBuyProductResult", eByKey, "(siss)"},
    {"SocialShareSucess", eByKey, "(s)"},
    {"FaceBook_LoginResult", eByKey, "(is)"},
    {"FaceBook_FriendList", eByKey, "(s)"},
    {"FaceBook_CancelLoginIn", eByKey, ""},
    {"FaceBook_LoginOut", eByKey, ""},
    {"FaceBook_UserInfo", eByKey, "(s)"},
    {"Google_InAppBillingFailure", eByKey, ""},
    {"Google_InAppBillingPayload", eByKey, "(sss)"},
    {"Google_InAppBillingConsumeFinished", eByKey, "(sss)"},
    {"NotifySDKMessage", eByKey, "(sss)"},
    {"BeginLoadMap", eByKey, "(m)"},
    {"EndLoadMap", eByKey, ""},
    {"OnBackKeyDown", eByKey, ""},
    {"OnMouseDownObject", eByKey, "(miii)"},
    {"OnClickObject", eByKey, "(miii)"},
    {"OnMouseMoveObject", eByKey, "(miiiii)"},
    {"HttpDownloadFileProgress", eByKey, "(sii)"},
    {"OnObjKeyFrame", eByKey, "(mii)"},
    {"OnObjAniEnd", eByKey, "(mi)"},
    {"OnFlyEffectEventPos", eByKey, "(ms)"},
    {"OnFlyEffectEnd", eByKey, "(ms)"},
    {"OnHeroArrive", eByKey, "(m)"},
    {"OnActionComplete", eByKey, "(ms)"},
    {"OnClickLinkItem", eByKey, "(s)"},
    {"OnFrmRectChanged", eByKey, ""},
    // by module file and function; the key names the row only
    {"NetPacket", eByFile, "(y#)"},
    {"ModuleTimer", eByFile, "(ii)"},
    // on a script object; the key is the method name, except for class timers
    {"ClassTimer", eByObject, "(il)"},
    {"OnCreate", eByObject, ""},
    {"OnShow", eByObject, ""},
    {"OnClose", eByObject, ""},
    {"OnChildMessage", eByObject, "(imsiii)"},
    {"OnWndEffect", eByObject, ""},
    {"ChatEditGetFocus", eByObject, "(ms)"},
    {"ChatEditLoseFocus", eByObject, "(ms)"},
    {"ListBox_OnClickSelectItem", eByObject, "(ms)"},
    {"ListBox_ScalEffectEnd", eByObject, "(ms)"},
    {"ScrollDistance_MoveEnd", eByObject, "(ms)"},
    {"StaticBitmap_FlyEnd", eByObject, "(ms)"},
    {"OnDrag", eByObject, "(miiimiiiii)"},
    {"FlyWnd_FlyEnd", eByObject, "(ms)"},
    {"OnFormModelAniEnd", eByObject, "(si)"},
};

// One argument as the raiser gives it; texts and bytes are borrowed.
struct Arg {
    // Compared with the format letter at the same position; it also decides which of the other
    // fields is read.
    char kind;  // 'i', 'l', 'm', 's', 'y'
    // Wide enough for a mark, which is pointer-sized, so 'i', 'l' and 'm' share one conversion to
    // a Python int.
    long long number;
    const char* text;
    // Read for 'y' alone; a text ends at its zero byte and carries 0 here.
    size_t length;
};
Arg I(int v) { return Arg{'i', v, nullptr, 0}; }
Arg L(long v) { return Arg{'l', v, nullptr, 0}; }
// The mark is made at the raise, not when a queued call runs, so the queue carries a number and no
// pointer. Null gives 0, and an object that is not registered gives its plain address, which
// LookupMark refuses.
Arg M(const void* p) { return Arg{'m', static_cast<long long>(MakeMark(p)), nullptr, 0}; }
Arg S(const char* s) { return Arg{'s', 0, s, 0}; }
Arg Y(const char* d, size_t n) { return Arg{'y', 0, d, n}; }

// The same argument owning its bytes, for calls queued from other threads.
struct OwnedArg {
    char kind;
    long long number;
    // Keeps a null text apart from an empty one, since both leave `bytes` empty; RunQueued turns
    // it back into a null pointer.
    bool isNull;
    std::string bytes;
};

// Holds all that a later Call needs without borrowing from the raiser, whose buffers may be gone
// by then. The row is the exception: it points into kRows, which lasts as long as the process.
struct QueuedCall {
    const CallbackRow* row;
    // A counted reference that keeps the script object alive while the call waits; it has to be
    // dropped under the interpreter lock.
    PyObjectPtr instance;
    std::string module;
    std::string function;
    std::vector<OwnedArg> args;
};

// Held for work on the queue and its counters, not while a script runs: RunQueued and ClearQueued
// swap the calls out under it and deal with them after letting it go.
std::mutex g_queueMutex;
std::vector<QueuedCall>* g_queue = new std::vector<QueuedCall>;  // never destroyed: raised up to exit
// Limits the trace to one line per overflow; taking the queue out resets it.
bool g_queueFullTraced = false;  // guarded by g_queueMutex
size_t g_queueDropped = 0;       // guarded by g_queueMutex

// Checks the arguments against the row's format; the kinds of the format, in order.
bool FormatKinds(const char* format, std::string* kinds) {
    // Strips the parentheses and the '#' marks: "(iy#)" gives "iy" and "(miii)" gives "miii". An
    // empty format gives no kinds and still succeeds, which is how calls without arguments pass.
    kinds->clear();
    const size_t n = std::strlen(format);
    if (n == 0) return true;
    if (n < 2 || format[0] != '(' || format[n - 1] != ')') return false;
    for (size_t k = 1; k + 1 < n; ++k) {
        const char c = format[k];
        // A '#' belongs to the 'y' before it and adds no kind, because data and length travel in
        // one Arg.
        if (c == '#') {
            if (kinds->empty() || kinds->back() != 'y') return false;
            continue;
        }
        if (std::strchr("ilmsy", c) == nullptr) return false;
        kinds->push_back(c);
    }
    return true;
}

// The argument tuple (a new reference), an empty holder for a call without arguments,
// or null with `ok` false when building failed. Needs the interpreter lock.
PyObject* BuildTuple(const CallbackRow& row, const Arg* args, size_t count, bool* ok) {
    *ok = false;
    std::string kinds;
    // The count has to match before the loop below may index `kinds` by argument position.
    if (!FormatKinds(row.format, &kinds) || kinds.size() != count) {
        if (g_pTrace) g_pTrace->TraceErrorLn("script callback %s: arguments do not match format \"%s\"", row.key, row.format);
        return nullptr;
    }
    for (size_t k = 0; k < count; ++k)
        if (args[k].kind != kinds[k]) {
            if (g_pTrace) g_pTrace->TraceErrorLn("script callback %s: arguments do not match format \"%s\"", row.key, row.format);
            return nullptr;
        }
    // A null return is a success here, so callers must test `ok` and not the pointer.
    if (count == 0) {
        *ok = true;
        return nullptr;
    }
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(count));
    if (tuple == nullptr) {
        // A Python error left pending would surface in some later, unrelated call into the
        // interpreter.
        PyErr_Clear();
        return nullptr;
    }
    for (size_t k = 0; k < count; ++k) {
        const Arg& a = args[k];
        PyObject* item = nullptr;
        switch (a.kind) {
            case 'i':
            case 'l':
            case 'm': item = PyLong_FromLongLong(a.number); break;
            case 's': item = ScriptValue::TextToPython(a.text); break;
            case 'y': item = ScriptValue::BytesToPython(a.text, a.length); break;
        }
        if (item == nullptr) {
            PyErr_Clear();
            // Frees the items stored so far as well; the slots not yet filled are null, which a
            // tuple's release allows.
            Py_DECREF(tuple);
            if (g_pTrace) g_pTrace->TraceErrorLn("script callback %s: argument %d not converted", row.key, int(k + 1));
            return nullptr;
        }
        // Takes over the item's reference, so there is no Py_DECREF on success. The macro does no
        // checks and suits only a fresh tuple that nobody else has seen.
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(k), item);
    }
    *ok = true;
    return tuple;
}

// Asked anew at each raise, so events before the client or its script host exists simply find
// null.
IScript* Host() { return gp != nullptr ? gp->GetScript() : nullptr; }

// Builds the arguments, calls and, unless the result is kept, drops it: all under one take
// of the interpreter lock.
PyObjectPtr Call(IScript* host, const CallbackRow& row, const PyObjectPtr& instance, const char* module,
                 const char* function, const Arg* args, size_t count, bool keepResult = true) {
    // Declared first and so destroyed last: the argument holder goes while the lock is still held.
    ScriptGil gil;
    bool ok = false;
    PyObject* tuple = BuildTuple(row, args, count, &ok);
    if (!ok) return PyObjectPtr();
    // With `steal` true the holder takes over the new tuple's reference; for a call without
    // arguments it wraps null.
    PyObjectPtr holder = host->GetPythonObjectPtr(tuple, true);
    PyObjectPtr result;
    switch (row.form) {
        case eByKey: result = host->RunFuncByName(row.key, std::move(holder)); break;
        case eByFile:
            // The module comes without its extension: "login" becomes the file "login.py".
            result = host->RunFunction(std::string(module ? module : "") + ".py", function ? function : "",
                                       std::move(holder));
            break;
        case eByObject: result = host->RunClassFunction(instance, function ? function : row.key, std::move(holder)); break;
    }
    // Dropping the answer may run script code, such as a finalizer, so it happens here under the
    // lock and the caller gets an empty holder.
    if (!keepResult) result.Reset(nullptr);
    return result;
}

// Copies the call for the script thread. The copying is done before the mutex is taken, which
// keeps the locked part down to a size check and a push.
void Enqueue(const CallbackRow& row, const PyObjectPtr& instance, const char* module, const char* function,
             const Arg* args, size_t count) {
    QueuedCall call;
    call.row = &row;
    call.instance = instance;
    call.module = module ? module : "";
    call.function = function ? function : "";
    for (size_t k = 0; k < count; ++k) {
        const Arg& a = args[k];
        // Numbers have no text, so they are flagged null too; that is harmless, as only 's' and
        // 'y' read the text.
        OwnedArg o{a.kind, a.number, a.text == nullptr, std::string()};
        if (a.kind == 's' && a.text) o.bytes = a.text;
        // Copied by length, so zero bytes inside a packet survive.
        if (a.kind == 'y' && a.text) o.bytes.assign(a.text, a.length);
        call.args.push_back(std::move(o));
    }
    std::unique_lock<std::mutex> lock(g_queueMutex);
    // The newest call is the one refused: with 65536 waiting, the next is dropped and those
    // already waiting keep their order.
    if (g_queue->size() >= kMaxQueuedCalls) {
        const bool trace = !g_queueFullTraced;
        g_queueFullTraced = true;
        ++g_queueDropped;
        // Let go before `call` is destroyed. Releasing its holders waits for the interpreter lock,
        // and a thread that owned that lock while waiting for this mutex would deadlock with us.
        lock.unlock();
        if (trace && g_pTrace)
            g_pTrace->TraceErrorLn("script callback %s dropped: %d calls already wait for the script thread", row.key,
                                   static_cast<int>(kMaxQueuedCalls));
        return;  // its holders take the interpreter lock as they go
    }
    g_queue->push_back(std::move(call));
}

// Raises one callback by its row's key; its result is dropped.
void Raise(const char* key, const PyObjectPtr& instance, const char* module, const char* function,
           std::initializer_list<Arg> list) {
    // An unknown key, a missing host or an empty instance for an object row ends the raise
    // silently, before anything is copied or queued.
    const CallbackRow* row = FindRow(key);
    if (row == nullptr) return;
    IScript* host = Host();
    if (host == nullptr) return;
    if (row->form == eByObject && !instance) return;
    // The script thread calls directly and does not drain the queue first, so its raise can
    // overtake calls that other threads queued earlier.
    if (!IsScriptThread()) {
        Enqueue(*row, instance, module, function, list.begin(), list.size());
        return;
    }
    Call(host, *row, instance, module, function, list.begin(), list.size(), false);
}

void RaiseKey(const char* key, std::initializer_list<Arg> list = {}) {
    Raise(key, PyObjectPtr(), nullptr, nullptr, list);
}
// The key is passed twice, to find the row and as the method name. The queue stores a missing
// function as an empty string, so the fallback to the row's key in Call would not work for a
// queued call.
void RaiseMethod(const char* key, const PyObjectPtr& instance, std::initializer_list<Arg> list = {}) {
    Raise(key, instance, nullptr, key, list);
}

}  // namespace

const CallbackRow* FindRow(const char* key) {
    // Built once, at the first lookup, under the language's guard for local statics; afterwards it
    // is only read, so threads need no lock. It is never freed, so lookups late in the exit still
    // work.
    static const std::unordered_map<std::string, const CallbackRow*>* index = [] {
        auto* m = new std::unordered_map<std::string, const CallbackRow*>;
        for (const CallbackRow& r : kRows) m->emplace(r.key, &r);
        return m;
    }();
    if (key == nullptr) return nullptr;
    auto it = index->find(key);
    return it == index->end() ? nullptr : it->second;
}

const CallbackRow* Rows(size_t* count) {
    if (count) *count = sizeof(kRows) / sizeof(kRows[0]);
    return kRows;
}

// A snapshot: other threads may add calls right after, and calls that RunQueued has already taken
// out are not counted.
size_t QueuedCount() {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    return g_queue->size();
}

void ClearQueued() {
    // Outlives the mutex scope, so the holders are released after the mutex is let go; the
    // explicit clear below is needed because `gil` is destroyed before this vector.
    std::vector<QueuedCall> calls;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        calls.swap(*g_queue);
        g_queueFullTraced = false;
        g_queueDropped = 0;
    }
    ScriptGil gil;
    calls.clear();
}

void RunQueued() {
    std::vector<QueuedCall> calls;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        // Takes the whole batch in one step. Calls queued while it runs wait for the next run, so
        // a script that keeps causing new ones cannot hold this loop forever.
        calls.swap(*g_queue);
        g_queueFullTraced = false;
        std::swap(dropped, g_queueDropped);
    }
    if (dropped > 0 && g_pTrace)
        g_pTrace->TraceErrorLn("script callbacks dropped: %llu calls beyond the %llu that waited for the script thread",
                               static_cast<unsigned long long>(dropped), static_cast<unsigned long long>(kMaxQueuedCalls));
    IScript* host = Host();
    for (QueuedCall& c : calls) {
        // Without a host the remaining calls are not run, only released below.
        if (host == nullptr) break;
        std::vector<Arg> args;
        for (const OwnedArg& o : c.args) {
            const char* p = o.isNull ? nullptr : o.bytes.c_str();
            // Borrows from `c.args`, which stays untouched until the call has returned.
            args.push_back(Arg{o.kind, o.number, p, o.bytes.size()});
        }
        Call(host, *c.row, c.instance, c.module.c_str(), c.function.c_str(), args.data(), args.size(), false);
    }
    ScriptGil gil;  // the queued holders are dropped with the lock held
    calls.clear();
}

void GPLogInActivate() { RaiseKey("GPLogInActivate"); }
void UpdateFinishInitGame() { RaiseKey("UpdateFinishInitGame"); }
void Pause() { RaiseKey("Pause"); }
void Resume() { RaiseKey("Resume"); }
void PerFrameCallPy() { RaiseKey("PerFrameCallPy"); }
void HttpRecv(const char* response) { RaiseKey("HttpRecv", {S(response)}); }
void OnGameExit() { RaiseKey("OnGameExit"); }
void ConnectOK() { RaiseKey("ConnectOK"); }
void ConnectError() { RaiseKey("ConnectError"); }
void OnCloseConnect() { RaiseKey("OnCloseConnect"); }

// Runs on whichever thread calls it, because the answer is needed at once and a queued call could
// not give one.
std::string OnParsePack(const char* data, size_t length) {
    const CallbackRow* row = FindRow("OnParsePack");
    IScript* host = Host();
    if (host == nullptr || row == nullptr) return std::string();
    const Arg args[] = {I(0), Y(data, length)};
    ScriptGil gil;  // one take for the call, the answer's text and its drop
    PyObjectPtr result = Call(host, *row, PyObjectPtr(), nullptr, nullptr, args, 2);
    std::string text;
    // Covers an empty result from a failed call as well as an answer that is not text.
    if (!ScriptValue::TextFromPython(result, &text)) text.clear();
    return text;
}

void AppBuyProductResult(const char* report, int state, const char* text1, const char* text2) {
    RaiseKey("AppBuyProductResult", {S(report), I(state), S(text1), S(text2)});
}
void SocialShareSucess(const char* result) { RaiseKey("SocialShareSucess", {S(result)}); }
void FaceBook_LoginResult(int success, const char* text) { RaiseKey("FaceBook_LoginResult", {I(success), S(text)}); }
void FaceBook_FriendList(const char* text) { RaiseKey("FaceBook_FriendList", {S(text)}); }
void FaceBook_CancelLoginIn() { RaiseKey("FaceBook_CancelLoginIn"); }
void FaceBook_LoginOut() { RaiseKey("FaceBook_LoginOut"); }
void FaceBook_UserInfo(const char* text) { RaiseKey("FaceBook_UserInfo", {S(text)}); }
void Google_InAppBillingFailure() { RaiseKey("Google_InAppBillingFailure"); }
void Google_InAppBillingPayload(const char* a, const char* b, const char* c) {
    RaiseKey("Google_InAppBillingPayload", {S(a), S(b), S(c)});
}
void Google_InAppBillingConsumeFinished(const char* a, const char* b, const char* c) {
    RaiseKey("Google_InAppBillingConsumeFinished", {S(a), S(b), S(c)});
}
void NotifySDKMessage(const char* a, const char* b, const char* c) { RaiseKey("NotifySDKMessage", {S(a), S(b), S(c)}); }
void BeginLoadMap(const void* world) { RaiseKey("BeginLoadMap", {M(world)}); }
void EndLoadMap() { RaiseKey("EndLoadMap"); }
void OnBackKeyDown() { RaiseKey("OnBackKeyDown"); }
void OnMouseDownObject(const void* item, int kind, int tileX, int tileY) {
    RaiseKey("OnMouseDownObject", {M(item), I(kind), I(tileX), I(tileY)});
}
void OnClickObject(const void* item, int kind, int tileX, int tileY) {
    RaiseKey("OnClickObject", {M(item), I(kind), I(tileX), I(tileY)});
}
void OnMouseMoveObject(const void* item, int kind, int tileX, int tileY, int x, int y) {
    RaiseKey("OnMouseMoveObject", {M(item), I(kind), I(tileX), I(tileY), I(x), I(y)});
}
void HttpDownloadFileProgress(const char* taskId, int state, int progress) {
    RaiseKey("HttpDownloadFileProgress", {S(taskId), I(state), I(progress)});
}
void OnObjKeyFrame(const void* creature, int action, int keyFrame) {
    RaiseKey("OnObjKeyFrame", {M(creature), I(action), I(keyFrame)});
}
void OnObjAniEnd(const void* creature, int action) { RaiseKey("OnObjAniEnd", {M(creature), I(action)}); }
void OnFlyEffectEventPos(const void* effect, const char* name) { RaiseKey("OnFlyEffectEventPos", {M(effect), S(name)}); }
void OnFlyEffectEnd(const void* effect, const char* name) { RaiseKey("OnFlyEffectEnd", {M(effect), S(name)}); }
void OnHeroArrive(const void* creature) { RaiseKey("OnHeroArrive", {M(creature)}); }
void OnActionComplete(const void* creature, const char* animation) {
    RaiseKey("OnActionComplete", {M(creature), S(animation)});
}
void OnClickLinkItem(const char* userData) { RaiseKey("OnClickLinkItem", {S(userData)}); }
void OnFrmRectChanged() { RaiseKey("OnFrmRectChanged"); }

// "NetPacket" selects only the form and the format; the script function comes from `module` and
// `function`.
void OnNetPacket(const char* module, const char* function, const char* data, size_t length) {
    Raise("NetPacket", PyObjectPtr(), module, function, {Y(data, length)});
}
void OnModuleTimer(const char* module, const char* function, int param, int tickLow) {
    Raise("ModuleTimer", PyObjectPtr(), module, function, {I(param), I(tickLow)});
}

// Uses Raise and not RaiseMethod because the method name is the timer's own and differs from the
// row's key.
void OnClassTimer(PyObjectPtr instance, const char* method, int param, long tickLow) {
    Raise("ClassTimer", instance, nullptr, method, {I(param), L(tickLow)});
}
void OnCreate(PyObjectPtr instance) { RaiseMethod("OnCreate", instance); }
void OnShow(PyObjectPtr instance) { RaiseMethod("OnShow", instance); }
void OnClose(PyObjectPtr instance) { RaiseMethod("OnClose", instance); }
void OnChildMessage(PyObjectPtr instance, int code, const void* child, const char* name, int userData, int p1, int p2) {
    RaiseMethod("OnChildMessage", instance, {I(code), M(child), S(name), I(userData), I(p1), I(p2)});
}
void OnWndEffect(PyObjectPtr instance) { RaiseMethod("OnWndEffect", instance); }
void ChatEditGetFocus(PyObjectPtr instance, const void* edit, const char* name) {
    RaiseMethod("ChatEditGetFocus", instance, {M(edit), S(name)});
}
void ChatEditLoseFocus(PyObjectPtr instance, const void* edit, const char* name) {
    RaiseMethod("ChatEditLoseFocus", instance, {M(edit), S(name)});
}
void ListBox_OnClickSelectItem(PyObjectPtr instance, const void* listBox, const char* name) {
    RaiseMethod("ListBox_OnClickSelectItem", instance, {M(listBox), S(name)});
}
void ListBox_ScalEffectEnd(PyObjectPtr instance, const void* listBox, const char* name) {
    RaiseMethod("ListBox_ScalEffectEnd", instance, {M(listBox), S(name)});
}
void ScrollDistance_MoveEnd(PyObjectPtr instance, const void* bitmap, const char* name) {
    RaiseMethod("ScrollDistance_MoveEnd", instance, {M(bitmap), S(name)});
}
void StaticBitmap_FlyEnd(PyObjectPtr instance, const void* bitmap, const char* name) {
    RaiseMethod("StaticBitmap_FlyEnd", instance, {M(bitmap), S(name)});
}
void OnDrag(PyObjectPtr instance, const void* srcBox, int src1, int src2, int src3, const void* dstBox, int dst1,
            int dst2, int dst3, int flag1, int flag2) {
    // Ten arguments for "(miiimiiiii)": the source box's mark with three ints, the target box's
    // mark with three, then the two flags. Swapping ints would still pass the format check.
    RaiseMethod("OnDrag", instance,
                {M(srcBox), I(src1), I(src2), I(src3), M(dstBox), I(dst1), I(dst2), I(dst3), I(flag1), I(flag2)});
}
void FlyWnd_FlyEnd(PyObjectPtr instance, const void* wnd, const char* name) {
    RaiseMethod("FlyWnd_FlyEnd", instance, {M(wnd), S(name)});
}
void OnFormModelAniEnd(PyObjectPtr instance, const char* modelName, int action) {
    RaiseMethod("OnFormModelAniEnd", instance, {S(modelName), I(action)});
}
// Builds the arguments without calling a script, using the row of OnFormModelAniEnd so both ways
// deliver the same layout; for example "door" and 3 give ("door", 3). An empty holder means no
// host or a failed conversion.
PyObjectPtr OnFormModelAniEndArgs(const char* modelName, int action) {
    const CallbackRow* row = FindRow("OnFormModelAniEnd");
    IScript* host = Host();
    if (host == nullptr || row == nullptr) return PyObjectPtr();
    const Arg args[] = {S(modelName), I(action)};
    ScriptGil gil;
    bool ok = false;
    PyObject* tuple = BuildTuple(*row, args, 2, &ok);
    return ok ? host->GetPythonObjectPtr(tuple, true) : PyObjectPtr();
}

}  // namespace ScriptCallbacks
