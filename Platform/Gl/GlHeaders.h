#pragma once
// OpenGL ES 2.0 with the extension enumerants the engine uses.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
