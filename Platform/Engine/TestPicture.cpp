/*
 * Draws plain shapes, a turned checker sprite and a gray render texture in one director frame,
 * then saves the view as PNG. The view is set on the director first, because the window size read
 * from it places and scales the shapes.
 */
#include "Engine/TestPicture.h"

#include <vector>

#include "Engine/Director.h"
#include "Engine/Primitives.h"
#include "Engine/RenderTexture.h"
#include "Engine/Sprite.h"
#include "Engine/Texture.h"

namespace engine {

bool DrawTestPicture(const std::string& path) {
    AutoreleaseScope scope;
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        GLView* view = GLView::create("Brisk");
        view->setFrameSize(320, 240);
        view->setDesignResolutionSize(320, 240, ResolutionPolicy::NoBorder);
        director->setOpenGLView(view);
    }
    GLView* view = director->getOpenGLView();
    const Size win = director->getWinSize();

    // A 4x4 checker of red, green, blue and white.
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> pixels(4 * 4 * 4);
    // Picks one colour for each 2x2 block: pixel (3, 0) gives index 1, green, and pixel (0, 2)
    // gives index 2, blue.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) pixels[size_t((y * 4 + x) * 4 + c)] = colors[(x / 2) + 2 * (y / 2)][c];
    Texture* texture = Texture::create();
    // Leaves before beginFrame, so a failed upload never leaves a frame open.
    if (!texture->initWithData(pixels.data(), PF_RGBA8888, 4, 4, Size(4, 4))) return false;

    glClearColor(0.1f, 0.1f, 0.15f, 1);
    director->beginFrame();
    SetDrawColor(Color4F(1, 0.8f, 0, 1));
    DrawSolidRect(Vec2(10, 10), Vec2(win.width / 2 - 10, win.height / 2 - 10));
    SetDrawColor(Color4F(1, 1, 1, 1));
    DrawLine(Vec2(0, 0), Vec2(win.width, win.height));

    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(win.width * 3 / 4, win.height * 3 / 4);
    // At a window height of 240 the scale is 30, which makes the 4-pixel checker 120 units wide.
    sprite->setScale(win.height / 8);
    sprite->setRotation(15);
    sprite->visit();

    // A render texture, drawn into and shown gray at the lower right.
    RenderTexture* rt = RenderTexture::create(64, 64);
    if (rt) {
        rt->beginWithClear(0, 0.5f, 1, 1);
        Sprite* inner = Sprite::createWithTexture(texture);
        inner->setPosition(32, 32);
        // The checker becomes 32 wide and is centred at 32, so a 16-pixel border of the clear
        // colour stays around it.
        inner->setScale(8);
        inner->visit();
        rt->end();
        rt->getSprite()->setPosition(win.width * 3 / 4, win.height / 4);
        rt->getSprite()->setGrayMode(true);
        rt->getSprite()->visit();
    }
    director->endFrame();
    return view->saveFrameToPng(path);
}

}  // namespace engine
