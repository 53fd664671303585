#include "ScriptModules.h"

namespace {
std::vector<ScriptModuleEntry>& Entries() {
    static std::vector<ScriptModuleEntry> entries;
    return entries;
}
}  // namespace

void RegisterScriptModule(const char* name, ScriptModuleInit init) {
    if (name == nullptr || init == nullptr) return;
    for (const ScriptModuleEntry& e : Entries())
        if (e.name == name) return;
    Entries().push_back(ScriptModuleEntry{name, init});
}

const std::vector<ScriptModuleEntry>& RegisteredScriptModules() { return Entries(); }
