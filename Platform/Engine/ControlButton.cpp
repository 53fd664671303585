/*
 * Stores each setting given to the button and appends a line of text for it to one log, in call
 * order. The setters do not compare with the old value, so repeating a call logs it again.
 */
#include "Engine/ControlButton.h"

#include <cstdio>

namespace engine {

namespace {

// %g prints up to six significant digits and drops trailing zeros, so 100.0f reads "100"; a line
// too long for the buffer is cut by snprintf.
std::string Format(const char* name, float a, float b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %g %g", name, a, b);
    return buf;
}

}  // namespace

ControlButton* ControlButton::create() {
    ControlButton* button = new ControlButton;
    button->autorelease();
    return button;
}

void ControlButton::setColor(const Color3B& color) {
    m_color = color;
    record("setColor " + std::to_string(color.r) + " " + std::to_string(color.g) + " " + std::to_string(color.b));
}

void ControlButton::setPreferredSize(const Size& size) {
    m_preferredSize = size;
    record(Format("setPreferredSize", size.width, size.height));
}

void ControlButton::setContentSize(const Size& size) {
    m_contentSize = size;
    record(Format("setContentSize", size.width, size.height));
}

void ControlButton::setAdjustBackgroundImage(bool on) {
    m_adjustBackground = on;
    record(std::string("setAdjustBackgroundImage ") + (on ? "1" : "0"));
}

void ControlButton::setPosition(const Vec2& position) {
    m_position = position;
    record(Format("setPosition", position.x, position.y));
}

bool ControlButton::initWithBackgroundSprite(Ref* background) {
    // A refused null leaves the earlier background in place and adds no line to the log.
    if (!background) return false;
    m_background.Reset(background);
    record("initWithBackgroundSprite");
    return true;
}

}  // namespace engine
