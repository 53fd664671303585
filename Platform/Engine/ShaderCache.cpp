/*
 * Supplies screen effects with what they need to draw outside the quad renderer: programs linked
 * on demand and kept by key, a matrix for the current target, and blend and attribute helpers.
 * Both programs share one vertex shader and differ in the fragment shader that decides how opaque
 * the black is at each pixel. A program must be made current with use before its uniforms are set,
 * because glUniform calls act on the current program.
 */
#include "Engine/ShaderCache.h"

#include <cstring>

#include "Engine/Director.h"
#include "Engine/QuadRenderer.h"
#include "Gl/EngineLog.h"

namespace engine {

namespace {

const char* kFadeVertex = R"(
attribute vec2 a_position;
uniform mat4 CC_MVPMatrix;
void main() {
    gl_Position = CC_MVPMatrix * vec4(a_position, 0.0, 1.0);
}
)";

// Black outside the rectangle at CC_ScreenAlpha; inside, clear with a 10-pixel
// feathered border.
const char* kRectFadeFragment = R"(
precision mediump float;
uniform float CC_ScreenAlpha;
uniform vec4 CC_ScreenRect;
void main() {
    float A = CC_ScreenAlpha;
    float l = gl_FragCoord.x - CC_ScreenRect.x;
    float r = CC_ScreenRect.z - gl_FragCoord.x;
    float t = CC_ScreenRect.y - gl_FragCoord.y;
    float b = gl_FragCoord.y - CC_ScreenRect.w;
    float a = 0.0;
    if (l <= 0.0 || r <= 0.0 || t <= 0.0 || b <= 0.0) {
        a = A;
    } else if (l < 10.0 && b < 10.0) {
        a = min(A, A * (2.0 - l / 10.0 - b / 10.0));
    } else if (l < 10.0 && t < 10.0) {
        a = min(A, A * (2.0 - l / 10.0 - t / 10.0));
    } else if (r < 10.0 && t < 10.0) {
        a = min(A, A * (2.0 - r / 10.0 - t / 10.0));
    } else if (r < 10.0 && b < 10.0) {
        a = min(A, A * (2.0 - r / 10.0 - b / 10.0));
    } else if (l < 10.0) {
        a = A * (1.0 - l / 10.0);
    } else if (b < 10.0) {
        a = A * (1.0 - b / 10.0);
    } else if (r < 10.0) {
        a = A * (1.0 - r / 10.0);
    } else if (t < 10.0) {
        a = A * (1.0 - t / 10.0);
    }
    gl_FragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Black outside the circle, ramping to shader_alpha over 10 pixels.
const char* kCircleFadeFragment = R"(
precision mediump float;
uniform float shader_alpha;
uniform vec2 shader_circle_pos;
uniform float shader_circle_radius;
void main() {
    float d = distance(gl_FragCoord.xy, shader_circle_pos);
    float a = 0.0;
    if (d > shader_circle_radius) a = shader_alpha * min(1.0, (d - shader_circle_radius) / 10.0);
    gl_FragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

GLuint Link(const char* fragment) {
    // The only attribute is bound to location 0, the one EnableVertexAttribs switches on for
    // kVertexAttribFlagPosition.
    static const char* const kAttributes[] = {"a_position"};
    return LinkProgram(kFadeVertex, fragment, kAttributes, 1, "screen shader");
}

}  // namespace

void GLProgram::use() const {
    FlushQuads();
    glUseProgram(m_id);
}

ShaderCache* ShaderCache::getInstance() {
    static ShaderCache cache;
    return &cache;
}

GLProgram* ShaderCache::getProgram(int key) {
    std::map<int, GLProgram*>::iterator it = m_programs.find(key);
    if (it != m_programs.end()) return it->second;
    // At full alpha, a pixel 4 inside the rectangle's left edge and far from the others gets 1 - 4
    // / 10 = 0.6, while one 5 outside the circle gets 0.5.
    const char* fragment = key == kShaderScreenRectFade     ? kRectFadeFragment
                           : key == kShaderScreenCircleFade ? kCircleFadeFragment
                                                            : nullptr;
    if (!fragment) return nullptr;
    const GLuint id = Link(fragment);
    GLProgram* program = id ? new GLProgram(id) : nullptr;
    // A failed link is stored as null too, so it is not compiled and logged again on every
    // request. Unknown keys have returned before this and leave no entry.
    m_programs[key] = program;
    return program;
}

ShaderCache::~ShaderCache() {
    for (auto& entry : m_programs) delete entry.second;
}

// GLProgram pointers handed out earlier dangle after this; callers must ask getProgram again,
// which links anew.
void ShaderCache::purge() {
    for (auto& entry : m_programs) {
        if (entry.second) glDeleteProgram(entry.second->getProgram());
        delete entry.second;
    }
    m_programs.clear();
}

void GetMVPMatrix(float out[16]) {
    const RenderTarget& t = Director::getInstance()->currentTarget();
    std::memset(out, 0, 16 * sizeof(float));
    // Maps 0 to -1 and the target's full extent to 1: on a target 800 units wide the scale is
    // 0.0025, so x = 800 gives 2 - 1 = 1. Column-major order puts the translation in elements 12
    // and 13.
    out[0] = 2.0f / t.unitsW;
    out[5] = 2.0f / t.unitsH;
    out[10] = -1.0f;
    out[12] = -1.0f;
    out[13] = -1.0f;
    out[15] = 1.0f;
}

void SetBlendFunc(GLenum src, GLenum dst) {
    glEnable(GL_BLEND);
    glBlendFunc(src, dst);
}

void EnableVertexAttribs(unsigned flags) {
    if (flags & kVertexAttribFlagPosition)
        glEnableVertexAttribArray(0);
    else
        glDisableVertexAttribArray(0);
    // These are switched off whatever the flags say, since an array left enabled would make GL
    // read vertex data through an old pointer.
    for (GLuint i = 1; i < 4; ++i) glDisableVertexAttribArray(i);
}

}  // namespace engine
