#include <gtest/gtest.h>

#include "Engine/ControlButton.h"

namespace {

struct Background : engine::Ref {
    explicit Background(bool* gone) : m_gone(gone) {}
    ~Background() override { *m_gone = true; }
    bool* m_gone;
};

TEST(ControlButton, RecordsItsConfigurationAndHoldsItsBackground) {
    bool gone = false;
    Background* bg = new Background(&gone);
    {
        EngineObjectPtr<engine::ControlButton> button = engine::ControlButton::Create();
        ASSERT_FALSE(!button);
        EXPECT_EQ(button->retainCount(), 1u);
        button->SetColor(engine::Color3B(251, 245, 211));
        button->SetColor(engine::Color3B(60, 58, 49));
        button->SetPreferredSize(engine::Size(120, 48));
        button->SetContentSize(engine::Size(120, 48));
        button->SetAdjustBackgroundImage(true);
        button->SetPosition(engine::Vec2(60, 24));
        EXPECT_FALSE(button->InitWithBackgroundSprite(nullptr));
        EXPECT_TRUE(button->InitWithBackgroundSprite(bg));
        bg->release();  // the button holds the only reference now
        EXPECT_FALSE(gone);
        EXPECT_EQ(button->GetBackgroundSprite(), bg);
        EXPECT_EQ(button->GetColor(), engine::Color3B(60, 58, 49));
        EXPECT_EQ(button->GetCalls(),
                  (std::vector<std::string>{"SetColor 251 245 211", "SetColor 60 58 49", "SetPreferredSize 120 48",
                                            "SetContentSize 120 48", "SetAdjustBackgroundImage 1", "SetPosition 60 24",
                                            "InitWithBackgroundSprite"}));
    }
    EXPECT_TRUE(gone);
}

}  // namespace
