#pragma once
// For the render fuzz targets: one EGL context made current for the process, a 64 x 64
// frame the engine draws into, and small textures made once. Without an EGL display a
// target stops at once with a message, so a run never passes without having fuzzed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Director.h"
#include "Engine/Ref.h"
#include "Engine/Texture.h"
#include "Gl/GlContext.h"
#include "Gl/GlHeaders.h"

struct GlFuzzSetup {
    GlFuzzSetup() {
        std::string why;
        if (!context.Create(&why)) {
            std::fprintf(stderr, "no EGL display: %s\n", why.c_str());
            std::exit(1);
        }
        engine::GLView* view = engine::GLView::create("fuzz");
        view->setFrameSize(64, 64);
        view->setDesignResolutionSize(64, 64, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
        texture = Solid(16, 16);
        texture->retain();
    }
    // A texture of w x h white pixels (autoreleased).
    static engine::Texture* Solid(int w, int h) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
        engine::Texture* t = engine::Texture::create();
        if (!t->initWithData(px.data(), engine::PF_RGBA8888, w, h, engine::Size(float(w), float(h)))) std::abort();
        return t;
    }
    // Begins a frame cleared black; what the engine draws until the next one goes there.
    void BeginFrame() {
        glClearColor(0, 0, 0, 1);
        engine::Director::getInstance()->beginFrame();
    }

    engine::GlContext context;
    engine::Texture* texture = nullptr;  // 16 x 16, kept for the process
};
