#pragma once
// Extra GL programs by key (the full-screen fades), the matrix stack the screen
// effects draw with, and the blend and vertex-attribute helpers.
#include <map>

#include "Gl/GlHeaders.h"

namespace engine {

// Keys of the full-screen fade programs. Both take "CC_MVPMatrix" and the position
// attribute 0; 11 also "CC_ScreenAlpha" and "CC_ScreenRect" (left, top, right, bottom in
// window pixels, y up), 12 "shader_alpha", "shader_circle_pos" and "shader_circle_radius".
const int kShaderScreenRectFade = 11;
const int kShaderScreenCircleFade = 12;

class GLProgram {
public:
    explicit GLProgram(GLuint id) : m_id(id) {}
    GLuint getProgram() const { return m_id; }
    // Draws still waiting go out first; then the program is current.
    void use() const;

private:
    GLuint m_id;
};

class ShaderCache {
public:
    static ShaderCache* getInstance();
    // Compiled on first request; null for an unknown key or a program that fails.
    GLProgram* getProgram(int key);
    // Frees the programs (the GL context must still be current).
    void purge();

private:
    // At exit the context is gone: only the holders are freed.
    ~ShaderCache();

    std::map<int, GLProgram*> m_programs;
};

// Projection (the current target's engine units, origin bottom-left) times model-view
// (identity), column-major.
void GetMVPMatrix(float out[16]);
void SetBlendFunc(GLenum src, GLenum dst);
const unsigned kVertexAttribFlagPosition = 1;
// Enables the attributes named by the flags, disables the others of the quad renderer.
void EnableVertexAttribs(unsigned flags);

}  // namespace engine
