#include "Engine/QuadRenderer.h"

#include <cstddef>
#include <vector>

#include "Engine/Director.h"
#include "Engine/Texture.h"
#include "Gl/EngineLog.h"

namespace engine {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec2 u_units;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position / u_units * 2.0 - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
uniform sampler2D u_alphaTexture;
uniform sampler2D u_mask;
uniform float u_useTexture;
uniform float u_premultiply;
uniform float u_useAlpha;
uniform float u_gray;
uniform float u_useMask;
uniform vec4 u_viewport;
void main() {
    vec4 c = vec4(1.0);
    if (u_useTexture > 0.5) {
        c = texture2D(u_texture, v_texCoord);
        if (u_useAlpha > 0.5) {
            float a = texture2D(u_alphaTexture, v_texCoord).r;
            c = vec4(c.rgb * a, a);
        } else if (u_premultiply > 0.5) {
            c.rgb *= c.a;
        }
    }
    if (u_gray > 0.5) {
        float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = vec3(l);
    }
    c *= v_color;
    if (u_useMask > 0.5) {
        vec2 p = (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw;
        c *= texture2D(u_mask, p).a;
    }
    gl_FragColor = c;
}
)";

struct Program {
    GLuint id = 0;
    GLint units, texture, alphaTexture, mask, useTexture, premultiply, useAlpha, gray, useMask, viewport;
};

Program g_program;
bool g_failed = false;

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError("shader compile failed: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

const Program* GetProgram() {
    if (g_program.id) return &g_program;
    if (g_failed) return nullptr;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint p = 0;
    if (vs && fs) {
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glBindAttribLocation(p, 0, "a_position");
        glBindAttribLocation(p, 1, "a_texCoord");
        glBindAttribLocation(p, 2, "a_color");
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            LogError("shader link failed");
            glDeleteProgram(p);
            p = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!p) {
        g_failed = true;
        return nullptr;
    }
    Program& g = g_program;
    g.id = p;
    g.units = glGetUniformLocation(p, "u_units");
    g.texture = glGetUniformLocation(p, "u_texture");
    g.alphaTexture = glGetUniformLocation(p, "u_alphaTexture");
    g.mask = glGetUniformLocation(p, "u_mask");
    g.useTexture = glGetUniformLocation(p, "u_useTexture");
    g.premultiply = glGetUniformLocation(p, "u_premultiply");
    g.useAlpha = glGetUniformLocation(p, "u_useAlpha");
    g.gray = glGetUniformLocation(p, "u_gray");
    g.useMask = glGetUniformLocation(p, "u_useMask");
    g.viewport = glGetUniformLocation(p, "u_viewport");
    glUseProgram(p);
    glUniform1i(g.texture, 0);
    glUniform1i(g.alphaTexture, 1);
    glUniform1i(g.mask, 2);
    return &g_program;
}

// Program, target and blending for one draw; false when nothing can be drawn.
bool Prepare(const Program** out, const Rect& clip, GLenum blendSrc = GL_ONE,
             GLenum blendDst = GL_ONE_MINUS_SRC_ALPHA) {
    const Program* p = GetProgram();
    if (!p) return false;
    const RenderTarget& t = Director::getInstance()->currentTarget();
    glUseProgram(p->id);
    glUniform2f(p->units, t.unitsW, t.unitsH);
    glUniform4f(p->viewport, float(t.viewportX), float(t.viewportY), float(t.viewportW), float(t.viewportH));
    glEnable(GL_BLEND);
    glBlendFunc(blendSrc, blendDst);
    if (!clip.empty()) {
        int x, y, w, h;
        t.toPixels(clip, &x, &y, &w, &h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    *out = p;
    return true;
}

const std::vector<GLushort>& Indices(int quads) {
    static std::vector<GLushort> indices;
    const size_t need = size_t(quads) * 6;
    for (size_t q = indices.size() / 6; indices.size() < need; ++q) {
        const GLushort b = GLushort(q * 4);
        // bl, br, tl and tl, br, tr
        for (GLushort i : {GLushort(b), GLushort(b + 1), GLushort(b + 2), GLushort(b + 2), GLushort(b + 1),
                           GLushort(b + 3)})
            indices.push_back(i);
    }
    return indices;
}

constexpr int kMaxQuadsPerCall = 65536 / 4;

}  // namespace

void DrawQuads(const QuadState& s, const Quad* quads, int count) {
    if (!quads || count <= 0) return;
    const Program* p = nullptr;
    if (!Prepare(&p, s.clip, s.blendSrc, s.blendDst)) return;
    const bool textured = s.texture && s.texture->name();
    glUniform1f(p->useTexture, textured ? 1.f : 0.f);
    glUniform1f(p->premultiply, textured && !s.texture->hasPremultipliedAlpha() ? 1.f : 0.f);
    const bool useAlpha = textured && s.alphaTexture && s.alphaTexture->name();
    glUniform1f(p->useAlpha, useAlpha ? 1.f : 0.f);
    glUniform1f(p->gray, s.gray ? 1.f : 0.f);
    const bool useMask = s.maskTexture && s.maskTexture->name();
    glUniform1f(p->useMask, useMask ? 1.f : 0.f);
    if (useMask) BindTexture2D(s.maskTexture->name(), 2);
    if (useAlpha) BindTexture2D(s.alphaTexture->name(), 1);
    BindTexture2D(textured ? s.texture->name() : 0, 0);

    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int first = 0; first < count; first += kMaxQuadsPerCall) {
        const int n = count - first < kMaxQuadsPerCall ? count - first : kMaxQuadsPerCall;
        const QuadVertex* v = &quads[first].bl;
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), &v->x);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), &v->u);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), &v->r);
        glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, Indices(n).data());
    }
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glDisable(GL_SCISSOR_TEST);
}

void DrawShape(GLenum mode, const Vec2* points, int count, const Color4F& c, const Rect& clip) {
    if (!points || count <= 0) return;
    const Program* p = nullptr;
    if (!Prepare(&p, clip)) return;
    glUniform1f(p->useTexture, 0.f);
    glUniform1f(p->useAlpha, 0.f);
    glUniform1f(p->gray, 0.f);
    glUniform1f(p->useMask, 0.f);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glVertexAttrib4f(2, c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), &points->x);
    glDrawArrays(mode, 0, count);
    glDisable(GL_SCISSOR_TEST);
}

void ReleaseQuadRenderer() {
    if (g_program.id) glDeleteProgram(g_program.id);
    g_program = Program();
    g_failed = false;
}

}  // namespace engine
