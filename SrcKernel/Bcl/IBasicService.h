#pragma once
// The service hub: creates and hands out the base services.
#include <string>

class IIoServer;
class ITimeAxis;
class ITrace;
class IEventServer;
class IScriptUpdateManager;
class IKeywordFilter;
class ICryptService;
class HeapMgr;

class IBasicService {
public:
    virtual bool Create(int heapArg, bool heapFlag, bool chineseLocale) = 0;
    // Ends the trace; every other service lives until the process ends.
    virtual void Release() = 0;
    virtual IIoServer* CreateIOServer() = 0;
    virtual ITimeAxis* CreateTimeAxis(unsigned long slotCount, unsigned long tickMs, bool flag) = 0;
    virtual IEventServer* CreateEventServer(IScriptUpdateManager* manager, const char* path) = 0;
    virtual ITrace* CreateTrace(const char* path) = 0;
    virtual IScriptUpdateManager* CreateScriptManager() = 0;
    virtual ITimeAxis* GetTimeAxis() = 0;
    virtual IEventServer* GetEventServer() = 0;
    virtual ITrace* GetTrace() = 0;
    virtual IIoServer* GetIOServer() = 0;
    virtual IScriptUpdateManager* GetScriptManager() = 0;
    virtual HeapMgr* GetMemoryManager() = 0;
    virtual IKeywordFilter* CreateKeywordFilter(const std::string& a, const std::string& b,
                                                IScriptUpdateManager* manager) = 0;
    virtual IKeywordFilter* GetKeywordFilter() = 0;
    virtual ICryptService* GetCryptService() = 0;
    virtual void Dump() = 0;
};

// The hub, set when it is constructed.
extern IBasicService* __g_pBasicService;

// Constructs the hub and creates it; null when Create fails.
extern "C" IBasicService* CreateBasicService(int heapArg, bool heapFlag, bool chineseLocale);
