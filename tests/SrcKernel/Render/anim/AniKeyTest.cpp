// Filing of sheet keys into actions, directions and frames, and the frame queries over
// them. Sprite frames over an empty texture need no GL.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Ref.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "anim/AniGroup.h"

namespace {

typedef std::tuple<long, long, int> Filed;  // action, direction, frame

class AniKeyTest : public ::testing::Test {
protected:
    // w and h give the cut rectangle, sw and sh the untrimmed size that anchors are computed from.
    // The texture is made on first use and shared by later frames.
    EngineSpriteFrame* Frame(float w = 4, float h = 4, float sw = 4, float sh = 4) {
        if (!m_texture.Get()) m_texture.Reset(EngineTexture::create());
        return EngineSpriteFrame::create(m_texture.Get(), engine::Rect(0, 0, w, h), false, engine::Vec2(),
                                         engine::Size(sw, sh));
    }
    // Every (action, direction, frame) that holds a frame.
    static std::set<Filed> FiledOf(AniGroup& group) {
        std::set<Filed> out;
        for (int32_t key : group.GetAniList())
            for (int f = 0; f < group.GetTotalFrames(long(key)); ++f)
                if (group.GetAnimInfo(long(key), f)) out.insert(Filed(key >> 16, key & 0xFFFF, f));
        return out;
    }

    // Declared before m_texture, so it is destroyed after it.
    engine::AutoreleaseScope m_scope;
    EngineObjectPtr<EngineTexture> m_texture;
};

struct KeyCase {
    const char* key;
    std::vector<Filed> filed;
};

// Three-part keys read action, direction letters and frame. East-facing directions 1 to 3 are also
// filed at 8 - d, so e gives 2 and 6, while ws gives 5 alone. Two-part keys are copied to 31 - d,
// so 3 also fills 28. A key of one part, or of more than three, lands under action 0, direction 0.
TEST_F(AniKeyTest, SheetKeysFileUnderActionDirectionAndFrame) {
    const KeyCase cases[] = {
        {"attack/e/7", {Filed(6, 2, 7), Filed(6, 6, 7)}},
        {"attack/en/1", {Filed(6, 1, 1), Filed(6, 7, 1)}},
        {"attack/es/1", {Filed(6, 3, 1), Filed(6, 5, 1)}},
        {"attack/ws/3", {Filed(6, 5, 3)}},
        {"skill19/n/07.png", {Filed(32, 0, 7)}},
        {"happy//s//2", {Filed(12, 4, 2)}},  // runs of separators make no empty parts
        {"jump/s/2", {Filed(0, 4, 2)}},      // unknown action reads 0
        {"run_peace/0/1", {}},               // second part begins with a digit
        {"3/12.png", {Filed(0, 3, 12), Filed(0, 28, 12)}},
        {"0/1", {Filed(0, 0, 1), Filed(0, 31, 1)}},
        {"5.png", {Filed(0, 0, 5)}},
        {"a.png", {Filed(0, 0, 0)}},
        {"a/b/c/d.png", {Filed(0, 0, 0)}},
        {"", {Filed(0, 0, 0)}},
        // Frame numbers that would index out of range or grow without bound.
        {"-1.png", {Filed(0, 0, 0)}},  // does not begin with a digit: numbered in sheet order
        {"n/-2", {}},
        {"attack/e/-3", {}},
        {"attack/e/4096", {Filed(6, 2, 4096), Filed(6, 6, 4096)}},
        {"attack/e/4097", {}},
        {"2/99999999", {}},
    };
    for (const KeyCase& c : cases) {
        // A fresh group for each key, because keys without a frame number are numbered by what was
        // filed before them. The state is set after filing, since the queries answer nothing until
        // RS_READY.
        AniGroup group("", "t.plist");
        group.FileFrame(c.key, Frame());
        group.SetResourceState(RS_READY);
        EXPECT_EQ(FiledOf(group), std::set<Filed>(c.filed.begin(), c.filed.end())) << "key \"" << c.key << "\"";
    }
}

TEST_F(AniKeyTest, FrameNumberAboveTheLimitIsTraced) {
    RecordingTrace trace;
    AniGroup group("", "big.plist");
    EXPECT_FALSE(group.FileFrame("attack/e/100000", Frame()));
    EXPECT_FALSE(group.FileFrame("n/-4", Frame()));
    EXPECT_EQ(group.GetTotalFrames(), 0);
    // Two keys are refused but one line is traced: the negative frame number is turned down
    // silently.
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_NE(trace.Lines()[0].second.find("attack/e/100000"), std::string::npos);
}

TEST_F(AniKeyTest, MirroredDirections) {
    struct Case {
        long direction;
        bool twoPartKeys;
        bool mirrored;
    };
    // The key form decides how a direction is read: 17 is mirrored with two-part keys and not
    // otherwise, while 6 is the reverse. The ends 16 and 31 are not mirrored.
    const Case cases[] = {{2, false, false}, {4, false, false}, {5, false, true}, {6, false, true},
                          {7, false, true},  {8, false, false}, {17, false, false}, {3, true, false},
                          {16, true, false}, {17, true, true},  {28, true, true},  {30, true, true},
                          {31, true, false}, {6, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(AniGroup::IsMirroredDirection(c.direction, c.twoPartKeys), c.mirrored)
            << "direction " << c.direction << (c.twoPartKeys ? " (two-part keys)" : "");
}

TEST_F(AniKeyTest, OnePartKeysAreNumberedInSheetOrderLeavingHoles) {
    AniGroup group("", "t.plist");
    for (const char* key : {"a.png", "b.png", "5.png", "c.png"}) group.FileFrame(key, Frame());
    group.SetResourceState(RS_READY);
    // a.png and b.png take 0 and 1, 5.png takes its own number, and c.png continues after the
    // highest at 6. The total is therefore 7 although four frames exist; 2, 3 and 4 are holes that
    // answer null.
    EXPECT_EQ(group.GetTotalFrames(0L), 7);
    EXPECT_EQ(FiledOf(group), (std::set<Filed>{Filed(0, 0, 0), Filed(0, 0, 1), Filed(0, 0, 5), Filed(0, 0, 6)}));
    EXPECT_EQ(group.GetAnimInfo(0L, 3), nullptr);
    EXPECT_EQ(group.GetTotalFrames(), 7);
}

TEST_F(AniKeyTest, FramePastTheEndOrNegativeSelectsTheLast) {
    AniGroup group("", "t.plist");
    for (int f = 0; f < 8; ++f) group.FileFrame("die/s/" + std::to_string(f), Frame(float(10 + f), 4, 20, 20));
    group.SetResourceState(RS_READY);
    // Frame f is 10 + f wide, so the returned width tells which frame was picked: 17 is frame 7,
    // the last of eight.
    EXPECT_EQ(group.GetWidth(4L, 4L, 100), 17);
    EXPECT_EQ(group.GetWidth(4L, 4L, -1), 17);
    EXPECT_EQ(group.GetWidth(4L, 4L, 3), 13);
    EXPECT_EQ(group.GetTotalFrames(4L, 2L), 0);  // die is action 4, s direction 4
    EXPECT_EQ(group.GetTotalFrames(4L, 4L), 8);
    EXPECT_TRUE(group.HaveDirection(4, 4));
    EXPECT_FALSE(group.HaveAction(4));  // no east-facing frames
}

TEST_F(AniKeyTest, LaterEntryReplacesAnEarlierOneAndMirroredCopiesShareTheFrame) {
    AniGroup group("", "t.plist");
    EngineSpriteFrame* first = Frame();
    EngineSpriteFrame* second = Frame();
    group.FileFrame("attack/e/1", first);
    group.FileFrame("attack/e/1", second);
    group.SetResourceState(RS_READY);
    // Comparing pointers shows that direction 6 holds the very frame filed under 2, and that
    // replacing the entry replaced both places.
    EXPECT_EQ(group.GetAnimInfo(6, 2, 1), second);
    EXPECT_EQ(group.GetAnimInfo(6, 6, 1), second);
    EXPECT_EQ(group.GetAnimInfo(6, 2, 0), nullptr);  // a hole
}

TEST_F(AniKeyTest, NothingAnswersUntilReady) {
    AniGroup group("", "t.plist");
    group.FileFrame("attack/e/0", Frame());
    // The frame is already filed, so the zeros and nulls below come from the state and not from an
    // empty group.
    for (enResourceState state : {RS_NEW, RS_QUEUED, RS_IN_MEMORY}) {
        group.SetResourceState(state);
        EXPECT_EQ(group.GetAniCount(), 0);
        EXPECT_EQ(group.GetTotalFrames(MakeAniKey(6, 2)), 0);
        EXPECT_FALSE(group.IsAnimationLoaded(0, 0));
        EXPECT_EQ(group.GetAnimInfo(6, 2, 0), nullptr);
        EXPECT_EQ(group.GetDefaultAnchor(MakeAniKey(6, 2)).x, 0);
        EXPECT_FALSE(group.GetBitmap(6, 2, 0));
    }
    group.SetResourceState(RS_READY);
    EXPECT_EQ(group.GetAniCount(), 2);
    // Nothing is filed under action 0, direction 0, so this answer follows the state of the group
    // rather than the pair asked for.
    EXPECT_TRUE(group.IsAnimationLoaded(0, 0));
}

TEST_F(AniKeyTest, DefaultAnchorIsHalfTheUntrimmedWidthAndTheWidthAgain) {
    AniGroup group("", "t.plist");
    // Just the fifth frame, index 4, has the odd size 121 x 160, which shows which frame the
    // anchor is taken from.
    for (int f = 0; f < 6; ++f)
        group.FileFrame("stand_peace/s/" + std::to_string(f), Frame(4, 4, f == 4 ? 121 : 10, f == 4 ? 160 : 10));
    for (int f = 0; f < 3; ++f)
        group.FileFrame("die/n/" + std::to_string(f), Frame(4, 4, f == 2 ? 30 : 10, f == 2 ? 50 : 10));
    group.SetResourceState(RS_READY);
    const XPoint five = group.GetDefaultAnchor(MakeAniKey(0, 4));
    // 121 / 2 is cut to 60. The y value repeats the width 121; the height 160 plays no part in it.
    EXPECT_EQ(five.x, 60);
    EXPECT_EQ(five.y, 121);
    const XPoint three = group.GetDefaultAnchor(MakeAniKey(4, 0));  // fewer than five: the last
    EXPECT_EQ(three.x, 15);
    EXPECT_EQ(three.y, 30);
    EXPECT_EQ(group.GetDefaultAnchor(MakeAniKey(9, 9)).x, 0);
    // Not a mean over the actions: 121 x 160 is the untrimmed size of the fifth stand_peace frame,
    // and the 30 x 50 die frame does not pull it down.
    EXPECT_EQ(group.GetAverageWidth(), 121);
    EXPECT_EQ(group.GetAverageHeight(), 160);
}

TEST_F(AniKeyTest, AttachingAnEmptyEffectIsRefused) {
    AniGroup group("", "t.plist");
    EXPECT_FALSE(group.AddAttachParticle(boost::shared_ptr<AniParticle>(), XPoint(1, 2)));
    EXPECT_TRUE(group.GetAttachedParticle().empty());
}

}  // namespace
