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
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "Engine/Ref.h"
#include "EngineTypes.h"
#include "IBitmap.h"
#include "IResource.h"
#include "ITimeAxis.h"
#include "TTick.h"
#include "XNetBuffer.h"
#include "texture/Texture2DGroup.h"

class PicResource;
class AniParticle;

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

    // A picture (type 0), empty until it is ready.
    boost::shared_ptr<PicResource> RequestPic(const std::string& path, bool packaged);

    // A new particle effect, never cached: a bare name is looked for in
    // "Data/Effect/Particle/". Empty when it does not open.
    boost::shared_ptr<AniParticle> RequestParticle(const std::string& name);
    // Starts loading the picture that a particle property list names.
    bool RequestParticlePicWitnPlist(const std::string& name);

    // A synchronous engine texture, cached by path (letter case ignored).
    EngineObjectPtr<EngineTexture> GetTexture(const std::string& path);

    void SetAutoGarbageCollect(bool on);
    void CollectGarbage(bool force);

    // Gives a new reference (the terrain buffer canvas's bitmap) to every ready mask
    // picture in the cache.
    void OnMaskRefChanged(boost::shared_ptr<IBitmap> ref);

    // 9-slice boxes over a sprite bitmap; centre is the stretched middle part. Empty
    // when the box cannot be made.
    boost::shared_ptr<IScale9Bitmap> CreateScale9Bitmap(boost::shared_ptr<IBitmap> bitmap, const XRect& centre);
    EngineObjectPtr<EngineScale9Sprite> CreateAndGet9SpritePtr(boost::shared_ptr<IBitmap> bitmap,
                                                               const XRect& centre);

    // The atlas path: a picture inside a sprite-sheet atlas found next to it.
    boost::shared_ptr<IResource> LoadImageFromPList(std::string& path);
    bool OnTextureLoaded(boost::shared_ptr<ResourceAsyncContext> context);

    // Texture files and formats. GetTextureFileData runs on either thread and may
    // rewrite path to an ".etf" sibling; the others make GL objects (main thread only).
    static XBufferPtr GetTextureFileData(std::string& path, bool packaged);
    // The path only selects the decoder.
    static tagTexture2DGroup CreateTextureFromMemory(const std::string& path, void* data, int32_t size);
    static EngineObjectPtr<EngineSprite> CreateTextureSpriteFromMemory(const std::string& path, void* data,
                                                                       int32_t size);
    // The ETC1 colour and alpha pair.
    static tagTexture2DGroup CreateEtc1TextureFromMemory(int32_t glFormat, void* data, int32_t size);
    static EngineObjectPtr<EngineTexture> CreateKtxTextureFromMemory(void* data, int32_t size);
    static EngineObjectPtr<EngineTexture> CreateDDSTextureFromMemory(void* data, int32_t size);
    static EngineObjectPtr<EngineTexture> CreatePVRTextureFromMemory(void* data, int32_t size);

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
    // The atlas path: frame paths made from each property list, and property lists
    // known to be missing.
    std::unordered_map<std::string, std::vector<std::string>> m_atlasFrames;
    std::unordered_map<std::string, bool> m_missingPLists;
};
