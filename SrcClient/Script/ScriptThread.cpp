#include "ScriptThread.h"

#include <atomic>
#include <thread>

namespace {
std::atomic<std::thread::id> g_scriptThread{std::thread::id()};
}

void SetScriptThread() { g_scriptThread.store(std::this_thread::get_id()); }

bool IsScriptThread() {
    const std::thread::id id = g_scriptThread.load();
    return id == std::thread::id() || id == std::this_thread::get_id();
}
