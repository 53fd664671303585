/*
 * Draws a particle system and two lines of text into one engine frame and saves it. UseHostView
 * makes sure a view exists, DrawEffectFrame reads the particle list and its texture from the
 * samples folder, runs the particles ahead without waiting, and draws them before the text. Engine
 * objects made on the way are created inside one AutoreleaseScope.
 */
#include "EffectFrame.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Engine/Director.h"
#include "Engine/Image.h"
#include "Engine/ParticleSystem.h"
#include "Engine/PlistReader.h"
#include "Engine/Sprite.h"
#include "Engine/Texture.h"
#include "Engine/TtfText.h"

const char kHostSampleFont[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

namespace {

// A file that is missing or empty gives no bytes and so a null texture, the same answer as a
// failed decode.
engine::Texture* LoadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Image* image = engine::Image::create();
    if (bytes.empty() || !image->initWithData(bytes.data(), bytes.size(), engine::Image::PNG)) return nullptr;
    engine::Texture* texture = engine::Texture::create();
    return texture->initWithImage(*image) ? texture : nullptr;
}

}  // namespace

// An existing view is left alone, and the size returned is then that view's, not necessarily 320 x
// 240.
engine::Size UseHostView() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) {
        engine::GLView* view = engine::GLView::create("Brisk");
        view->setFrameSize(320, 240);
        view->setDesignResolutionSize(320, 240, engine::ResolutionPolicy::NoBorder);
        director->setOpenGLView(view);
    }
    return director->getWinSize();
}

bool DrawEffectFrame(const std::string& samples, const std::string& png) {
    engine::AutoreleaseScope scope;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = UseHostView();

    const std::string folder = samples + "/Data/Effect/Particle/";
    std::string error;
    EngineObjectPtr<engine::Dictionary> dict = engine::ReadPlistFromFile(folder + "host_sparks.plist", &error);
    if (!dict) {
        std::fprintf(stderr, "brisk_host: sample particle list not read: %s\n", error.c_str());
        return false;
    }
    engine::Texture* spark = LoadPng(folder + dict->getString("textureFileName"));
    // The fixed seed and the fixed step length below make the particles come out alike on each
    // run.
    engine::SeedParticleRandom(2024);
    engine::ParticleSystemQuad* sparks = engine::ParticleSystemQuad::createWithDictionary(dict.Get(), spark);
    if (!sparks) {
        std::fprintf(stderr, "brisk_host: sample particle system not made from %shost_sparks.plist\n", folder.c_str());
        return false;
    }
    sparks->setPosition(win.width / 2, win.height / 4);
    // Sixty steps of 0.031 s put the effect 1.86 s into its life.
    for (int step = 0; step < 60; ++step) sparks->update(0.031f);  // the effects' own pacing

    glClearColor(0.05f, 0.05f, 0.1f, 1);
    director->beginFrame();
    sparks->visit();
    // The second line is spelled as UTF-8 bytes, so it does not depend on the source file's
    // encoding.
    const char* lines[] = {"Brisk: particles and text", "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c"};
    // In a view 240 high the lines sit at 210 and 180. A line that fails does not move y, so the
    // next one takes its place.
    float y = win.height - 30;
    bool allText = true;
    for (const char* line : lines) {
        engine::Texture* text = engine::CreateTextTexture(line, engine::GetStartupFontFile(), 20);
        if (!text) {
            std::fprintf(stderr, "brisk_host: text not drawn (font %s)\n", engine::GetStartupFontFile().c_str());
            allText = false;
            continue;
        }
        engine::Sprite* sprite = engine::Sprite::createWithTexture(text);
        sprite->setPosition(win.width / 2, y);
        sprite->setColor(engine::Color3B(255, 230, 120));
        sprite->visit();
        y -= 30;
    }
    director->endFrame();
    // The PNG is written even if a line of text is missing; the result is then still false.
    return director->getOpenGLView()->saveFrameToPng(png) && allText;
}
