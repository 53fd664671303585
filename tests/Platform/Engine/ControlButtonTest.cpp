/*
 * Configures a button through its setters and checks that the calls are recorded in order as text
 * while the latest colour and the background can be read back. A flag set by the background's
 * destructor shows the ownership: the test gives up its own reference, so the background must live
 * as long as the button and go with it.
 */
#include <gtest/gtest.h>

#include "Engine/ControlButton.h"

namespace {

// Reports its own destruction through the caller's flag, which therefore has to outlive it.
struct Background : engine::Ref {
    explicit Background(bool* gone) : m_gone(gone) {}
    ~Background() override { *m_gone = true; }
    bool* m_gone;
};

TEST(ControlButton, RecordsItsConfigurationAndHoldsItsBackground) {
    bool gone = false;
    Background* bg = new Background(&gone);
    {
        engine::AutoreleaseScope scope;
        EngineObjectPtr<engine::ControlButton> button(engine::ControlButton::create());
        ASSERT_FALSE(!button);
        EXPECT_EQ(button->retainCount(), 2u);  // the holder's and the scope's
        button->setColor(engine::Color3B(251, 245, 211));
        button->setColor(engine::Color3B(60, 58, 49));
        button->setPreferredSize(engine::Size(120, 48));
        button->setContentSize(engine::Size(120, 48));
        button->setAdjustBackgroundImage(true);
        button->setPosition(engine::Vec2(60, 24));
        // A null background is refused and leaves no entry, so the list below holds
        // initWithBackgroundSprite just once.
        EXPECT_FALSE(button->initWithBackgroundSprite(nullptr));
        EXPECT_TRUE(button->initWithBackgroundSprite(bg));
        bg->release();  // the button holds the only reference now
        EXPECT_FALSE(gone);
        EXPECT_EQ(button->getBackgroundSprite(), bg);
        EXPECT_EQ(button->getColor(), engine::Color3B(60, 58, 49));
        EXPECT_EQ(button->getCalls(),
                  (std::vector<std::string>{"setColor 251 245 211", "setColor 60 58 49", "setPreferredSize 120 48",
                                            "setContentSize 120 48", "setAdjustBackgroundImage 1", "setPosition 60 24",
                                            "initWithBackgroundSprite"}));
    }  // the holder, then the scope, release the button, and it its background
    EXPECT_TRUE(gone);
}

}  // namespace
