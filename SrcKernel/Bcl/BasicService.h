/*
 * Declares the hub class, which keeps a pointer for each service it creates on request and returns
 * it through a getter. The script manager, keyword filter and heap manager have no field here,
 * because they are fetched anew through global or singleton accessors on each call.
 */
#pragma once
// The service hub behind IBasicService.
#include "IBasicService.h"

class TraceMgr;
class TimeAxis;
class IoServer;
class CryptSerivce;

class BasicService final : public IBasicService {
public:
    BasicService();
    // The client never destroys its hub; the destructor serves hosts and tests.
    ~BasicService();

    bool Create(int heapArg, bool heapFlag, bool chineseLocale) override;
    void Release() override;
    IIoServer* CreateIOServer() override;
    ITimeAxis* CreateTimeAxis(unsigned long slotCount, unsigned long tickMs, bool flag) override;
    IEventServer* CreateEventServer(IScriptUpdateManager* manager, const char* path) override;
    ITrace* CreateTrace(const char* path) override;
    IScriptUpdateManager* CreateScriptManager() override;
    ITimeAxis* GetTimeAxis() override;
    IEventServer* GetEventServer() override;
    ITrace* GetTrace() override;
    IIoServer* GetIOServer() override;
    IScriptUpdateManager* GetScriptManager() override;
    HeapMgr* GetMemoryManager() override;
    IKeywordFilter* CreateKeywordFilter(const std::string& a, const std::string& b,
                                        IScriptUpdateManager* manager) override;
    IKeywordFilter* GetKeywordFilter() override;
    ICryptService* GetCryptService() override;
    void Dump() override;

private:
    // Ended by Release() and not by the destructor, so a host calls Release() before it destroys
    // the hub.
    TraceMgr* m_trace = nullptr;
    TimeAxis* m_timeAxis = nullptr;
    // Released by the destructor or by the next CreateEventServer.
    IEventServer* m_eventServer = nullptr;
    // A borrowed singleton that the hub does not destroy.
    IoServer* m_ioServer = nullptr;
    // Owned: made in Create, deleted in the destructor.
    CryptSerivce* m_cryptService = nullptr;
};
