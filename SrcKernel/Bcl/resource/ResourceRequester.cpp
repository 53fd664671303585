/*
 * Keeps one process-wide requester pointer, swapped atomically, null until set and not owned here.
 */
#include <atomic>

#include "IResource.h"

namespace {
std::atomic<IResourceRequester*> g_requester{nullptr};
}

IResourceRequester* GetResourceRequester() { return g_requester.load(); }

void SetResourceRequester(IResourceRequester* requester) { g_requester.store(requester); }
