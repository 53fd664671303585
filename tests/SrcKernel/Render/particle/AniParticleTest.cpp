// Particle effects: loading from a property list, pacing on the test clock, the stop
// notification, the editing operations and saving read back by the loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "Engine/FileUtils.h"
#include "Gl/FrameCapture.h"
#include "FileSystem/IoServer.h"
#include "BasicService.h"
#include "IRenderSystem.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"
#include "particle/AniParticle.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

using namespace rendertest;

namespace {

// The tests write property lists and pictures into a temporary game directory, load them as
// effects and inspect the particle system that results. Loading is synchronous by default, so an
// effect's outcome is settled when Load returns; the test that uses the loader thread has to poll
// instead. Effects move only when drawn, by the time that has passed on the clock, which the
// pacing and stop tests replace with a fake one. Stop notifications are kept as a list of
// identities, so a repeated or misdirected one shows up.
class StopRecorder : public IAniParticleListener {
public:
    void OnParticleStop(int particle) override { stops.push_back(particle); }
    std::vector<int> stops;
};

typedef std::map<std::string, std::string> Entries;  // key -> "<real>1</real>" and the like

// Default stream formatting keeps six significant digits, enough for the values used here, such as
// 38.75. Whole numbers come out without a point, so 1 gives <real>1</real>.
std::string Real(double v) {
    std::ostringstream s;
    s << "<real>" << v << "</real>";
    return s.str();
}

// A quick effect: 2 particles at most, 0.2 s lives, one every 0.1 s, endless.
Entries QuickEntries() {
    // The rate is the maximum count divided by the lifespan: 2 / 0.2 = 10 per second. Green and
    // blue have no entry, and the list loads without them.
    return {{"maxParticles", "<integer>2</integer>"},
            {"particleLifespan", Real(0.2)},
            {"duration", Real(-1)},
            {"startParticleSize", Real(4)},
            {"finishParticleSize", Real(4)},
            {"startColorRed", Real(1)},
            {"startColorAlpha", Real(1)},
            {"finishColorRed", Real(1)},
            {"finishColorAlpha", Real(1)},
            {"textureFileName", "<string>spark.png</string>"}};
}

// Values go in as they are, so they must already carry their tag and be escaped for XML. The extra
// text lands inside the outer dict, after the entries, which makes it the place for nested dicts.
std::string PlistText(const Entries& entries, const std::string& extra = "") {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& e : entries) s += "<key>" + e.first + "</key>" + e.second + "\n";
    return s + extra + "</dict>\n</plist>\n";
}

// The render service pointer and the load mode are shared by the whole process, so both are saved
// in SetUp and put back in TearDown. Tests name files by game path, such as
// "Data/Effect/Particle/x.plist", and the helpers place them under the writable directory.
class AniParticleTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // A base set-up that skips leaves m_root empty, which tells TearDown that there is nothing
        // to undo.
        if (IsSkipped()) return;
        const char* tmp = std::getenv("BRISK_TEST_TMP");
        // Process id and test name keep runs side by side, and tests within a run, out of each
        // other's files.
        m_root = std::string(tmp ? tmp : "/tmp") + "/particle-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        // A directory left by an earlier process with the same id would otherwise supply files
        // that a test expects to be absent.
        boost::filesystem::remove_all(m_root);
        boost::filesystem::create_directories(m_root + "/write");
        boost::filesystem::create_directories(m_root + "/assets");
        // The closing slash matters: the helpers append game paths to this string directly.
        writable = m_root + "/write/";
        engine::FileUtils::getInstance()->setWritablePath(writable);
        engine::FileUtils::getInstance()->setAssetsRoot(m_root + "/assets/");
        g_useSimulateDirectory = true;
        m_hub = static_cast<BasicService*>(CreateBasicService(10, false, false));
        ASSERT_NE(m_hub, nullptr);
        ASSERT_NE(m_hub->CreateIOServer(), nullptr);
        // Loading reaches its services through this global, so it has to point at the test's hub
        // before any effect is opened.
        m_savedHub = __g_pRenderBasicService;
        __g_pRenderBasicService = m_hub;
        // This is the picture QuickEntries names, in the directory where the tests put their
        // lists.
        WritePicture("Data/Effect/Particle/spark.png");
        m_savedMode = ResourceLoadThread::GetInstance()->GetLoadMode();
        // With this on, Open finishes the load before it returns, so tests can check the state
        // right after Load.
        ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
        // A fixed seed makes the random part of the emission the same in each run.
        engine::SeedParticleRandom(99);
        // Lines traced during set-up must not count in tests that expect silence or search for one
        // message.
        trace.Clear();
    }
    void TearDown() override {
        if (!m_root.empty()) {
            // The order matters: the loader is released while the services still exist, and the
            // global pointer is put back before the hub it pointed at is deleted.
            ResourceLoadThread::GetInstance()->Release();
            ResourceLoadThread::GetInstance()->SetSyncLoadMode(m_savedMode);
            __g_pRenderBasicService = m_savedHub;
            if (m_hub) {
                m_hub->Release();
                delete m_hub;
            }
            // With an error code, a directory that cannot be removed does not throw out of
            // TearDown.
            boost::system::error_code ec;
            boost::filesystem::remove_all(m_root, ec);
        }
        CanvasTest::TearDown();
    }

    void WriteGameFile(const std::string& path, const std::string& text) {
        const std::string full = writable + path;
        boost::filesystem::create_directories(boost::filesystem::path(full).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a test loads it.
        std::ofstream(full, std::ios::binary) << text;
    }

    // A 4 x 4 white PNG.
    void WritePicture(const std::string& path) {
        const std::string full = writable + path;
        boost::filesystem::create_directories(boost::filesystem::path(full).parent_path());
        // 16 pixels of 4 bytes, all 255: opaque white, 64 bytes in all.
        const std::vector<uint8_t> white(4 * 4 * 4, 255);
        ASSERT_TRUE(engine::SavePngRGBA(full, 4, 4, white.data()));
    }

    // The texture of the ready picture at a path, requested synchronously.
    EngineTexture* PictureTexture(const std::string& path) {
        // The holder goes when this returns, so the raw pointer is for comparing and not for
        // keeping. It is null when the picture or its bitmap is missing.
        PicResourceEx holder(path);
        holder.NeedRequest(true, true);
        return holder.pic && holder.pic->GetBitmap() ? holder.pic->GetBitmap()->GetTexture2D().Get() : nullptr;
    }

    // The effect is given its own shared pointer before Open starts the load. A failed load still
    // returns an effect, one without a system, so callers check GetSystem before using it.
    AniParticlePtr Load(const std::string& path) {
        AniParticlePtr p(new AniParticle("", path));
        p->SetSelf(p);
        p->Open(false);
        return p;
    }

    // The largest particle age: how far the system has been advanced since its first
    // particle was born.
    static float MaxAge(const AniParticle& p) {
        // An effect without particles also gives 0. The value follows elapsed time only while the
        // oldest particle lives, and the effect must already have a system.
        float m = 0;
        for (const auto& q : p.GetSystem()->particles()) m = std::max(m, q.age);
        return m;
    }

    std::string writable;
    RecordingTrace trace;

private:
    // Empty until SetUp has got past the base class.
    std::string m_root;
    bool m_savedMode = false;
    // Owned by the fixture: released and then deleted in TearDown.
    BasicService* m_hub = nullptr;
    // The service that was installed before the test; only put back, never deleted here.
    IBasicService* m_savedHub = nullptr;
};

TEST_F(AniParticleTest, LoadsTheListAndThePictureItNamesBesideIt) {
    WriteGameFile("Data/Effect/Particle/fire.plist",
                  PlistText(QuickEntries(), "<key>metadata</key><dict><key>textureFileName</key>"
                                            "<string>spark.png</string></dict>\n"));
    AniParticlePtr p = Load("Data/Effect/Particle/fire.plist");
    EXPECT_EQ(p->GetResourceType(), RT_PARTICLE);
    EXPECT_EQ(p->GetResourceState(), RS_READY);
    EXPECT_EQ(p->GetFileName(), "Data/Effect/Particle/fire.plist");
    // The list gives just a file name; the picture's path is that name in the list's own
    // directory.
    const std::string picture = XGetFullPath("Data/Effect/Particle/spark.png", false);
    EXPECT_EQ(p->GetPicturePath(), picture);
    ASSERT_NE(p->GetSystem(), nullptr);
    EXPECT_NE(p->GetSystem()->getTexture(), nullptr);
    // The very same texture object, so the system shares the picture's texture and makes no copy.
    EXPECT_EQ(p->GetSystem()->getTexture(), PictureTexture(picture));
    EXPECT_EQ(p->GetSystem()->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(p->GetSystem()->getListener(), static_cast<IParticleSystemListener*>(p.get()));
}

TEST_F(AniParticleTest, ListsThatDoNotLoadLeaveTheEffectQueuedSilently) {
    Entries noName = QuickEntries();
    noName.erase("textureFileName");
    // The name also serves as the file name, so no case can see another's list. The text member
    // only decides whether a file is written; the body is its content. In the last case the top
    // level does name a texture, yet a metadata dict without the name makes the load fail, so
    // metadata takes precedence when present.
    struct Case {
        const char* name;
        const char* text;  // null: no file
        std::string body;
    } cases[] = {
        {"no file", nullptr, ""},
        {"not a property list", "x", "just text"},
        {"no texture name", "x", PlistText(noName)},
        {"metadata without a name", "x", PlistText(QuickEntries(), "<key>metadata</key><dict></dict>\n")},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("Data/Effect/Particle/") + c.name + ".plist";
        if (c.text) WriteGameFile(path, c.body);
        AniParticlePtr p = Load(path);
        EXPECT_EQ(p->GetResourceState(), RS_QUEUED) << c.name;
        EXPECT_EQ(p->GetSystem(), nullptr) << c.name;
    }
    // Failed lists are not reported at all; the state is the only sign of them.
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(AniParticleTest, SystemIsMadeByTheFirstDrawThatFindsThePicture) {
    // Loads on the loader thread: the picture is only queued when the effect is ready.
    WriteGameFile("Data/Effect/Particle/late.plist", PlistText(QuickEntries()));
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    // TearDown releases the loader and restores the mode, so the thread does not outlast this
    // test.
    loader->SetSyncLoadMode(false);
    ASSERT_TRUE(loader->Create());
    AniParticlePtr p = Load("Data/Effect/Particle/late.plist");
    // CheckCreate is called from this thread to carry finished reads forward. The limit of 2000
    // rounds, each at least 1 ms, turns a load that never finishes into a failed assertion instead
    // of a hang.
    for (int i = 0; i < 2000 && p->GetResourceState() != RS_READY; ++i) {
        loader->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(p->GetResourceState(), RS_READY);
    // The effect is ready but its picture may not be, so this draw must cope with having no
    // system. Later draws look for the picture again, which is why the loop below draws in each
    // round.
    p->Draw(&m_screen, 10, 10);
    for (int i = 0; i < 2000 && !p->GetSystem(); ++i) {
        loader->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        p->Draw(&m_screen, 10, 10);
    }
    ASSERT_NE(p->GetSystem(), nullptr);
    EXPECT_NE(p->GetSystem()->getTexture(), nullptr);
    EXPECT_EQ(p->GetSystem()->getListener(), static_cast<IParticleSystemListener*>(p.get()));

    // A picture that never loads: no system, nothing drawn, no crash.
    Entries missing = QuickEntries();
    missing["textureFileName"] = "<string>missing.png</string>";
    WriteGameFile("Data/Effect/Particle/missing.plist", PlistText(missing));
    AniParticlePtr m = Load("Data/Effect/Particle/missing.plist");
    for (int i = 0; i < 200; ++i) {
        loader->CheckCreate();
        m->Draw(&m_screen, 10, 10);
    }
    EXPECT_EQ(m->GetSystem(), nullptr);
}

TEST_F(AniParticleTest, AdvancesAtMostEvery31MsAndByAtMostATenth) {
    // The clock has to exist before the effect is loaded, because pacing counts from the effect's
    // construction.
    FakeClock clock;
    Entries e = QuickEntries();
    e["maxParticles"] = "<integer>1000</integer>";
    e["particleLifespan"] = Real(100);  // 10 per second, none dies
    WriteGameFile("Data/Effect/Particle/pace.plist", PlistText(e));
    AniParticlePtr p = Load("Data/Effect/Particle/pace.plist");
    ASSERT_NE(p->GetSystem(), nullptr);
    // Canvas y runs down and the system's position runs up, so a draw at y 20 puts the system at H
    // - 20.
    const int H = m_screen.GetHeight();

    clock.Advance(16);
    p->Draw(&m_screen, 10, 20);
    // A draw that comes too soon does not set the position either; it stays at the origin.
    EXPECT_EQ(p->GetSystem()->getParticleCount(), 0) << "16 ms after construction: not advanced";
    EXPECT_EQ(p->GetSystem()->getPosition(), engine::Vec2(0, 0));

    // 16 + 15 = 31 ms, and the limit itself is enough. At ten particles per second, 0.031 s is too
    // short for the first one.
    clock.Advance(15);  // 31 ms after the last step
    p->Draw(&m_screen, 10, 20);
    EXPECT_EQ(p->GetSystem()->getPosition(), engine::Vec2(10, float(H - 20)));

    // Together with the earlier step this makes 0.031 + 0.1 = 0.131 s, past the 0.1 s at which the
    // first particle is due.
    clock.Advance(200);  // a long gap: advanced by 0.1 s only
    p->Draw(&m_screen, 10, 20);
    const float before = MaxAge(*p);
    EXPECT_GT(before, 0);

    clock.Advance(16);
    // Position and age move together: a skipped step leaves the effect where it was last drawn.
    p->Draw(&m_screen, 30, 40);  // moved, but too soon
    EXPECT_FLOAT_EQ(MaxAge(*p), before);
    EXPECT_EQ(p->GetSystem()->getPosition(), engine::Vec2(10, float(H - 20)));

    // The skipped draw did not restart the wait: 16 + 484 = 500 ms count from the last real step,
    // then the limit cuts them to 0.1 s.
    clock.Advance(484);  // 500 ms since the last step
    p->Draw(&m_screen, 30, 40);
    EXPECT_NEAR(MaxAge(*p) - before, 0.1f, 1e-5f);
    EXPECT_EQ(p->GetSystem()->getPosition(), engine::Vec2(30, float(H - 40)));

    // Between the two limits the real time is used: 0.1 + 0.04 = 0.14 s since the age was noted.
    clock.Advance(40);
    p->Draw(&m_screen, 30, 40);
    EXPECT_NEAR(MaxAge(*p) - before, 0.14f, 1e-5f);

    // The device clock set back an hour: pacing goes on from the new time.
    clock.Advance(-3600 * 1000);
    // This draw adds no age but takes the new time as its starting point. Otherwise the effect
    // would stand still until the clock had caught up the hour.
    p->Draw(&m_screen, 30, 40);
    EXPECT_NEAR(MaxAge(*p) - before, 0.14f, 1e-5f);
    // 31 ms from the new starting point make a normal step again: 0.14 + 0.031 = 0.171.
    clock.Advance(31);
    p->Draw(&m_screen, 30, 40);
    EXPECT_NEAR(MaxAge(*p) - before, 0.171f, 1e-5f);
}

TEST_F(AniParticleTest, FinishedEffectTellsItsListenerItsIdentityOnce) {
    FakeClock clock;
    Entries e = QuickEntries();
    e["duration"] = Real(0.15);
    WriteGameFile("Data/Effect/Particle/short.plist", PlistText(e));
    AniParticlePtr p = Load("Data/Effect/Particle/short.plist");
    // The same list opened twice gives two separate effects with different identities. This one
    // gets no listener.
    AniParticlePtr silent = Load("Data/Effect/Particle/short.plist");
    EXPECT_NE(p->GetParticleId(), 0);
    EXPECT_NE(p->GetParticleId(), silent->GetParticleId());
    StopRecorder owner;
    // The effect gets a plain pointer, so the recorder has to live as long as the effect is being
    // drawn.
    p->setMgr(&owner);
    for (int frame = 0; frame < 40; ++frame) {  // 2 s of frames every 50 ms
        clock.Advance(50);
        p->Draw(&m_screen, 20, 20);
        silent->Draw(&m_screen, 40, 20);
        // Frame 3 is at 200 ms, past the duration of 0.15 s. Particles born near the end still
        // have part of their 0.2 s to live, and the stop is reported only once they are gone.
        if (frame == 3) {
            EXPECT_TRUE(owner.stops.empty()) << "still running";
        }
    }
    // Comparing whole lists checks the count too: the many draws after the end must not report
    // again.
    EXPECT_EQ(owner.stops, std::vector<int>{p->GetParticleId()});
    EXPECT_FALSE(silent->GetSystem()->isActive());  // finished too, and told nobody

    // The identity is not shared with another live effect even after one goes.
    silent.reset();
    AniParticlePtr next = Load("Data/Effect/Particle/short.plist");
    // Only a clash with a living effect is ruled out here; the number that was just freed may come
    // back.
    EXPECT_NE(next->GetParticleId(), p->GetParticleId());
    EXPECT_NE(next->GetParticleId(), 0);
}

TEST_F(AniParticleTest, SaveWritesAListTheLoaderReadsBack) {
    Entries gravity = QuickEntries();
    const char* reals[] = {"angle", "angleVariance", "startParticleSizeVariance", "finishParticleSizeVariance",
                           "sourcePositionx", "sourcePositiony", "sourcePositionVariancex",
                           "sourcePositionVariancey", "rotationStart", "rotationStartVariance", "rotationEnd",
                           "rotationEndVariance", "gravityx", "gravityy", "speed", "speedVariance",
                           "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
                           "tangentialAccelVariance", "particleLifespanVariance", "startColorGreen",
                           "startColorVarianceBlue", "finishColorVarianceAlpha", "frameTime"};
    double v = 1.25;
    // Each key gets a value of its own, from 2.75 for the first up to 38.75 for the last, so two
    // fields swapped on the way out or in would show.
    for (const char* k : reals) gravity[k] = Real(v += 1.5);
    gravity["blendFuncSource"] = "<integer>770</integer>";
    gravity["blendFuncDestination"] = "<integer>1</integer>";
    gravity["frameNum"] = "<integer>4</integer>";
    gravity["frameWNum"] = "<integer>2</integer>";
    gravity["frameHNum"] = "<integer>2</integer>";
    // Escaped in the list but plain on disk. Save has to escape it again, or the saved list would
    // not parse.
    gravity["textureFileName"] = "<string>sparks &amp; smoke.png</string>";
    WritePicture("Data/Effect/Particle/sparks & smoke.png");
    // The copy keeps all the gravity keys, speed included, so the radius list also shows that the
    // loader passes over fields of the other mode.
    Entries radius = gravity;
    radius["emitterType"] = Real(1);
    radius["maxRadius"] = Real(40.5);
    radius["maxRadiusVariance"] = Real(3);
    radius["minRadius"] = Real(2.5);
    radius["rotatePerSecond"] = Real(-90);
    radius["rotatePerSecondVariance"] = Real(7);

    for (const Entries* entries : {&gravity, &radius}) {
        const bool isRadius = entries == &radius;
        SCOPED_TRACE(isRadius ? "radius mode" : "gravity mode");
        // Both passes use the same two paths. Load makes a new effect each time, so the second
        // pass reads the rewritten file.
        WriteGameFile("Data/Effect/Particle/orig.plist", PlistText(*entries));
        AniParticlePtr orig = Load("Data/Effect/Particle/orig.plist");
        ASSERT_NE(orig->GetSystem(), nullptr);
        ASSERT_TRUE(orig->Save("Data/Effect/Particle/saved.plist"));
        AniParticlePtr back = Load("Data/Effect/Particle/saved.plist");
        ASSERT_NE(back->GetSystem(), nullptr);

        SParticleParam a, b;
        orig->GetParticleInfo(a);
        back->GetParticleInfo(b);
        // The name comes back with a plain ampersand, having been escaped once and unescaped once.
        EXPECT_EQ(b.textureName, "sparks & smoke.png");
        EXPECT_EQ(b.totalParticles, a.totalParticles);
        EXPECT_EQ(b.emitterMode, isRadius ? 1 : 0);
        EXPECT_EQ(b.blendSrc, a.blendSrc);
        EXPECT_EQ(b.blendDst, a.blendDst);
        EXPECT_EQ(b.frameNum, 4);
        EXPECT_EQ(b.frameWNum, a.frameWNum);
        EXPECT_EQ(b.frameHNum, a.frameHNum);
        const float* fa = &a.angle;
        const float* fb = &b.angle;
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fb[i], fa[i]) << "angle, variance, duration " << i;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(b.startColor[i], a.startColor[i]);
            EXPECT_FLOAT_EQ(b.startColorVar[i], a.startColorVar[i]);
            EXPECT_FLOAT_EQ(b.endColor[i], a.endColor[i]);
            EXPECT_FLOAT_EQ(b.endColorVar[i], a.endColorVar[i]);
        }
        // Pairs of original and reloaded value. The number printed on a failure is the pair's
        // place in this list, counted from 0.
        const std::vector<std::pair<float, float>> fields = {
            {a.startSize, b.startSize}, {a.startSizeVar, b.startSizeVar}, {a.endSize, b.endSize},
            {a.endSizeVar, b.endSizeVar}, {a.sourcePosition[0], b.sourcePosition[0]},
            {a.sourcePosition[1], b.sourcePosition[1]}, {a.posVar[0], b.posVar[0]}, {a.posVar[1], b.posVar[1]},
            {a.startSpin, b.startSpin}, {a.startSpinVar, b.startSpinVar}, {a.endSpin, b.endSpin},
            {a.endSpinVar, b.endSpinVar}, {a.gravity[0], b.gravity[0]}, {a.gravity[1], b.gravity[1]},
            {a.speed, b.speed}, {a.speedVar, b.speedVar}, {a.radialAccel, b.radialAccel},
            {a.radialAccelVar, b.radialAccelVar}, {a.tangentialAccel, b.tangentialAccel},
            {a.tangentialAccelVar, b.tangentialAccelVar}, {a.startRadius, b.startRadius},
            {a.startRadiusVar, b.startRadiusVar}, {a.endRadius, b.endRadius},
            {a.rotatePerSecond, b.rotatePerSecond}, {a.rotatePerSecondVar, b.rotatePerSecondVar},
            {a.life, b.life}, {a.lifeVar, b.lifeVar}, {a.frameTime, b.frameTime}};
        for (size_t i = 0; i < fields.size(); ++i) EXPECT_FLOAT_EQ(fields[i].second, fields[i].first) << i;
        // The radius list still carries speed 23.75 from the copy, and it must read as 0. Without
        // this check, equal but wrongly filled fields would pass.
        EXPECT_EQ(isRadius ? a.speed : a.startRadius, 0) << "the other mode's fields read as 0";
    }

    // Nothing to save: no system, or a system without a texture name.
    AniParticlePtr empty(new AniParticle("", "none.plist"));
    EXPECT_FALSE(empty->Save("Data/Effect/Particle/empty.plist"));
    EXPECT_FALSE(boost::filesystem::exists(writable + "Data/Effect/Particle/empty.plist"));

    // A path that cannot be opened for writing.
    WriteGameFile("Data/Effect/Particle/orig.plist", PlistText(gravity));
    AniParticlePtr orig = Load("Data/Effect/Particle/orig.plist");
    // A directory already standing at the target path makes opening it as a file fail.
    boost::filesystem::create_directories(writable + "Data/Effect/Particle/adir");
    trace.Clear();
    EXPECT_FALSE(orig->Save("Data/Effect/Particle/adir"));
    bool traced = false;
    // Other lines may be traced as well; one normal-level line that names the path is enough.
    for (const auto& line : trace.Lines())
        if (line.first == TL_NORMAL && line.second.find("Data/Effect/Particle/adir") != std::string::npos)
            traced = true;
    EXPECT_TRUE(traced);
}

TEST_F(AniParticleTest, ChangeParticleRebuildsForANewCountAndRefusesAnUnknownMode) {
    WriteGameFile("Data/Effect/Particle/orig.plist", PlistText(QuickEntries()));
    AniParticlePtr none(new AniParticle("", "none.plist"));
    SParticleParam info;
    EXPECT_FALSE(none->ChangeParticle(info));

    AniParticlePtr p = Load("Data/Effect/Particle/orig.plist");
    // Starting from the current values means that just the fields set below differ.
    p->GetParticleInfo(info);
    // Kept for comparing addresses; the change may delete this system, so it is not used through
    // this pointer afterwards.
    engine::ParticleSystemQuad* first = p->GetSystem();
    info.totalParticles = 50;
    info.textureName = "other.png";
    // The picture has to be on disk before ChangeParticle, which loads it during the call.
    WritePicture("Data/Effect/Particle/other.png");
    ASSERT_TRUE(p->ChangeParticle(info));
    ASSERT_NE(p->GetSystem(), first);
    EXPECT_EQ(p->GetSystem()->getTotalParticles(), 50);
    // The new system must be connected to the effect again, or its end would go unnoticed.
    EXPECT_EQ(p->GetSystem()->getListener(), static_cast<IParticleSystemListener*>(p.get()));
    EXPECT_EQ(p->GetSystem()->getTextureName(), "other.png");
    EXPECT_EQ(p->GetPicturePath(), "Data/Effect/Particle/other.png");
    EXPECT_EQ(p->GetSystem()->getTexture(), PictureTexture("Data/Effect/Particle/other.png"));

    // A texture name whose picture does not load stops the system.
    info.textureName = "nowhere.png";
    // The call fails, yet the system is still there: stopped, with the picture path emptied.
    EXPECT_FALSE(p->ChangeParticle(info));
    EXPECT_FALSE(p->GetSystem()->isActive());
    EXPECT_EQ(p->GetPicturePath(), "");

    info.emitterMode = 2;
    EXPECT_FALSE(p->ChangeParticle(info));
    // A refused change is not without effect: the system already holds mode 2 when the call
    // answers false.
    EXPECT_EQ(p->GetSystem()->getEmitterMode(), 2);
}

}  // namespace
