#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/resource/QueueLoad.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

// A picture stand-in: a path with "missing" fails its first step, "refused" fails Open.
class FakePic : public ResourceObject<IResource> {
public:
    FakePic(const std::string& id, const std::string& path) : ResourceObject<IResource>(id, path) {}
    using ResourceObject<IResource>::Open;
    // Fails before anything is queued, so the manager sees a refused Open rather than a failed
    // load; the two cases are cached differently.
    bool Open(bool packaged) override {
        if (GetName().find("refused") != std::string::npos) return false;
        return QueueLoad(this, packaged);
    }
    // On failure the state is left as it was, so the resource never becomes ready. The search is
    // case-sensitive and looks at the request's path, while Open looks at the resource's name.
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> c) override {
        if (c->path.find("missing") != std::string::npos) return false;
        SetResourceState(RS_IN_MEMORY);
        return true;
    }
    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext>) override {
        SetResourceState(RS_READY);
        return true;
    }
    enResourceType GetResourceType() override { return RT_PICTURE; }
};

// A picture whose first step waits on the loader thread until the test lets it go;
// it records the thread that destroys it.
struct Gate {
    // Guards entered and open, which the loader thread and the test threads share.
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;
    // Starts as the id of no thread, so a picture that is never destroyed also fails the
    // comparison with the main thread.
    std::thread::id destroyedOn;
};

class GatedPic : public FakePic {
public:
    GatedPic(const std::string& id, const std::string& path, Gate* gate) : FakePic(id, path), m_gate(gate) {}
    // Writes through the raw gate pointer, so the gate must outlive the picture.
    ~GatedPic() override { m_gate->destroyedOn = std::this_thread::get_id(); }
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> c) override {
        std::unique_lock<std::mutex> lock(m_gate->mutex);
        m_gate->entered = true;
        m_gate->cv.notify_all();
        // The predicate covers spurious wake-ups and a gate that was opened before the wait began.
        m_gate->cv.wait(lock, [this] { return m_gate->open; });
        lock.unlock();
        return FakePic::__AsyncLoadIntoMemory(c);
    }

private:
    Gate* m_gate;
};

class TestResourceMgr : public ResourceMgr {
public:
    std::atomic<int> created{0};
    // Appended to under pathsMutex, but compared without it, in a test that creates pictures from
    // one thread only.
    std::vector<std::string> createdPaths;
    std::mutex pathsMutex;

    // Puts the texture straight into the protected map, since no request path here would load one
    // without a real image.
    void AddTexture(const std::string& path, EngineTexture* tex) {
        TextureUsage u;
        u.texture.Reset(tex);
        u.name = path;
        m_textures[path] = u;
    }
    size_t TextureCount() { return m_textures.size(); }
    size_t ResourceCount() {
        // Takes the cache mutex because one test polls this from a second thread while the main
        // thread is inside Release.
        std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
        return m_resources.size();
    }
    Gate* gate = nullptr;  // pictures with "gated" in their path wait on it

protected:
    // Counts pictures only; other types go to the base class, which is how the test of types
    // without a class reaches the real answer.
    boost::shared_ptr<IResource> __CreateResource(enResourceType type, const std::string& path,
                                                  const std::string& resId, const std::vector<SParticleFile>* p,
                                                  bool a, bool b) override {
        if (type != RT_PICTURE) return ResourceMgr::__CreateResource(type, path, resId, p, a, b);
        ++created;
        {
            std::lock_guard<std::mutex> lock(pathsMutex);  // two threads create in one test
            createdPaths.push_back(path);
        }
        if (gate && path.find("gated") != std::string::npos)
            return boost::shared_ptr<IResource>(new GatedPic(resId, path, gate));
        return boost::shared_ptr<IResource>(new FakePic(resId, path));
    }
};

class ResourceMgrTest : public ::testing::Test {
protected:
    // Stops the loader while the manager still exists, since the fixture's members are destroyed
    // only after TearDown.
    void TearDown() override { ResourceLoadThread::GetInstance()->Release(); }

    boost::shared_ptr<IResource> Pic(const std::string& path, const std::string& id = "") {
        return mgr.RequestResource(RT_PICTURE, path, false, id, false, nullptr, false, false, false);
    }
    // In sync mode both load steps finish inside the request, so an empty answer means failure,
    // not "still loading". The earlier mode is put back for the caller.
    boost::shared_ptr<IResource> PicSync(const std::string& path) {
        ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
        bool saved = loader->GetLoadMode();
        loader->SetSyncLoadMode(true);
        auto r = Pic(path);
        loader->SetSyncLoadMode(saved);
        return r;
    }
    // Frames until the loader has finished a request, bounded.
    boost::shared_ptr<IResource> PicWhenReady(const std::string& path) {
        // Each turn pumps the loader once and asks again. With at least 1 ms of sleep per turn,
        // the loader gets at least two seconds before the empty answer fails the caller's check.
        for (int i = 0; i < 2000; ++i) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            if (auto r = Pic(path)) return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return boost::shared_ptr<IResource>();
    }

    // Declared before the manager so that the clock and trace are destroyed after it.
    FakeClock clock;
    RecordingTrace trace;
    TestResourceMgr mgr;
};

TEST_F(ResourceMgrTest, PathsDifferingInCaseAndSlashShareOneEntryThatIsAnsweredOnceReady) {
    // The tests that wait on the loader thread call Create first; those that load synchronously do
    // without it.
    ASSERT_TRUE(mgr.Create());
    EXPECT_FALSE(Pic("Data\\UI\\a.png"));  // queued
    EXPECT_FALSE(Pic("data/ui/A.PNG"));    // still loading: no second resource
    auto ready = PicWhenReady("data/ui/A.PNG");
    ASSERT_TRUE(ready);
    // The name keeps the letter case of the first request, with its backslashes turned into
    // slashes.
    EXPECT_EQ(ready->GetName(), "Data/UI/a.png");
    EXPECT_EQ(ready, Pic("Data\\UI\\a.png"));
    EXPECT_EQ(mgr.created, 1);
    EXPECT_EQ(mgr.ResourceCount(), 1u);
}

TEST_F(ResourceMgrTest, FailedLoadsStayCachedAndUnansweredWhileRefusedOpensAreNotCached) {
    // The first request fails in the loading step and leaves an entry that is never ready. The
    // next two find that entry, the last one in other letter case, so the count stays at 1.
    EXPECT_FALSE(PicSync("ui/missing.png"));
    EXPECT_FALSE(PicSync("ui/missing.png"));
    EXPECT_FALSE(Pic("UI/MISSING.PNG"));
    EXPECT_EQ(mgr.created, 1) << "a failed load is never retried";
    mgr.CollectGarbage(true);
    EXPECT_EQ(mgr.ResourceCount(), 1u) << "nor collected";

    // A refused resource leaves no entry, so both requests build one: 1 + 2 = 3 created. Each also
    // traces a line showing the id and the path as passed, backslash included.
    EXPECT_FALSE(Pic("ui\\refused.png", "7"));
    EXPECT_FALSE(Pic("ui\\refused.png", "7"));
    EXPECT_EQ(mgr.created, 3);
    int notExist = 0;
    for (auto& t : trace.Texts()) notExist += t == "resource (id: 7, path: ui\\refused.png) not exist!";
    EXPECT_EQ(notExist, 2);

    // Types without a class answer empty.
    for (int type : {6, 7, 8})
        EXPECT_FALSE(mgr.RequestResource(static_cast<enResourceType>(type), "x", false, "", false, nullptr, false,
                                         false, false));

    // forceNew makes a new resource and replaces the entry.
    auto first = PicSync("ui/b.png");
    ASSERT_TRUE(first);
    // The loader is asynchronous again here, so the replacement is pending and the request answers
    // empty although an older, ready picture exists.
    auto second = mgr.RequestResource(RT_PICTURE, "UI/B.png", true, "", false, nullptr, false, false, false);
    ASSERT_FALSE(second);  // async: not ready yet
    // The mode is switched by hand because PicSync cannot ask for a forced new resource.
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    auto third = mgr.RequestResource(RT_PICTURE, "UI/B.png", true, "", false, nullptr, false, false, false);
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
    ASSERT_TRUE(third);
    // The test still holds the first picture, so its address cannot have been reused and the
    // inequality is meaningful.
    EXPECT_NE(first, third);
    EXPECT_EQ(third, Pic("ui/b.png"));
}

TEST_F(ResourceMgrTest, CollectionByAgeOnTheTestClock) {
    // The age limit is strict: 20000 ms keeps the entry and 20001 drops it. Force skips the age
    // test, but a reference held outside the cache protects the entry even then.
    struct Case {
        int64_t ageMs;
        bool held;
        bool force;
        bool collected;
    } cases[] = {
        {20000, false, false, false}, {20001, false, false, true}, {999999, true, false, false},
        {0, false, true, true},       {999999, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageMs);
        auto holder = PicSync("ui/c.png");
        ASSERT_TRUE(holder);
        if (!c.held) holder.reset();
        clock.Advance(c.ageMs);
        mgr.CollectGarbage(c.force);
        EXPECT_EQ(mgr.ResourceCount(), c.collected ? 0u : 1u);
        // Empties the cache so that the next case loads a new entry instead of touching this one.
        holder.reset();
        mgr.CollectGarbage(true);
        ASSERT_EQ(mgr.ResourceCount(), 0u);
    }

    // A cache hit touches the entry.
    ASSERT_TRUE(PicSync("ui/d.png"));
    // The total of 30000 ms is past the limit, but the hit halfway restarts the age, leaving 15000
    // at collection.
    clock.Advance(15000);
    ASSERT_TRUE(Pic("ui/d.png"));
    clock.Advance(15000);
    mgr.CollectGarbage(false);
    EXPECT_EQ(mgr.ResourceCount(), 1u);
}

TEST_F(ResourceMgrTest, AutomaticFlagBlocksEveryCollectionAndSwitchingItOnCollectsAtOnce) {
    ASSERT_TRUE(PicSync("ui/e.png"));
    // Old enough to be collected, so only the switched-off flag can keep the entry through the
    // forced call and the timer.
    clock.Advance(30000);
    mgr.SetAutoGarbageCollect(false);
    mgr.CollectGarbage(true);
    mgr.OnTimer(1);
    EXPECT_EQ(mgr.ResourceCount(), 1u);
    mgr.SetAutoGarbageCollect(true);
    EXPECT_EQ(mgr.ResourceCount(), 0u);
}

TEST_F(ResourceMgrTest, TexturesGoWhenOnlyTheCacheRetainsThemAndAreOldForcedOrNot) {
    EngineTexture* held;  // the test keeps one reference of its own
    EngineTexture* lone;
    {
        // Leaving the scope drops the creation references, so only the test's own retains keep the
        // two textures alive.
        engine::AutoreleaseScope scope;  // empty textures: no GL needed
        held = EngineTexture::create();
        lone = EngineTexture::create();
        held->retain();
        lone->retain();
    }
    mgr.AddTexture("t/held.png", held);
    mgr.AddTexture("t/lone.png", lone);
    // From here the cache is the last owner of this texture, while the test still owns a share of
    // the other.
    lone->release();
    mgr.CollectGarbage(true);  // force does not apply to textures
    EXPECT_EQ(mgr.TextureCount(), 2u);
    // Just past the 20000 ms limit: the lone texture goes, and the held one stays because of the
    // test's reference.
    clock.Advance(20001);
    mgr.CollectGarbage(false);
    EXPECT_EQ(mgr.TextureCount(), 1u);
    mgr.Release();  // the texture cache outlives Release
    EXPECT_EQ(mgr.TextureCount(), 1u);
    held->release();
}

// A resource still in its first step when the manager is released is destroyed on the
// main thread, not by the loader thread dropping the last reference (its engine
// objects are freed where they were made).
TEST_F(ResourceMgrTest, ReleaseDuringAFirstStepDestroysTheResourceOnTheMainThread) {
    Gate gate;
    mgr.gate = &gate;
    ASSERT_TRUE(mgr.Create());
    EXPECT_FALSE(Pic("ui/gated.png"));
    {
        // Release must not start until the loader is inside the first step, or the test would miss
        // the case it is about.
        std::unique_lock<std::mutex> lock(gate.mutex);
        ASSERT_TRUE(gate.cv.wait_for(lock, std::chrono::seconds(10), [&] { return gate.entered; }));
    }
    // Lets the step go once the cache is emptied, or after a while when Release waits
    // for the step first.
    std::thread opener([&] {
        for (int i = 0; i < 200 && mgr.ResourceCount() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Gives Release a little time after the map is empty, while the step still holds the
        // resource.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
        gate.cv.notify_all();
    });
    mgr.Release();
    // Joined before the gate leaves scope, since the thread uses it by reference.
    opener.join();
    EXPECT_EQ(mgr.ResourceCount(), 0u);
    EXPECT_EQ(gate.destroyedOn, std::this_thread::get_id());
}

// The start-up thread loads synchronously while the main thread asks and collects: the
// one cache mutex keeps the map whole (ASan reports any overlap that corrupts it).
TEST_F(ResourceMgrTest, StartupThreadAndMainThreadShareTheCaches) {
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    std::atomic<bool> done{false};
    std::thread startup([&] {
        // Uses 40 paths that the main thread asks for with a capital S, so both threads hit the
        // same entries. Every seventh request, 43 of the 300, replaces its entry.
        for (int i = 0; i < 300; ++i)
            mgr.RequestResource(RT_PICTURE, "s/" + std::to_string(i % 40), i % 7 == 0, "", false, nullptr, false,
                                false, false);
        done = true;
    });
    while (!done) {
        for (int i = 0; i < 40; ++i) Pic("S/" + std::to_string(i));
        mgr.CollectGarbage(true);
    }
    startup.join();
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
    // No thread holds a picture any more, so a forced collection must empty the map whatever the
    // interleaving was.
    mgr.CollectGarbage(true);
    EXPECT_EQ(mgr.ResourceCount(), 0u);
}

}  // namespace

class ParticlePicTest : public FileTest {
protected:
    // The loader stops before the base fixture tears down.
    void TearDown() override {
        ResourceLoadThread::GetInstance()->Release();
        FileTest::TearDown();
    }
    static std::string Plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
               "</dict></plist>\n";
    }
    TestResourceMgr mgr;
};

TEST_F(ParticlePicTest, PreloadsThePictureNamedByTheListBesideIt) {
    // Both keys are present and the expected path ends in meta.png, so the name inside metadata
    // wins over the top-level one.
    WriteFile(writable + "Data/Effect/Particle/sparks.plist",
              Plist("<key>metadata</key><dict><key>textureFileName</key><string>meta.png</string></dict>"
                    "<key>textureFileName</key><string>top.png</string>"));
    WriteFile(writable + "fx/top.plist", Plist("<key>textureFileName</key><string>glow.png</string>"));
    WriteFile(writable + "fx/none.plist", Plist("<key>duration</key><real>1</real>"));
    WriteFile(writable + "fx/broken.plist", "not a list");

    // A bare name is looked up in Data/Effect/Particle, while a name with a folder is used as
    // given. The pictures need not exist, because FakePic reads no file.
    EXPECT_TRUE(mgr.RequestParticlePicWitnPlist("sparks.plist"));
    EXPECT_TRUE(mgr.RequestParticlePicWitnPlist("fx/top.plist"));
    const std::vector<std::string> expected = {XGetFullPath("Data/Effect/Particle/meta.png", false),
                                               XGetFullPath("fx/glow.png", false)};
    EXPECT_EQ(mgr.createdPaths, expected);

    // A list without the key, one that cannot be parsed and two absent ones all answer false
    // before any picture is made, so the count stays at 2.
    for (const char* name : {"fx/none.plist", "fx/broken.plist", "fx/absent.plist", "absent.plist"})
        EXPECT_FALSE(mgr.RequestParticlePicWitnPlist(name)) << name;
    EXPECT_EQ(mgr.created, 2);
}
