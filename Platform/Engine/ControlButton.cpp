#include "Engine/ControlButton.h"

#include <cstdio>

namespace engine {

namespace {

std::string Format(const char* name, float a, float b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %g %g", name, a, b);
    return buf;
}

}  // namespace

EngineObjectPtr<ControlButton> ControlButton::Create() {
    EngineObjectPtr<ControlButton> h(new ControlButton);
    h->release();  // the holder keeps the only reference
    return h;
}

void ControlButton::SetColor(const Color3B& color) {
    m_color = color;
    Record("SetColor " + std::to_string(color.r) + " " + std::to_string(color.g) + " " + std::to_string(color.b));
}

void ControlButton::SetPreferredSize(const Size& size) {
    m_preferredSize = size;
    Record(Format("SetPreferredSize", size.width, size.height));
}

void ControlButton::SetContentSize(const Size& size) {
    m_contentSize = size;
    Record(Format("SetContentSize", size.width, size.height));
}

void ControlButton::SetAdjustBackgroundImage(bool on) {
    m_adjustBackground = on;
    Record(std::string("SetAdjustBackgroundImage ") + (on ? "1" : "0"));
}

void ControlButton::SetPosition(const Vec2& position) {
    m_position = position;
    Record(Format("SetPosition", position.x, position.y));
}

bool ControlButton::InitWithBackgroundSprite(Ref* background) {
    if (!background) return false;
    m_background.Reset(background);
    Record("InitWithBackgroundSprite");
    return true;
}

}  // namespace engine
