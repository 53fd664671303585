// Screen shake on the stepped clock: amplitudes by tick, one shake at a time, and a
// viewport that comes back to where it was even when a jump is clamped at a map edge.
#include "MagicTestSupport.h"

#include "Effect/ShakeController.h"

using namespace magictest;

namespace {

// A viewport on a 1000 x 1000 map, 200 x 200 big, clamped at the edges.
class ClampedView : public FakeMapView {
public:
    long GetViewTopLeftX() override { return x; }
    long GetViewTopLeftY() override { return y; }
    bool ScrollViewport(long dx, long dy) override {
        x = std::max(0L, std::min(800L, x + dx));
        y = std::max(0L, std::min(800L, y + dy));
        return true;
    }
    long x = 0, y = 0;
};

ScreenShakeConfig Record() {
    ScreenShakeConfig c;
    c.id = 1;
    c.holdTicks = 3;
    c.interval = 30;
    c.amplitude = XPoint(10, 6);
    c.decayX = 2.5f;
    c.decayY = 1.5f;
    return c;
}

class ShakeTest : public MagicTest {};

TEST_F(ShakeTest, AmplitudesHoldThenDecayUntilTheShakeEnds) {
    ShakeController shake;
    ASSERT_TRUE(shake.Start(Record()));
    ScreenShakeConfig other = Record();
    other.amplitude = XPoint(50, 50);
    EXPECT_TRUE(shake.Start(other));  // a running shake is kept
    std::vector<XPoint> seen;
    for (int tick = 0; tick < 7; ++tick) {
        shake.OnTimer(ShakeController::kTimer);
        seen.push_back(shake.GetConfig().amplitude);
    }
    EXPECT_EQ(seen, (std::vector<XPoint>{{10, 6}, {10, 6}, {10, 6}, {7, 4}, {4, 2}, {1, 0}, {0, 0}}));
    EXPECT_FALSE(shake.IsRunning());

    ScreenShakeConfig still = Record();
    still.amplitude = XPoint(0, 0);
    ShakeController quiet;
    quiet.Start(still);
    quiet.OnTimer(ShakeController::kTimer);
    EXPECT_FALSE(quiet.IsRunning());

    // On the clock: 30 ms ticks, over after seven.
    ShakeController timed;
    timed.Start(Record());
    Run(150);
    EXPECT_TRUE(timed.IsRunning());
    Run(150);
    EXPECT_FALSE(timed.IsRunning());
}

TEST_F(ShakeTest, ViewportJumpsOutAndBackAndNeverDriftsAtAnEdge) {
    ShakeController::Toggle() = true;
    const struct {
        long x, y;
    } starts[] = {{400, 400}, {0, 0}, {795, 798}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.x);
        ClampedView view;
        view.x = s.x;
        view.y = s.y;
        ShakeController shake;
        shake.Start(Record());
        std::vector<long> xs;
        for (int frame = 0; frame < 40; ++frame) {
            shake.Shake(&view);
            xs.push_back(view.x);
            if (frame % 4 == 3) shake.OnTimer(ShakeController::kTimer);
        }
        shake.Shake(&view);
        EXPECT_EQ(view.x, s.x);
        EXPECT_EQ(view.y, s.y);
        EXPECT_EQ(shake.GetApplied(), XPoint(0, 0));
        if (s.x == 400) {
            EXPECT_EQ(xs[0], 410);  // out by the amplitude
            EXPECT_EQ(xs[1], 400);  // and back
        }
    }
}

}  // namespace
