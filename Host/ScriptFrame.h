#pragma once
// Starts the script host on the sample scripts and raises two callbacks; the sample
// scripts then build the host's forms.

#include <string>

#include "XWindow.h"

class IScript;

// The text the sample script answered for a packet; empty when the host did not start.
std::string RunSampleScripts();

// The script host that RunSampleScripts started; null before or when it did not start.
IScript* HostScript();

// The form `name` as the sample script "HostForms.py" builds it through _IPY_GAMEGUI (a new
// game form bound to the script class of that name, filled from "Data\Forms\<name>.scp");
// empty, with a trace line, when the script answered no live form.
XWindowPtr BuildScriptForm(const std::string& name);
