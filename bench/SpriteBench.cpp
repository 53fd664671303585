// Sprites drawn per second on a 960x640 frame: 10,000 small sprites drawn one by one
// from one texture and from ten, the same quads through a sprite batch, and the same
// quads with raw GL in one draw call. The gap is the engine layer's overhead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchPair.h"
#include "FrameCompare.h"
#include "Engine/Director.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteBatch.h"
#include "Engine/Texture.h"
#include "Gl/GlContext.h"

using namespace engine;

namespace {

constexpr int kSprites = 10000;

struct Scene {
    GlContext context;
    bool ok = false;
    std::string reason;
    std::vector<Texture*> textures;
    std::vector<Sprite*> sprites;

    Scene() {
        ok = context.Create(&reason);
        if (!ok) return;
        GLView* view = GLView::create("bench");
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::NoBorder);
        Director::getInstance()->setOpenGLView(view);
        std::vector<uint8_t> px(16 * 16 * 4);
        for (int t = 0; t < 10; ++t) {
            for (size_t i = 0; i < px.size(); i += 4) {
                px[i] = uint8_t(25 * t);
                px[i + 1] = uint8_t(i);
                px[i + 2] = 128;
                px[i + 3] = 255;
            }
            Texture* tex = Texture::create();
            tex->initWithData(px.data(), PF_RGBA8888, 16, 16, Size(16, 16));
            tex->retain();
            textures.push_back(tex);
        }
        AutoreleaseScope::DrainDefault();
    }

    // Sprites spread over the frame, taking textures in turn from the first `count`.
    void MakeSprites(int textureCount) {
        for (Sprite* s : sprites) s->release();
        sprites.clear();
        for (int i = 0; i < kSprites; ++i) {
            Sprite* s = Sprite::createWithTexture(textures[size_t(i % textureCount)]);
            s->setPosition(float((i * 37) % 960), float((i * 53) % 640));
            s->setRotation(float(i % 360));
            s->retain();
            sprites.push_back(s);
        }
        AutoreleaseScope::DrainDefault();
    }
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

// The scene, or null with the benchmark skipped when no EGL display can be had.
Scene* ReadyScene(benchmark::State& state) {
    Scene& scene = GetScene();
    if (!scene.ok) {
        state.SkipWithError(("no EGL display: " + scene.reason).c_str());
        return nullptr;
    }
    return &scene;
}

void DrawSprites(benchmark::State& state, int textureCount) {
    Scene* ready = ReadyScene(state);
    if (!ready) return;
    Scene& scene = *ready;
    scene.MakeSprites(textureCount);
    for (auto _ : state) {
        Director::getInstance()->beginFrame();
        for (Sprite* s : scene.sprites) s->visit();
        Director::getInstance()->endFrame();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_SpritesOneTexture(benchmark::State& state) { DrawSprites(state, 1); }
void BM_SpritesTenTextures(benchmark::State& state) { DrawSprites(state, 10); }

void BM_SpriteBatchOneDraw(benchmark::State& state) {
    Scene* ready = ReadyScene(state);
    if (!ready) return;
    Scene& scene = *ready;
    scene.MakeSprites(1);
    SpriteBatch* batch = SpriteBatch::create(scene.textures[0], kSprites);
    batch->retain();
    for (auto _ : state) {
        Director::getInstance()->beginFrame();
        batch->removeAllQuads();
        for (Sprite* s : scene.sprites) batch->addQuad(s->quad());
        batch->draw();
        Director::getInstance()->endFrame();
        glFinish();
    }
    batch->release();
    state.SetItemsProcessed(state.iterations() * kSprites);
}

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// The floor: the scene's quads drawn with raw GL in one draw call from one texture.
struct RawGl {
    std::vector<Quad> quads;
    std::vector<GLushort> indices;
    GLuint vs = 0, fs = 0, prog = 0;
    GLuint texture = 0;

    explicit RawGl(Scene& scene) : texture(scene.textures[0]->name()) {
        for (Sprite* s : scene.sprites) quads.push_back(s->quad());
        for (int q = 0; q < kSprites; ++q) {
            const GLushort b = GLushort(q * 4);
            for (int i : {0, 1, 2, 2, 1, 3}) indices.push_back(GLushort(b + i));
        }
        vs = Compile(GL_VERTEX_SHADER,
                     "attribute vec2 p; attribute vec2 t; varying vec2 v;"
                     "void main(){ gl_Position = vec4(p / vec2(960.0, 640.0) * 2.0 - 1.0, 0.0, 1.0); v = t; }");
        fs = Compile(GL_FRAGMENT_SHADER,
                     "precision mediump float; uniform sampler2D s; varying vec2 v;"
                     "void main(){ gl_FragColor = texture2D(s, v); }");
        prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        glBindAttribLocation(prog, 0, "p");
        glBindAttribLocation(prog, 1, "t");
        glLinkProgram(prog);
    }
    ~RawGl() {
        glDisableVertexAttribArray(1);
        glDeleteProgram(prog);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }
    // Answers the vertices it handed to GL.
    benchframe::Drawn Draw() {
        const GLuint fbo = Director::getInstance()->getOpenGLView()->framebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, 960, 640);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(prog);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), &quads[0].bl.x);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), &quads[0].bl.u);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        glFinish();
        const uint64_t vertices = uint64_t(quads.size()) * 4;
        return benchframe::Drawn{vertices, vertices};
    }
};

void BM_RawGlOneDraw(benchmark::State& state) {
    Scene* ready = ReadyScene(state);
    if (!ready) return;
    Scene& scene = *ready;
    scene.MakeSprites(1);
    {
        RawGl raw(scene);
        for (auto _ : state) raw.Draw();
    }
    AutoreleaseScope::DrainDefault();
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// Sprites drawn one by one from 1 or 10 textures, paired with the raw GL floor. Each side
// answers the vertices it handed to GL (the engine's frame statistics for the sprites);
// before timing, the two frames are compared: equal, except that with ten textures the
// floor samples the first one only, so the red channel (which tells the textures apart)
// is left out.
void BM_SpritesVsRawGl(benchmark::State& state) {
    Scene* ready = ReadyScene(state);
    if (!ready) return;
    Scene& scene = *ready;
    const int textures = int(state.range(0));
    scene.MakeSprites(textures);
    {
        RawGl raw(scene);
        auto sprites = [&] {
            Director::getInstance()->beginFrame();
            for (Sprite* s : scene.sprites) s->visit();
            Director::getInstance()->endFrame();
            glFinish();
            return benchframe::DrawnOf(Director::getInstance()->getFrameStats());
        };
        raw.Draw();
        const std::vector<uint8_t> floor = benchframe::ReadFrame();
        sprites();
        benchframe::Channels channels;
        channels.red = textures == 1;
        const std::string wrong = benchframe::Compare(floor, benchframe::ReadFrame(), 960, 640, channels);
        if (wrong.empty())
            RunPair(state, [&] { return raw.Draw(); }, sprites);
        else
            state.SkipWithError(("the frames differ: " + wrong).c_str());
    }
    AutoreleaseScope::DrainDefault();
    state.SetItemsProcessed(state.iterations() * kSprites);
}

BENCHMARK(BM_SpritesOneTexture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpritesTenTextures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpriteBatchOneDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawGlOneDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpritesVsRawGl)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Apply(PairSetup);

}  // namespace
