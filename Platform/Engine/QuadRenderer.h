#pragma once
// The engine's one drawing path: textured quads and untextured shapes, drawn into the
// current render target with premultiplied-alpha blending.
#include <cstdint>

#include "Engine/Geometry.h"
#include "Gl/GlHeaders.h"

namespace engine {

class Texture;

struct QuadVertex {
    float x, y;  // engine units
    float u, v;  // texture coordinates
    uint8_t r, g, b, a;  // premultiplied tint and opacity
};

// Corners: bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex bl, br, tl, tr;
};

struct QuadState {
    Texture* texture = nullptr;
    // Separate ETC1 alpha texture: its red channel is the alpha of the colour texture.
    Texture* alphaTexture = nullptr;
    // Screen mask: multiplies each fragment by the mask's alpha at that fragment's
    // position on the target.
    Texture* maskTexture = nullptr;
    bool gray = false;
    Rect clip;  // engine units; empty means none
    // Blend factors for the shader's premultiplied output.
    GLenum blendSrc = GL_ONE;
    GLenum blendDst = GL_ONE_MINUS_SRC_ALPHA;
};

// Quads of the same state as the ones before them join their draw; the draw goes out at
// the next change of state or target, shape, read-back, texture deletion or frame end.
void DrawQuads(const QuadState& state, const Quad* quads, int count);

// Draws the quads still waiting (the engine calls it before anything else touches GL).
void FlushQuads();

// Compiles one shader; 0, with "<what> compile failed: <log>" in the log, on failure.
GLuint CompileShader(GLenum type, const char* src, const char* what);
// Compiles and links a program, binding attributes[i] to location i; 0 (logged) on failure.
GLuint LinkProgram(const char* vertex, const char* fragment, const char* const* attributes, int count,
                   const char* what);

// Untextured points, lines or triangles in one colour (not premultiplied).
void DrawShape(GLenum mode, const Vec2* points, int count, const Color4F& color, const Rect& clip = Rect());

// What the renderer has handed to GL since the process started: draw calls, and the
// vertices they drew (four a quad, one a point of a shape), textured ones apart.
struct DrawCounts {
    uint64_t drawCalls = 0;
    uint64_t vertices = 0;
    uint64_t texturedVertices = 0;
};
bool operator==(const DrawCounts& a, const DrawCounts& b);
DrawCounts operator-(const DrawCounts& later, const DrawCounts& earlier);
// Quads still waiting for their draw are not in it yet.
DrawCounts GetDrawCounts();

// Frees the GL programs (the GL context must still be current).
void ReleaseQuadRenderer();

}  // namespace engine
