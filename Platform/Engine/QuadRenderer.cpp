/*
 * Draws textured or plain quads and simple shapes, joining quads into as few GL calls as their
 * state allows. DrawQuads compares each request with the single shared batch, flushes the batch if
 * they differ, and appends the quads; FlushQuads later picks a shader variant, binds the textures
 * and issues the calls. DrawShape flushes first and then draws directly, so the paint order holds.
 * Programs are built on first use and kept until ReleaseQuadRenderer. All of this is unguarded
 * global state tied to the GL context, so it belongs to the thread that owns the context.
 */
#include "Engine/QuadRenderer.h"

#include <cstddef>
#include <string>
#include <vector>

#include "Engine/Director.h"
#include "Engine/Texture.h"
#include "Gl/EngineLog.h"
#include "Gl/FrameCapture.h"

namespace engine {

namespace {

// Maps 0..u_units to clip space -1..1: with units 480x320, the point (240, 80) lands at (0, -0.5).
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute float a_unit;
uniform vec2 u_units;
varying vec2 v_texCoord;
varying vec4 v_color;
varying float v_unit;
void main() {
    gl_Position = vec4(a_position / u_units * 2.0 - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
    v_unit = a_unit;
}
)";

// One program per combination of features (no branches on uniforms). The colour textures
// of one draw: u_texture on unit 0, u_tex1.. on the units after the alpha and mask units;
// v_unit picks one (SAMPLE_COLOR is generated for their number).
const char* kFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
varying float v_unit;
uniform sampler2D u_texture;
uniform sampler2D u_alphaTexture;
uniform sampler2D u_mask;
uniform vec4 u_viewport;
void main() {
    vec4 c = vec4(1.0);
#ifdef TEXTURED
    SAMPLE_COLOR
#ifdef USE_ALPHA
    float a = texture2D(u_alphaTexture, v_texCoord).r;
    c = vec4(c.rgb * a, a);
#elif defined(PREMULTIPLY)
    c.rgb *= c.a;
#endif
#endif
#ifdef GRAY
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = vec3(l);
#endif
    c *= v_color;
#ifdef USE_MASK
    vec2 p = (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw;
    c *= texture2D(u_mask, p).a;
#endif
    gl_FragColor = c;
}
)";

// Units 1 and 2 hold the alpha and mask textures; further colour textures start at 3.
constexpr int kFirstExtraUnit = 3;
// Also the length of Batch::names, so ColorTextures must never return more than this.
constexpr int kMostColorTextures = 14;

enum Feature { F_TEXTURED = 1, F_USE_ALPHA = 2, F_PREMULTIPLY = 4, F_GRAY = 8, F_USE_MASK = 16, F_MULTI = 32 };
// One slot for each combination of the six feature bits; the bit mask is the index into g_programs
// and g_failed.
constexpr int kVariants = 64;

struct Program {
    GLuint id = 0;
    GLint units = -1, viewport = -1;
};

Program g_programs[kVariants];
// Remembers variants that did not build, so that they are not compiled and logged again on each
// draw.
bool g_failed[kVariants] = {};
int g_colorTextures = 0;  // textures one draw can sample, 0 until asked

// Unit 0 plus the units from 3 up: 8 units give 8 - 3 + 1 = 6 textures, and 16 give 14. The result
// is at least 1 and is kept, as 0 means not asked yet.
int ColorTextures() {
    if (g_colorTextures) return g_colorTextures;
    GLint maxUnits = 8;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxUnits);
    int textures = int(maxUnits) - kFirstExtraUnit + 1;
    if (textures > kMostColorTextures) textures = kMostColorTextures;
    if (textures < 1) textures = 1;
    g_colorTextures = textures;
    return textures;
}

// Puts the feature defines in front of the shader template, replaces SAMPLE_COLOR with the texture
// choice and declares the extra samplers. ES 2 shaders cannot index samplers by a varying, so the
// choice is a chain of comparisons.
std::string FragmentSource(int features, int textures) {
    std::string defines, sample, samplers;
    if (features & F_TEXTURED) defines += "#define TEXTURED 1\n";
    if (features & F_USE_ALPHA) defines += "#define USE_ALPHA 1\n";
    if (features & F_PREMULTIPLY) defines += "#define PREMULTIPLY 1\n";
    if (features & F_GRAY) defines += "#define GRAY 1\n";
    if (features & F_USE_MASK) defines += "#define USE_MASK 1\n";
    for (int i = 1; i < textures; ++i) samplers += "uniform sampler2D u_tex" + std::to_string(i) + ";\n";
    if (textures == 1) {
        sample = "c = texture2D(u_texture, v_texCoord);";
    } else {
        // The limits lie halfway between unit numbers, so small interpolation errors in v_unit do
        // no harm. For 3 textures: below 0.5 takes u_texture, below 1.5 takes u_tex1, the rest
        // u_tex2.
        sample = "if (v_unit < 0.5) c = texture2D(u_texture, v_texCoord);";
        for (int i = 1; i < textures; ++i)
            sample += (i + 1 < textures ? "\n    else if (v_unit < " + std::to_string(i) + ".5) c = "
                                        : std::string("\n    else c = ")) +
                      "texture2D(u_tex" + std::to_string(i) + ", v_texCoord);";
    }
    std::string src = kFragmentShader;
    src.replace(src.find("SAMPLE_COLOR"), 12, sample);
    src.insert(src.find("uniform sampler2D u_texture;"), samplers);
    return defines + src;
}


// Returns the cached program or builds it; null means that this variant failed now or earlier.
// Only F_MULTI variants sample several textures, so batches with one texture avoid the comparison
// chain.
const Program* GetProgram(int features) {
    Program& g = g_programs[features];
    if (g.id) return &g;
    if (g_failed[features]) return nullptr;
    const int textures = (features & F_MULTI) ? ColorTextures() : 1;
    const std::string fragment = FragmentSource(features, textures);
    static const char* const kAttributes[] = {"a_position", "a_texCoord", "a_color", "a_unit"};
    GLuint p = LinkProgram(kVertexShader, fragment.c_str(), kAttributes, 4, "shader");
    if (!p) {
        g_failed[features] = true;
        return nullptr;
    }
    g.id = p;
    g.units = glGetUniformLocation(p, "u_units");
    g.viewport = glGetUniformLocation(p, "u_viewport");
    // Sampler units are stored in the program, so setting them once is enough, but the program
    // must be in use for glUniform1i. Uniforms a variant lacks have location -1, which GL ignores.
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
    glUniform1i(glGetUniformLocation(p, "u_alphaTexture"), 1);
    glUniform1i(glGetUniformLocation(p, "u_mask"), 2);
    for (int i = 1; i < textures; ++i)
        glUniform1i(glGetUniformLocation(p, ("u_tex" + std::to_string(i)).c_str()), kFirstExtraUnit + i - 1);
    return &g;
}

// Program, target and blending for one draw; false when nothing can be drawn.
bool Prepare(int features, const RenderTarget& t, const Rect& clip, GLenum blendSrc = GL_ONE,
             GLenum blendDst = GL_ONE_MINUS_SRC_ALPHA) {
    const Program* p = GetProgram(features);
    // Leaves before any GL state is changed.
    if (!p) return false;
    glUseProgram(p->id);
    glUniform2f(p->units, t.unitsW, t.unitsH);
    glUniform4f(p->viewport, float(t.viewportX), float(t.viewportY), float(t.viewportW), float(t.viewportH));
    glEnable(GL_BLEND);
    glBlendFunc(blendSrc, blendDst);
    // An empty clip means no clipping, not that nothing shows. The scissor test stays on for the
    // draw, and the callers turn it off afterwards.
    if (!clip.empty()) {
        int x, y, w, h;
        t.toPixels(clip, &x, &y, &w, &h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    return true;
}

// Indices for at least this many quads, in a list that grows and is then reused. Quad 1 adds 4, 5,
// 6, 6, 5, 7. The data pointer holds only until a later call makes the list grow.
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

// 16-bit indices reach 65536 vertices, four to a quad, so one call takes at most 16384 quads.
constexpr int kMaxQuadsPerCall = 65536 / 4;

// Consecutive quads of the same state (colour textures aside) wait here and go out in
// one draw; anything else that touches GL flushes them first.
struct Batch {
    // Copied by value when the batch starts, because the current target may have changed by the
    // time of the flush.
    RenderTarget target;
    bool textured = false, premultiply = false, useAlpha = false, useMask = false, gray = false;
    GLuint alphaName = 0, maskName = 0;
    Rect clip;
    GLenum blendSrc = GL_ONE, blendDst = GL_ONE_MINUS_SRC_ALPHA;
    // Only the first textureCount entries count. These are bare GL names, so the batch has to be
    // flushed before one of these textures is deleted or changed.
    GLuint names[kMostColorTextures] = {};
    int textureCount = 0;
    std::vector<Quad> quads;
    std::vector<float> units;  // per vertex: which colour texture

    bool SameTarget(const RenderTarget& t) const {
        return t.framebuffer == target.framebuffer && t.viewportX == target.viewportX &&
               t.viewportY == target.viewportY && t.viewportW == target.viewportW &&
               t.viewportH == target.viewportH && t.unitsW == target.unitsW && t.unitsH == target.unitsH;
    }
};

Batch g_batch;
bool g_flushing = false;
DrawCounts g_counts;

// Gives SetBeforeReadBack a plain function to call, so that waiting quads can reach the
// framebuffer before it is read.
void FlushHook() { FlushQuads(); }

}  // namespace

// Sends the waiting quads to the target they were queued for, then puts back the framebuffer and
// viewport that were bound. An empty batch costs no GL calls.
void FlushQuads() {
    Batch& b = g_batch;
    // A nested call during a flush returns here instead of drawing the same quads twice.
    if (b.quads.empty() || g_flushing) return;
    g_flushing = true;
    // The batch's target, also when something else is bound by now.
    GLint bound = 0, vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, vp);
    const RenderTarget& t = b.target;
    const bool rebind = GLuint(bound) != t.framebuffer || vp[0] != t.viewportX || vp[1] != t.viewportY ||
                        vp[2] != t.viewportW || vp[3] != t.viewportH;
    if (rebind) {
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glViewport(t.viewportX, t.viewportY, t.viewportW, t.viewportH);
    }
    // F_MULTI is set only from two textures up; an untextured batch has a textureCount of 0.
    const int features = (b.textured ? F_TEXTURED : 0) | (b.useAlpha ? F_USE_ALPHA : 0) |
                         (b.premultiply ? F_PREMULTIPLY : 0) | (b.gray ? F_GRAY : 0) |
                         (b.useMask ? F_USE_MASK : 0) | (b.textureCount > 1 ? F_MULTI : 0);
    if (Prepare(features, b.target, b.clip, b.blendSrc, b.blendDst)) {
        if (b.useMask) BindTexture2D(b.maskName, 2);
        if (b.useAlpha) BindTexture2D(b.alphaName, 1);
        for (int i = 1; i < b.textureCount; ++i) BindTexture2D(b.names[i], GLuint(kFirstExtraUnit + i - 1));
        BindTexture2D(b.textured ? b.names[0] : 0, 0);

        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(3);
        // With no buffers bound, GL takes the pointers below as addresses in client memory and
        // reads the vectors during the draw call.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const int count = int(b.quads.size());
        // The vertex pointers move on to the first quad of each part, so the indices start from 0
        // again. 20000 quads go out as 16384 and 3616.
        for (int first = 0; first < count; first += kMaxQuadsPerCall) {
            const int n = count - first < kMaxQuadsPerCall ? count - first : kMaxQuadsPerCall;
            const QuadVertex* v = &b.quads[size_t(first)].bl;
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), &v->x);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), &v->u);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), &v->r);
            // Texture numbers live in their own array, four floats per quad, hence the index first
            // * 4.
            glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float), &b.units[size_t(first) * 4]);
            glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, Indices(n).data());
            ++g_counts.drawCalls;
            g_counts.vertices += uint64_t(n) * 4;
            if (b.textured) g_counts.texturedVertices += uint64_t(n) * 4;
        }
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(2);
        glDisableVertexAttribArray(3);
        glDisable(GL_SCISSOR_TEST);
    }
    if (rebind) {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        glViewport(vp[0], vp[1], vp[2], vp[3]);
    }
    // Also done when no program could be built: those quads are dropped rather than kept for
    // another try.
    b.quads.clear();
    b.units.clear();
    b.textureCount = 0;
    g_flushing = false;
}

// Copies the quads into the batch, so the caller's array is free afterwards; drawing usually
// happens later. A null array or a count of 0 or less does nothing.
void DrawQuads(const QuadState& s, const Quad* quads, int count) {
    if (!quads || count <= 0) return;
    // The static initialiser registers the hook once, on the first real draw.
    static const bool hooked = (SetBeforeReadBack(&FlushHook), true);
    (void)hooked;
    Batch& b = g_batch;
    const RenderTarget& t = Director::getInstance()->currentTarget();
    // A texture object without a GL name counts as no texture, and an alpha texture matters only
    // beside a colour texture.
    const bool textured = s.texture && s.texture->name();
    const bool useAlpha = textured && s.alphaTexture && s.alphaTexture->name();
    const bool useMask = s.maskTexture && s.maskTexture->name();
    // With an alpha texture the shader multiplies by that alpha instead and skips this step.
    const bool premultiply = textured && !s.texture->hasPremultipliedAlpha();
    const GLuint alphaName = useAlpha ? s.alphaTexture->name() : 0;
    const GLuint maskName = useMask ? s.maskTexture->name() : 0;
    if (!b.quads.empty() &&
        (!b.SameTarget(t) || b.textured != textured || b.premultiply != premultiply || b.useAlpha != useAlpha ||
         b.alphaName != alphaName || b.useMask != useMask || b.maskName != maskName || b.gray != s.gray ||
         !(b.clip == s.clip) || b.blendSrc != s.blendSrc || b.blendDst != s.blendDst))
        FlushQuads();
    // The colour texture's place in the batch; an alpha texture pairs with one only.
    int unit = 0;
    if (textured) {
        const GLuint name = s.texture->name();
        unit = -1;
        for (int i = 0; i < b.textureCount; ++i)
            if (b.names[i] == name) unit = i;
        // A new texture joins the batch unless all places are taken or an alpha texture is in use.
        // The flush resets textureCount, so the name below then gets place 0.
        if (unit < 0 && !b.quads.empty() && (useAlpha || b.textureCount >= ColorTextures())) FlushQuads();
        if (unit < 0) {
            unit = b.textureCount;
            b.names[b.textureCount++] = name;
        }
    }
    // Only the first quads of a batch set its state; later ones have matched it above.
    if (b.quads.empty()) {
        b.target = t;
        b.textured = textured;
        b.premultiply = premultiply;
        b.useAlpha = useAlpha;
        b.alphaName = alphaName;
        b.useMask = useMask;
        b.maskName = maskName;
        b.gray = s.gray;
        b.clip = s.clip;
        b.blendSrc = s.blendSrc;
        b.blendDst = s.blendDst;
    }
    b.quads.insert(b.quads.end(), quads, quads + count);
    // One entry per vertex, keeping units four times as long as quads, as FlushQuads expects.
    b.units.insert(b.units.end(), size_t(count) * 4, float(unit));
}

// Flushes first so that quads queued earlier stay underneath. The target must already be bound:
// Prepare sets its units and clip, but not the framebuffer or viewport.
void DrawShape(GLenum mode, const Vec2* points, int count, const Color4F& c, const Rect& clip) {
    if (!points || count <= 0) return;
    FlushQuads();
    if (!Prepare(0, Director::getInstance()->currentTarget(), clip)) return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glDisableVertexAttribArray(3);
    // With array 2 disabled this constant colours all vertices. Blending expects premultiplied
    // colour, so (1, 0.5, 0, 0.5) is passed as (0.5, 0.25, 0, 0.5).
    glVertexAttrib4f(2, c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), &points->x);
    glDrawArrays(mode, 0, count);
    ++g_counts.drawCalls;
    g_counts.vertices += uint64_t(count);
    glDisable(GL_SCISSOR_TEST);
}

bool operator==(const DrawCounts& a, const DrawCounts& b) {
    return a.drawCalls == b.drawCalls && a.vertices == b.vertices && a.texturedVertices == b.texturedVertices;
}

// Gives the work done between two GetDrawCounts results, the newer one on the left.
DrawCounts operator-(const DrawCounts& later, const DrawCounts& earlier) {
    DrawCounts d;
    d.drawCalls = later.drawCalls - earlier.drawCalls;
    d.vertices = later.vertices - earlier.vertices;
    d.texturedVertices = later.texturedVertices - earlier.texturedVertices;
    return d;
}

// Quads still waiting in the batch are not counted until they are flushed.
DrawCounts GetDrawCounts() { return g_counts; }

// Needs the GL context current. The flush comes first, while its program still exists. Clearing
// the failures and the texture count lets everything be built and asked anew, for example in a new
// context.
void ReleaseQuadRenderer() {
    FlushQuads();
    for (int i = 0; i < kVariants; ++i) {
        if (g_programs[i].id) glDeleteProgram(g_programs[i].id);
        g_programs[i] = Program();
        g_failed[i] = false;
    }
    g_colorTextures = 0;
}

// Returns 0 on failure, after logging up to 511 characters of the compiler's message; the caller
// owns the shader otherwise.
GLuint CompileShader(GLenum type, const char* src, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError("%s compile failed: %s", what, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller must delete, or 0 when a step failed. Both shaders are compiled
// before the check, so errors in either are logged.
GLuint LinkProgram(const char* vertex, const char* fragment, const char* const* attributes, int count,
                   const char* what) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, what);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, what);
    GLuint p = 0;
    if (vs && fs) {
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        // Locations take effect only at linking, so they are bound before it. The place in the
        // list is the location, which the drawing code uses as the fixed numbers 0 to 3.
        for (int i = 0; i < count; ++i) glBindAttribLocation(p, static_cast<GLuint>(i), attributes[i]);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            LogError("%s link failed", what);
            glDeleteProgram(p);
            p = 0;
        }
    }
    // A linked program keeps its attached shaders alive; GL frees them when the program is
    // deleted.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return p;
}

}  // namespace engine
