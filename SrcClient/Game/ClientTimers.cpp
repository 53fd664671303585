// Script timers: module functions or script-object methods called by the timer axis.
#include "Client.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "TTick.h"

namespace {

// Keeps the low 32 bits of the tick count, because the callbacks take an int. The value turns
// negative halfway: 2147483647 is followed by -2147483648. It repeats after 2^32 ticks, so it
// suits differences, not absolute times.
int TickLow() { return static_cast<int>(static_cast<uint32_t>(XGetTickCount().ToInt64() & 0xFFFFFFFF)); }

}  // namespace

void Client::KillScriptTimer(long id) {
    // The axis is given the same `this` as in SetTimer, since the id is registered together with
    // its receiver.
    if (ITimeAxis* axis = GetTimeAxis()) axis->KillTimer(static_cast<unsigned long>(id), this);
}

bool Client::RegisterTimer(tagPyTimerInfo record, const char* desc) {
    auto old = m_timersByName.find(record.name);
    if (old != m_timersByName.end()) {
        KillScriptTimer(old->second.id);
        // The replaced timer never fires again: its record goes with it.
        m_timersById.erase(old->second.id);
    }
    // A replaced timer gets a fresh id instead of its old one, so a late tick of the old id finds
    // no record in OnTimer.
    record.id = m_nextTimerId++;
    // The two maps hold separate copies. OnTimer counts down the one found by id; the one found by
    // name serves to look up the id.
    m_timersById[record.id] = record;
    m_timersByName[record.name] = record;
    ITimeAxis* axis = GetTimeAxis();
    if (!axis || record.interval < 0) return false;
    return axis->SetTimer(static_cast<unsigned long>(record.id), this, static_cast<unsigned long>(record.interval),
                          desc, true);
}

bool Client::RegisterPyTimer(const char* name, int intervalMs, const char* module, const char* function, int param,
                             int count, bool flag) {
    if (name == nullptr) return false;
    tagPyTimerInfo record;
    record.kind = 1;
    record.name = name;
    record.interval = intervalMs;
    record.module = module ? module : "";
    record.function = function ? function : "";
    record.parameter = param;
    record.count = count;
    record.flag = flag;
    return RegisterTimer(record, "Client::RegisterPyTimer;python timer register!");
}

bool Client::RegisterClassTimer(const char* name, int intervalMs, PyObject* instance, const char* method, int param,
                                int count, bool flag) {
    if (m_exiting || name == nullptr) return false;
    tagPyTimerInfo record;
    record.kind = 2;
    record.name = name;
    record.interval = intervalMs;
    // Without a script the instance stays empty, and OnTimer then traces an error instead of
    // calling.
    if (IScript* script = GetScript()) record.instance = script->GetPythonObjectPtr(instance, false);
    record.function = method ? method : "";
    record.parameter = param;
    record.count = count;
    record.flag = flag;
    return RegisterTimer(record, "Client::RegisterClassTimer;python timer register!");
}

bool Client::DeleteTimer(const char* name) {
    if (name == nullptr) return false;
    auto it = m_timersByName.find(name);
    if (it == m_timersByName.end()) return false;
    // Copied first, because the id is still needed for both removals and erasing the entry would
    // destroy it.
    const long id = it->second.id;
    KillScriptTimer(id);
    m_timersById.erase(id);
    m_timersByName.erase(it);
    return true;
}

void Client::OnTimer(unsigned long id) {
    if (m_exiting) return;  // timers due in the frame of an exit do nothing
    // This id is handled before the lookup and has no script record: it clears away finished swipe
    // trails.
    if (id == 99) {
        m_systems->PruneTrails(m_blades);
        return;
    }
    auto it = m_timersById.find(static_cast<long>(id));
    // A tick may still arrive for a timer that was deleted or replaced, and is ignored.
    if (it == m_timersById.end()) return;
    tagPyTimerInfo& record = it->second;
    if (record.kind == 1 && (record.module.empty() || record.function.empty())) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Client::OnTimer Error! PyModuleName or PyFuncName Is Empty");
        return;
    }
    if (record.kind == 2 && (!record.instance || record.function.empty())) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Client::OnTimer Error! pyClassInstance or PyFuncName Is Empty");
        return;
    }
    if (record.kind != 1 && record.kind != 2) return;
    // A count of -1 repeats without end. A count of 3 makes three calls while falling to 2, 1 and
    // 0; the fourth tick finds 0 and removes the timer without a call.
    if (record.count != -1) {
        if (record.count < 1) {
            KillScriptTimer(record.id);
            // Used up: the by-id record goes; the name stays until DeleteTimer or a new
            // registration, without the script object.
            auto named = m_timersByName.find(record.name);
            if (named != m_timersByName.end() && named->second.id == record.id) named->second.instance.Reset(nullptr);
            m_timersById.erase(it);
            return;
        }
        --record.count;
    }
    // The call may delete or replace this timer: it works on copies.
    const tagPyTimerInfo call = record;
    if (call.kind == 1)
        ScriptCallbacks::OnModuleTimer(call.module.c_str(), call.function.c_str(), call.parameter, TickLow());
    else
        ScriptCallbacks::OnClassTimer(call.instance, call.function.c_str(), call.parameter, TickLow());
}
