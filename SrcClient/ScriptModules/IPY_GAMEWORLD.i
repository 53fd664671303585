%module IPY_GAMEWORLD
%include "IPY_Common.i"

%{
#include "IPY_GAMEWORLD.h"
#include "GameConstants.h"
%}

%include "IPY_GAMEWORLD.h"
%include "IPY_Structs.i"

%constant const char* MAPLISTFILENAME = "MapID.txt";

// The shared game constants, in the order of their table.
%init %{
  {
    size_t count = 0;
    const GameConstant* constants = GameConstants(&count);
    for (size_t k = 0; k < count; ++k) {
      PyObject* value = PyLong_FromLong(constants[k].value);
      if (value == NULL || PyDict_SetItemString(d, constants[k].name, value) != 0) PyErr_Clear();
      Py_XDECREF(value);
    }
  }
%}
