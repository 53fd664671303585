#pragma once
// Loadable resources: the interface, its bookkeeping template, the per-load context and
// the load request. A resource loads in two steps: into memory on the loader thread,
// then from memory on the main thread (see ResourceLoadThread). Objects are allocated
// through the heap manager's pool 5, so users link brisk_bcl.
#include <atomic>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "XGeometry.h"
#include "memory/PoolObject.h"

enum enResourceType {
    RT_PICTURE = 0,   // picture; every bitmap answers this as well
    RT_MAGIC_ANI = 1, // animation group of magic effects
    RT_PART_ANI = 2,  // animation group of creature parts
    RT_RES_SCRIPT = 3,
    RT_CSV = 4,
    RT_TXT = 5,
    RT_TEXTURE = 6,   // texture atlas read from a sprite-sheet property list
    RT_PARTICLE = 7,
    RT_OTHER = 8,
};

// A failed first step leaves RS_QUEUED, a failed second step RS_IN_MEMORY, for good.
enum enResourceState {
    RS_NEW = 0,
    RS_QUEUED = 1,
    RS_IN_MEMORY = 2,
    RS_READY = 3,
};

// What one load carries from Open to both steps. Each kind derives its own context for
// the data it decodes in the first step.
class ResourceAsyncContext {
public:
    ResourceAsyncContext() : packaged(false) {}
    ResourceAsyncContext(bool isPackaged, const std::string& filePath) : packaged(isPackaged), path(filePath) {}
    virtual ~ResourceAsyncContext() {}

    bool packaged;
    std::string path;  // the first step may rewrite it
};

typedef boost::shared_ptr<ResourceAsyncContext> ResourceAsyncContextPtr;

class IResource : public PoolObject<5> {
public:
    virtual const std::string& GetName() const = 0;
    // Second step, on the main thread: make engine objects and finish the resource.
    virtual bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext>) { return true; }
    // First step, on the loader thread: read and decode what needs no GL context.
    virtual bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext>) { return true; }
    virtual enResourceState GetResourceState() const = 0;
    virtual void SetResourceState(enResourceState state) = 0;
    virtual std::string GetResID() = 0;
    virtual ~IResource() {}
    virtual void Update() {}
    // A strong pointer to this resource; empty when nobody holds it any more.
    virtual boost::shared_ptr<IResource> LockResource() = 0;
    // Keeps a weak pointer to this very object; called before Open.
    virtual void SetSelf(boost::shared_ptr<IResource> self) = 0;
    virtual bool Open(bool packaged) = 0;
    virtual int GetResourceSize() { return 0; }
    virtual enResourceType GetResourceType() { return RT_OTHER; }
};

typedef boost::shared_ptr<IResource> IResourcePtr;

// The bookkeeping of IResource over a resource interface T (IResource or one derived
// from it). The state is one atomic word: the loader thread writes 2, the main thread
// 1 and 3.
template <class T>
class ResourceObject : public T {
public:
    ResourceObject() : m_state(RS_NEW) {}
    ResourceObject(const std::string& resId, const std::string& path) : m_resId(resId), m_name(path), m_state(RS_NEW) {}

    const std::string& GetName() const override { return m_name; }
    std::string GetResID() override { return m_resId; }
    enResourceState GetResourceState() const override {
        return static_cast<enResourceState>(m_state.load(std::memory_order_acquire));
    }
    void SetResourceState(enResourceState state) override { m_state.store(state, std::memory_order_release); }
    boost::shared_ptr<IResource> LockResource() override { return m_self.lock(); }
    void SetSelf(boost::shared_ptr<IResource> self) override { m_self = self; }
    int GetResourceSize() override { return 0; }

    using T::Open;
    virtual bool Open() { return false; }
    // Deletes the object through pool 5 (fills T's own Release slot where T has one, so
    // it overrides for some T only and cannot be marked).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    virtual void Release() { delete this; }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    virtual std::string GetResourcePath() { return m_name; }

protected:
    std::string m_resId;
    std::string m_name;
    std::atomic<int> m_state;
    boost::weak_ptr<IResource> m_self;
};

// One load request: the resource held weakly, so one that nobody holds any more dies
// while its request waits, and the context of the load.
struct ResourceLoadReq {
    boost::weak_ptr<IResource> resource;
    boost::shared_ptr<ResourceAsyncContext> context;
};

// The display manager's record of a particle effect attached to an animation group.
struct SParticleFile {
    std::string fileName;
    XPoint offset;
};

// The resource manager as the layers below the render layer reach it. The render
// layer's manager publishes itself here while it exists.
class IResourceRequester {
public:
    // The arguments are those of ResourceMgr::RequestResource; the fifth is unused.
    virtual boost::shared_ptr<IResource> RequestResource(enResourceType type, const std::string& path, bool forceNew,
                                                         const std::string& resId, bool unused,
                                                         const std::vector<SParticleFile>* particles,
                                                         bool scriptFlagA, bool scriptFlagB, bool packaged) = 0;

protected:
    ~IResourceRequester() {}
};

// Null while no resource manager exists.
IResourceRequester* GetResourceRequester();
void SetResourceRequester(IResourceRequester* requester);
