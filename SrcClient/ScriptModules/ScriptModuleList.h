#pragma once
// The six script modules. Each *_init function adds its module to the interpreter's
// built-in modules; call them before the script host starts.
#include <Python.h>

extern "C" {
PyObject* PyInit__IPY_GAMEWORLD();
PyObject* PyInit__IPY_GAMEGUI();
PyObject* PyInit__IPY_NET();
PyObject* PyInit__IPY_GAMEPROCESS();
PyObject* PyInit__IPY_GAMEOBJ();
PyObject* PyInit__IPY_COMM();
}

void IPY_GAMEWORLD_init();
void IPY_GAMEGUI_init();
void IPY_NET_init();
void IPY_GAMEPROCESS_init();
void IPY_GAMEOBJ_init();
void IPY_COMM_init();

// All six, in the order the host imports them.
void IPY_RegisterModules();
