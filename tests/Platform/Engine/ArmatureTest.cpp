// The armature stand-in: data registered by skeleton name with the sheet's size, the
// node's scale, mirror and position drawn as a placeholder quad, movements passed
// through and the movement signal, disconnected with its receiver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Engine/Armature.h"
#include "Engine/Director.h"
#include "Engine/FileUtils.h"
#include "Platform/GlTestSupport.h"

namespace {

// Gives each test a scratch folder holding one sheet, hero.png, on top of the GL frame of the base
// fixture.
class ArmatureTest : public gltest::GlTest {
protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before going on.
        if (IsSkipped()) return;
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = gltest::TempPath("armature-" + std::to_string(::getpid()) + "/");
        ASSERT_EQ(0, std::system(("mkdir -p '" + dir + "'").c_str()));
        // A 20 x 10 PNG header is all the store reads.
        const unsigned char png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                       0,    0,   0,   20,  0,    0,    0,    10};
        // The temporary stream closes at the end of this statement, so the whole header is on disk
        // before a test reads it.
        std::ofstream(dir + "hero.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    }
    void TearDown() override {
        // The store is a singleton and would carry "hero" into the next test, where creating it
        // before registration must still give null.
        engine::ArmatureDataManager::getInstance()->purge();
        EXPECT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
        gltest::GlTest::TearDown();
    }
    std::string dir;
};

TEST_F(ArmatureTest, RegisteredByNameAndDrawnAtItsScaledSize) {
    engine::ArmatureDataManager* store = engine::ArmatureDataManager::getInstance();
    EXPECT_EQ(nullptr, engine::Armature::create("hero"));
    store->addArmatureFileInfo(dir + "hero.png", dir + "hero.plist", dir + "hero.json");
    ASSERT_TRUE(store->getArmatureData("hero"));
    EXPECT_EQ(20, store->getArmatureData("hero")->size.width);
    engine::Armature* a = engine::Armature::create("hero");
    ASSERT_TRUE(a);
    a->setScale(2.0f);
    // Overwrites only the horizontal factor that setScale set; the vertical one stays 2, so the 20
    // x 10 sheet covers 40 x 20.
    a->setScaleX(-2.0f);  // mirrored: same footprint
    a->setPosition(engine::Vec2(32, 20));
    EXPECT_FALSE(a->isRunning());
    a->onEnter();
    a->onEnterTransitionDidFinish();
    EXPECT_TRUE(a->isRunning());
    a->visit();
    Reread();
    // 40 x 20 quad centred on (32, 20), y up: x 12..52, y 10..30.
    EXPECT_PIXEL("inside", 32, 20, gltest::Rgba{128, 128, 128, 255});
    EXPECT_PIXEL("left edge inside", 13, 20, gltest::Rgba{128, 128, 128, 255});
    // Both outside samples lie two pixels beyond an edge: x 10 against the left edge at 12, y 32
    // against the top at 30.
    EXPECT_PIXEL("left of it", 10, 20, gltest::kBlack);
    EXPECT_PIXEL("above it", 32, 32, gltest::kBlack);
}

TEST_F(ArmatureTest, RelativeSheetsAreFoundInTheAssetsFolder) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The root belongs to a singleton, so the old value is kept to be put back.
    const std::string assets = files->getAssetsRoot();
    files->setAssetsRoot(dir);
    engine::ArmatureDataManager* store = engine::ArmatureDataManager::getInstance();
    store->addArmatureFileInfo("hero.png", "hero.plist", "hero.json");
    store->addArmatureFileInfo("missing.png", "missing.plist", "missing.json");
    // Restored before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the scratch folder as root for later tests. It also means the sheet must have been
    // located while it was being registered.
    files->setAssetsRoot(assets);
    ASSERT_TRUE(store->getArmatureData("hero"));
    EXPECT_EQ(20, store->getArmatureData("hero")->size.width);
    EXPECT_EQ(10, store->getArmatureData("hero")->size.height);
    // A sheet that cannot be found still leaves an entry under its name, with a size of zero, so
    // callers have to expect an empty size.
    ASSERT_TRUE(store->getArmatureData("missing"));
    EXPECT_EQ(0, store->getArmatureData("missing")->size.width);
}

TEST_F(ArmatureTest, MovementsAndTheMovementSignal) {
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(dir + "hero.png", "", dir + "hero.json");
    engine::Armature* a = engine::Armature::create("hero");
    ASSERT_TRUE(a);
    a->getAnimation()->play("walk", 3, 7, 1, 10000);
    ASSERT_EQ(1u, a->getAnimation()->plays().size());
    EXPECT_EQ("walk", a->getAnimation()->plays()[0].movement);
    EXPECT_EQ(7, a->getAnimation()->plays()[0].durationTween);
    std::vector<std::string> seen;
    {
        // Lives only in this inner block. Its destructor has to drop the connection, so the second
        // event, fired after the block, reaches nobody.
        engine::SignalReceiver receiver;
        a->getAnimation()->connectMovementEvent(
            &receiver, [&](engine::Armature* who, engine::MovementEventType kind, const char* id) {
                EXPECT_EQ(a, who);
                seen.push_back(std::to_string(int(kind)) + " " + id);
            });
        a->getAnimation()->fireMovementEvent(engine::LOOP_COMPLETE, "walk");
    }
    a->getAnimation()->fireMovementEvent(engine::LOOP_COMPLETE, "walk");
    // The 2 is the numeric value of LOOP_COMPLETE. A single element proves that the second event
    // was not delivered.
    EXPECT_EQ(std::vector<std::string>{"2 walk"}, seen) << "the receiver's end disconnects it";
    EXPECT_EQ(0u, a->getAnimation()->connections());
}

}  // namespace
