#pragma once
// What a resource kind's Open does: queue a plain-context load of itself with the loader.
#include <boost/make_shared.hpp>

#include "IResource.h"
#include "resource/ResourceLoadThread.h"

inline bool QueueLoad(IResource* res, bool packaged) {
    ResourceLoadReq req;
    req.resource = res->LockResource();
    req.context = boost::make_shared<ResourceAsyncContext>(packaged, res->GetName());
    res->SetResourceState(RS_QUEUED);
    ResourceLoadThread::GetInstance()->AddLoadRequest(req);
    return true;
}
