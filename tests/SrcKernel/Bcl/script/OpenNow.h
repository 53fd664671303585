#pragma once
#include <boost/shared_ptr.hpp>

#include "resource/ResourceLoadThread.h"

// Opens a new resource with both load steps on this thread; the loader's mode is restored.
template <class T>
boost::shared_ptr<T> OpenNow(T* resource) {
    boost::shared_ptr<T> r(resource);
    r->SetSelf(r);
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool sync = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    r->Open(false);
    loader->SetSyncLoadMode(sync);
    return r;
}
