/*
 * Holds the installed host in an atomic pointer, readable across threads without a lock.
 */
#include "INetClientHost.h"

#include <atomic>

namespace {
std::atomic<INetClientHost*> g_host{nullptr};
}

INetClientHost* GetNetClientHost() { return g_host.load(); }
void SetNetClientHost(INetClientHost* host) { g_host.store(host); }
