#pragma once
// Shared by the GL tests: one headless context per test program, skipping every GL
// test with the reason when no EGL display can be had; a frame to draw into and
// pixel checks with a small tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Director.h"
#include "Engine/Ref.h"
#include "Engine/Texture.h"
#include "Gl/GlContext.h"

namespace gltest {

struct Rgba {
    int r, g, b, a;
};

inline Rgba ToRgba(Rgba c) { return c; }

inline engine::GlContext* SharedContext(std::string* reason) {
    static engine::GlContext context;
    static std::string why;
    static bool tried = false;
    if (!tried) {
        tried = true;
        context.Create(&why);
    }
    *reason = why;
    return context.IsValid() ? &context : nullptr;
}

inline std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("BRISK_TEST_TMP");
    std::string d = dir ? dir : "/tmp";
    std::string cmd = "mkdir -p '" + d + "'";
    if (std::system(cmd.c_str()) != 0) return "/tmp/" + name;
    return d + "/" + name;
}

// A texture of one colour, or of pixels given top row first.
inline engine::Texture* MakeTexture(int w, int h, const std::vector<Rgba>& pixels, bool premultiplied = true) {
    std::vector<uint8_t> bytes;
    for (const Rgba& p : pixels) {
        bytes.push_back(uint8_t(p.r));
        bytes.push_back(uint8_t(p.g));
        bytes.push_back(uint8_t(p.b));
        bytes.push_back(uint8_t(p.a));
    }
    engine::Texture* t = engine::Texture::create();
    if (!t->initWithData(bytes.data(), engine::PF_RGBA8888, w, h, engine::Size(float(w), float(h)))) return nullptr;
    t->setPremultipliedAlpha(premultiplied);
    return t;
}

inline engine::Texture* SolidTexture(int w, int h, Rgba c) {
    return MakeTexture(w, h, std::vector<Rgba>(size_t(w) * size_t(h), c));
}

class GlTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 64;

    void SetUp() override {
        std::string reason;
        if (!SharedContext(&reason)) GTEST_SKIP() << "no EGL display: " << reason;
        SharedContext(&reason)->MakeCurrent();
        m_scope = new engine::AutoreleaseScope();
        UseFrame(kW, kH, kW, kH);
    }

    void TearDown() override {
        if (!m_scope) return;
        delete m_scope;
        m_scope = nullptr;
        engine::Director::getInstance()->purge();
        engine::AutoreleaseScope::DrainDefault();
    }

    // A frame of fw x fh pixels with a design size of dw x dh; begins it cleared black.
    void UseFrame(int fw, int fh, int dw, int dh) {
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(float(fw), float(fh));
        view->setDesignResolutionSize(float(dw), float(dh), engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
        glClearColor(0, 0, 0, 1);
        engine::Director::getInstance()->beginFrame();
        m_pixels.clear();
    }

    // The frame's pixel at (x, y) counted from the bottom-left, read once per frame.
    Rgba At(int x, int y) {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        const int w = int(view->getFrameSize().width), h = int(view->getFrameSize().height);
        if (m_pixels.empty()) m_pixels = view->readFramePixels();
        if (x < 0 || y < 0 || x >= w || y >= h || m_pixels.empty()) return {-1, -1, -1, -1};
        const uint8_t* p = &m_pixels[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Call after drawing more into the frame.
    void Reread() { m_pixels.clear(); }

    static ::testing::AssertionResult Near(const char* where, Rgba got, Rgba want, int tolerance = 3) {
        auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
        if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
            return ::testing::AssertionFailure()
                   << where << ": got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want ("
                   << want.r << "," << want.g << "," << want.b << "," << want.a << ")";
        return ::testing::AssertionSuccess();
    }

private:
    engine::AutoreleaseScope* m_scope = nullptr;
    std::vector<uint8_t> m_pixels;
};

// Expects the colour at a named point of the frame (x, y from the bottom-left).
#define EXPECT_PIXEL(name, x, y, ...) EXPECT_TRUE(Near(name, At(x, y), gltest::ToRgba(__VA_ARGS__)))

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

}  // namespace gltest
