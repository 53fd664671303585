#pragma once
// The render layer's entry for resources: creates a resource of the requested type,
// opens it, caches it by path (letter case ignored) and answers only ready resources.
// A collection every 5 s drops ready resources and textures that only the caches hold
// and that were not asked for in the last 20 s. One mutex guards every cache access:
// the start-up thread loads tables and object scripts while the main thread asks for
// pictures.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "Engine/Ref.h"
#include "EngineTypes.h"
#include "IResource.h"
#include "ITimeAxis.h"
#include "TTick.h"


struct StringLessIC {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct ResourceUsage {
    ResourceUsage() { Touch(); }
    void Touch() { lastTouch = XGetTickCount(); }

    boost::shared_ptr<IResource> resource;
    TTick lastTouch;
    std::string name;
};

struct TextureUsage {
    TextureUsage() { Touch(); }
    void Touch() { lastTouch = XGetTickCount(); }

    EngineObjectPtr<EngineTexture> texture;
    std::string name;
    TTick lastTouch;
};

class ResourceMgr : public ITimerSink, public IResourceRequester {
public:
    static ResourceMgr* GetInstance();

    // Publishes itself as the resource requester of the lower layers.
    ResourceMgr();
    ~ResourceMgr() override;

    void OnTimer(unsigned long timerId) override;

    // Starts the background loader and the collection timer.
    bool Create();
    // Kills the timer, empties the resource cache and releases the loader.
    void Release();

    boost::shared_ptr<IResource> RequestResource(enResourceType type, const std::string& path, bool forceNew,
                                                 const std::string& resId, bool unused,
                                                 const std::vector<SParticleFile>* particles, bool scriptFlagA,
                                                 bool scriptFlagB, bool packaged) override;

    void SetAutoGarbageCollect(bool on);
    void CollectGarbage(bool force);

    // Age after which an entry nobody asked for may be collected.
    static constexpr int64_t kCollectAgeMs = 20000;
    static constexpr unsigned long kCollectTimerId = 1;
    static constexpr unsigned long kCollectIntervalMs = 5000;

protected:
    typedef std::map<std::string, ResourceUsage, StringLessIC> ResourceCache;
    typedef std::map<std::string, TextureUsage, StringLessIC> TextureCache;

    // Makes an unopened resource of the type; empty for a type without a class.
    virtual boost::shared_ptr<IResource> __CreateResource(enResourceType type, const std::string& path,
                                                          const std::string& resId,
                                                          const std::vector<SParticleFile>* particles,
                                                          bool scriptFlagA, bool scriptFlagB);

    std::recursive_mutex m_cacheMutex;  // every access to the caches below
    ResourceCache m_resources;
    TextureCache m_textures;
    bool m_autoCollect;
};
