#pragma once
// The script modules built into the interpreter. Module code registers each module
// before the host starts; the host adds them to the interpreter's built-in table and
// imports them, in registration order, right after the interpreter starts.
#include <Python.h>

#include <string>
#include <vector>

typedef PyObject* (*ScriptModuleInit)();

struct ScriptModuleEntry {
    std::string name;
    ScriptModuleInit init;
};

// A name already registered is kept once (with its first init function).
void RegisterScriptModule(const char* name, ScriptModuleInit init);
const std::vector<ScriptModuleEntry>& RegisteredScriptModules();
