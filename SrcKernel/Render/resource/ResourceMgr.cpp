/*
 * Answers resource requests from a cache keyed by normalized path, and on a miss builds, opens and
 * stores the resource. RequestResource has __CreateResource make the object, opens it and puts it
 * into m_resources even while it is still loading; the caller then gets an empty pointer and asks
 * again later. OnTimer drives CollectGarbage, which drops idle entries. m_cacheMutex guards the
 * maps, but loading and destroying resources is kept outside it. Create starts the loader thread
 * and the timer; Release stops both before it empties the cache.
 */
#include "resource/ResourceMgr.h"

#include "Engine/PlistReader.h"
#include "FileSystem/IoServer.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "anim/AniGroup.h"
#include "particle/AniParticle.h"
#include "Xutil.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/TextureResource.h"
#include "script/IScriptUpdateManager.h"

// Orders the cache maps: when neither of two paths is less than the other they are one key, so
// "Data/A.png" and "data/a.PNG" share an entry.
bool StringLessIC::operator()(const std::string& a, const std::string& b) const {
    return Xstricmp(a.c_str(), b.c_str()) < 0;
}

ResourceMgr* ResourceMgr::GetInstance() {
    static ResourceMgr instance;
    return &instance;
}

ResourceMgr::ResourceMgr() : m_autoCollect(true) { SetResourceRequester(this); }

// Withdraws only its own registration; a requester set by someone else in the meantime stays in
// place.
ResourceMgr::~ResourceMgr() {
    if (GetResourceRequester() == this) SetResourceRequester(nullptr);
}

// Fails only when the loader cannot start, and then sets no timer. Without a time axis it still
// succeeds, but no periodic collection runs.
bool ResourceMgr::Create() {
    if (g_pTrace) g_pTrace->TraceLn("ResourceMgr::Create");
    if (!ResourceLoadThread::GetInstance()->Create()) return false;
    if (g_pTimeAxis) g_pTimeAxis->SetTimer(kCollectTimerId, this, kCollectIntervalMs, "collect resource", false);
    return true;
}

void ResourceMgr::Release() {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(kCollectTimerId, this);
    // The loader stops first: a request in hand keeps its resource alive until it is
    // done, and the cache must not leave it the last reference on the loader thread.
    ResourceLoadThread::GetInstance()->Release();
    // The entries are swapped out under the lock and destroyed after it, so resource destructors
    // do not run while the mutex is held. m_textures is left as it is.
    ResourceCache dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
        dropped.swap(m_resources);
    }
    dropped.clear();
}

void ResourceMgr::OnTimer(unsigned long) { CollectGarbage(false); }

// The path arrives already normalized by RequestResource. Particles matter only to the two
// animation types and the script flags only to RT_RES_SCRIPT; script, CSV and text objects come
// from the script manager. The result is not opened yet, and a type without a case gives an empty
// pointer.
boost::shared_ptr<IResource> ResourceMgr::__CreateResource(enResourceType type, const std::string& path,
                                                           const std::string& resId,
                                                           const std::vector<SParticleFile>* particles,
                                                           bool scriptFlagA, bool scriptFlagB) {
    IScriptUpdateManager* scripts = GetScriptManager();
    switch (type) {
    case RT_PICTURE:
        return boost::shared_ptr<IResource>(new PicResource(resId, path));
    case RT_MAGIC_ANI:
    case RT_PART_ANI: {
        boost::shared_ptr<AniGroup> group;
        if (type == RT_MAGIC_ANI)
            group.reset(new MagicAni(resId, path));
        else
            group.reset(new PartAni(resId, path));
        if (particles) {
            for (const SParticleFile& file : *particles)
                group->AddAttachParticle(RequestParticle(file.fileName), file.offset);
        }
        return group;
    }
    case RT_RES_SCRIPT:
        return scripts->ResScriptObject(path, scriptFlagA, scriptFlagB);
    case RT_CSV:
        return scripts->CsvScriptObject(path);
    case RT_TXT:
        return scripts->TxtScriptObject(path);
    default:
        return boost::shared_ptr<IResource>();
    }
}

// An empty result means failed, unsupported or not ready yet. The cache is keyed by path alone, so
// a hit is returned whatever type was asked for. With forceNew the lookup is skipped and the new
// resource replaces the cached one.
boost::shared_ptr<IResource> ResourceMgr::RequestResource(enResourceType type, const std::string& path,
                                                          bool forceNew, const std::string& resId, bool,
                                                          const std::vector<SParticleFile>* particles,
                                                          bool scriptFlagA, bool scriptFlagB, bool packaged) {
    const std::string key = XFS::NormalizePath(path);
    if (!forceNew) {
        std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
        ResourceCache::iterator it = m_resources.find(key);
        if (it != m_resources.end()) {
            boost::shared_ptr<IResource> res = it->second.resource;
            if (res && res->GetResourceState() == RS_READY) {
                it->second.Touch();
                return res;
            }
            // The entry exists but is still loading: answering empty here keeps repeated requests
            // from creating and queueing the same file again.
            return boost::shared_ptr<IResource>();
        }
    }
    if (type < RT_PICTURE || type > RT_TXT) return boost::shared_ptr<IResource>();

    // Created and opened outside the lock: a synchronous load may take long and must
    // not hold up the other thread's cache hits.
    boost::shared_ptr<IResource> res = __CreateResource(type, key, resId, particles, scriptFlagA, scriptFlagB);
    if (!res) return res;
    // Must come before Open: an asynchronous Open, as in TextureResource, puts this self pointer
    // into the load request.
    res->SetSelf(res);
    if (!res->Open(packaged)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("resource (id: %d, path: %s) not exist!", resId, path);
        return boost::shared_ptr<IResource>();
    }
    // The time stamp is taken here, after Open, so a long synchronous load does not count towards
    // the collection age.
    ResourceUsage usage;
    usage.resource = res;
    ResourceUsage replaced;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
        ResourceUsage& slot = m_resources[key];
        replaced = slot;  // released after the lock
        slot = usage;
    }
    // A resource that loaded during Open is returned at once; one still queued stays in the cache
    // for a later request to find.
    if (res->GetResourceState() == RS_READY) return res;
    return boost::shared_ptr<IResource>();
}

// "fire.plist" becomes "Data/Effect/Particle/fire.plist", while a name with a slash or backslash
// is used unchanged.
boost::shared_ptr<AniParticle> ResourceMgr::RequestParticle(const std::string& name) {
    const std::string path =
        name.find_first_of("/\\") == std::string::npos ? "Data/Effect/Particle/" + name : name;
    boost::shared_ptr<AniParticle> particle(new AniParticle("", path));
    particle->SetSelf(particle);
    if (!particle->Open(false)) return boost::shared_ptr<AniParticle>();
    return particle;
}

// True means that the property list named a texture and its picture was requested, not that the
// picture has loaded; the result of RequestPic is ignored.
bool ResourceMgr::RequestParticlePicWitnPlist(const std::string& name) {
    const std::string path =
        name.find_first_of("/\\") == std::string::npos ? "Data/Effect/Particle/" + name : name;
    const std::string plistFile = XGetFullPath(path, false);
    if (plistFile.empty()) return false;
    std::string texture;
    {
        EngineObjectPtr<EngineDictionary> plist = engine::ReadPlistFromFile(plistFile);
        if (!plist) return false;
        texture = TextureFileNameOf(plist.Get());
    }
    if (texture.empty()) return false;
    // The picture stays in the cache, so the effect that asks for it later finds it loaded.
    RequestPic(XFullPathFromRelativeFile(texture, plistFile), false);
    return true;
}

void ResourceMgr::SetAutoGarbageCollect(bool on) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
        m_autoCollect = on;
    }
    // Called after the lock is released. CollectGarbage destroys what it drops once its own lock
    // is gone, which would be of no use if this method still held the recursive mutex.
    if (on) OnTimer(kCollectTimerId);
}

// Does nothing while automatic collection is off, even when forced. Force waives the age limit for
// resources only; textures must still be older than kCollectAgeMs.
void ResourceMgr::CollectGarbage(bool force) {
    std::vector<boost::shared_ptr<IResource>> dropped;  // destroyed after the lock
    std::vector<EngineObjectPtr<EngineTexture>> droppedTextures;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
        if (!m_autoCollect) return;
        const TTick now = XGetTickCount();
        for (ResourceCache::iterator it = m_resources.begin(); it != m_resources.end();) {
            const boost::shared_ptr<IResource>& res = it->second.resource;
            // A use count of 1 means that only the cache holds the resource. Entries that are not
            // ready are kept, so a pending load is not forgotten. An entry last touched at 1000 ms
            // goes in the first pass after 21000 ms, which with the 5 s timer is at most about 5 s
            // later.
            if (res && res.use_count() == 1 && res->GetResourceState() == RS_READY &&
                (force || now - it->second.lastTouch > kCollectAgeMs)) {
                // The copy must come before the erase: res refers into the map node, and the copy
                // keeps the resource alive until the lock is released.
                dropped.push_back(res);
                it = m_resources.erase(it);
            } else {
                ++it;
            }
        }
        for (TextureCache::iterator it = m_textures.begin(); it != m_textures.end();) {
            EngineTexture* tex = it->second.texture.Get();
            // A retain count of 1 is the cache's own reference, so a texture that a sprite still
            // uses stays.
            if (tex && tex->retainCount() == 1 && now - it->second.lastTouch > kCollectAgeMs) {
                droppedTextures.push_back(it->second.texture);
                it = m_textures.erase(it);
            } else {
                ++it;
            }
        }
    }
}
