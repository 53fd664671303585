#pragma once
// The engine's control button: a button node with a 9-slice background and a tint.
// Nothing here draws it; it keeps what it is told and records each call in order, so the
// host and tests can see how the library configured it.
#include <string>
#include <vector>

#include "Engine/Geometry.h"
#include "Engine/Ref.h"
#include "EngineObjectPtr.h"

namespace engine {

class ControlButton : public Ref {
public:
    static ControlButton* create();  // autoreleased

    void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    void setAdjustBackgroundImage(bool on);
    bool isAdjustBackgroundImage() const { return m_adjustBackground; }
    void setPosition(const Vec2& position);
    const Vec2& getPosition() const { return m_position; }
    // Holds the 9-slice background sprite; false for null.
    bool initWithBackgroundSprite(Ref* background);
    Ref* getBackgroundSprite() const { return m_background.Get(); }

    // One line per call, such as "setColor 251 245 211".
    const std::vector<std::string>& getCalls() const { return m_calls; }

private:
    ControlButton() = default;
    void record(std::string line) { m_calls.push_back(std::move(line)); }

    Color3B m_color;
    Size m_preferredSize;
    Size m_contentSize;
    bool m_adjustBackground = false;
    Vec2 m_position;
    EngineObjectPtr<Ref> m_background;
    std::vector<std::string> m_calls;
};

}  // namespace engine
