/*
 * Builds a hub object for shared services and publishes it in a global pointer. CreateBasicService
 * makes the hub and runs Create, which sets up the heap manager and the cipher service. The trace,
 * time axis, I/O server and event server exist only after their own Create calls, and their
 * getters give null until then. Event server and time axis creation log through g_pTrace and stay
 * silent while it is null, so a host that wants those messages creates the trace first.
 */
#include "BasicService.h"

#include <clocale>

#include "Crypt/CryptService.h"
#include "Event/EventServer.h"
#include "FileSystem/IoServer.h"
#include "ITrace.h"
#include "KeywordFilter.h"
#include "TimeAxis.h"
#include "TraceMgr.h"
#include "memory/HeapMgr.h"
#include "script/IScriptUpdateManager.h"

IBasicService* __g_pBasicService = nullptr;

extern "C" IBasicService* CreateBasicService(int heapArg, bool heapFlag, bool chineseLocale) {
    BasicService* hub = new BasicService();
    __g_pBasicService = hub;
    if (!hub->Create(heapArg, heapFlag, chineseLocale)) return nullptr;
    return hub;
}

BasicService::BasicService() { __g_pBasicService = this; }

bool BasicService::Create(int heapArg, bool heapFlag, bool chineseLocale) {
    // setlocale acts on the whole process; where the system lacks this locale it changes nothing
    // and Create goes on.
    if (chineseLocale) std::setlocale(LC_ALL, "zh_CN");
    HeapMgr::GetInstance()->Create(heapArg, heapFlag);
    m_cryptService = new CryptSerivce();
    return true;
}

BasicService::~BasicService() {
    // The comparison keeps a hub that has since been replaced from unpublishing its successor.
    if (__g_pBasicService == this) __g_pBasicService = nullptr;
    if (m_eventServer) m_eventServer->Release();
    delete m_cryptService;
}

// Shuts down the trace alone; the hub and its other services stay usable, and a second call finds
// m_trace null and returns.
void BasicService::Release() {
    if (!m_trace) return;
    // Unpublished first, so no caller reaches the trace while it shuts down.
    TraceMgr* trace = m_trace;
    if (g_pTrace == trace) g_pTrace = nullptr;
    m_trace = nullptr;
    trace->Release();
}

IIoServer* BasicService::CreateIOServer() {
    m_ioServer = IoServer::GetInstance();
    return m_ioServer->Create() ? m_ioServer : nullptr;
}

ITimeAxis* BasicService::CreateTimeAxis(unsigned long slotCount, unsigned long tickMs, bool flag) {
    m_timeAxis = new TimeAxis();
    // Both pointers are set before Create runs, so the failure path has to clear both after the
    // delete, or one would still point at the freed object.
    g_pTimeAxis = m_timeAxis;
    if (m_timeAxis->Create(slotCount, tickMs, flag)) return m_timeAxis;
    delete m_timeAxis;
    m_timeAxis = nullptr;
    g_pTimeAxis = nullptr;
    if (g_pTrace) g_pTrace->TraceLn("时间轴创建失败!");
    return nullptr;
}

// A second creation replaces (and releases) the server made before.
IEventServer* BasicService::CreateEventServer(IScriptUpdateManager* manager, const char* path) {
    if (g_pTrace) g_pTrace->TraceLn("[Event Server] init...");
    // The old server goes before the new one is tried, so a failed creation leaves no server, not
    // the previous one.
    if (m_eventServer) {
        m_eventServer->Release();
        m_eventServer = nullptr;
    }
    EventServer* server = new EventServer();
    if (!server->Create(manager, path, false)) {
        server->Release();
        if (g_pTrace) g_pTrace->TraceErrorLn("[Event Server] init error");
        return nullptr;
    }
    // Stored only after Create succeeded, so GetEventServer never hands out a server that failed
    // to start.
    m_eventServer = server;
    if (g_pTrace) g_pTrace->TraceLn("[Event Server] init ok");
    return server;
}
IEventServer* BasicService::GetEventServer() { return m_eventServer; }
IScriptUpdateManager* BasicService::CreateScriptManager() { return ::GetScriptManager(); }
IScriptUpdateManager* BasicService::GetScriptManager() { return ::GetScriptManager(); }
IKeywordFilter* BasicService::CreateKeywordFilter(const std::string& a, const std::string& b,
                                                  IScriptUpdateManager* manager) {
    return KeywordFilter::GetInstance()->Create(a, b, manager) ? GetKeywordFilter() : nullptr;
}
IKeywordFilter* BasicService::GetKeywordFilter() { return KeywordFilter::GetInstance(); }

ITrace* BasicService::CreateTrace(const char* path) {
    TraceMgr* trace = new TraceMgr();
    // A trace that fails here is released before either pointer changes, so an earlier trace stays
    // in use.
    if (!trace->Create(path)) {
        trace->Release();
        return nullptr;
    }
    m_trace = trace;
    g_pTrace = trace;
    return trace;
}

ITimeAxis* BasicService::GetTimeAxis() { return m_timeAxis; }
ITrace* BasicService::GetTrace() { return m_trace; }
IIoServer* BasicService::GetIOServer() { return m_ioServer; }
HeapMgr* BasicService::GetMemoryManager() { return HeapMgr::GetInstance(); }
ICryptService* BasicService::GetCryptService() { return m_cryptService; }

void BasicService::Dump() {
    // The downcast holds because CreateEventServer stores nothing but EventServer objects in this
    // field.
    if (m_eventServer) static_cast<EventServer*>(m_eventServer)->Dump();
    if (m_timeAxis) m_timeAxis->Dump();
    if (g_pTrace) g_pTrace->TraceLn("%s", HeapMgr::GetInstance()->GetMemoryInfo());
}
