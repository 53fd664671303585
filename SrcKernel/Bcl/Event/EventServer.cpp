/*
 * Routes each fired event to one of three listener queues and loads the tree of source types that
 * those queues climb. Create parses the script into g_MsgParentTypeTable, then publishes the
 * server through g_eventServer and starts the timer. The Fire methods that take loose arguments
 * pack them into an XEvent on the stack, which lives only for the call. Listener destructors find
 * the server through the same global, so it must be null once the server is gone.
 */
#include "Event/EventServer.h"

#include <atomic>

#include "ITrace.h"
#include "script/IResScript.h"
#include "script/IScriptUpdateManager.h"

// Zero stands both for a top-level type and for one no script defined; g_typeDefined tells the two
// apart.
int32_t g_MsgParentTypeTable[255] = {};

namespace {
EventServer* g_eventServer = nullptr;
}

IEventServer* GetEventServer() { return g_eventServer; }

// The static type of this picks the overload, so an object with several listener bases has each
// base clean its own queue.
IVoteListener::~IVoteListener() {
    if (IEventServer* s = GetEventServer()) s->RemoveAllListener(this);
}
IActionListener::~IActionListener() {
    if (IEventServer* s = GetEventServer()) s->RemoveAllListener(this);
}
IEventListener::~IEventListener() {
    if (IEventServer* s = GetEventServer()) s->RemoveAllListener(this);
}

EventServer::EventServer() {}

EventServer::~EventServer() {
    // Another server may have been published since; its pointer must survive.
    if (g_eventServer == this) g_eventServer = nullptr;
}

void EventServer::Release() { delete this; }

bool EventServer::FireVote(XEvent* event) { return event ? m_vote.Fire(event) : false; }

// The id is cut to 16 bits and the type to 8, as MsgRegKey does on registration, so firing id
// 65537 reaches listeners of id 1.
bool EventServer::FireVote(void* data, int length, int msgId, int srcType, void* src) {
    XEvent e;
    e.SetParams(data, length, static_cast<unsigned short>(msgId), srcType, src);
    return m_vote.Fire(&e);
}

bool EventServer::FireAction(XEvent* event) { return event ? m_action.Fire(event) : false; }

bool EventServer::FireAction(void* data, int length, int msgId, int srcType, void* src) {
    XEvent e;
    e.SetParams(data, length, static_cast<unsigned short>(msgId), srcType, src);
    return m_action.Fire(&e);
}

bool EventServer::FireAction(int msgId, void* data, int length, int srcType, void* src) {
    return FireAction(data, length, msgId, srcType, src);
}

bool EventServer::FireResponse(XEvent* event) { return event ? m_response.Fire(event) : false; }

bool EventServer::FireResponse(unsigned char* data, int length, int msgId, int srcType, void* src) {
    XEvent e;
    e.SetParams(data, length, static_cast<unsigned short>(msgId), srcType, src);
    return m_response.Fire(&e);
}

bool EventServer::AddListener(IVoteListener* l, int msgId, int srcType, void* src, const char* desc) {
    return m_vote.AddMsgHandler(srcType, src, msgId, l, desc);
}
bool EventServer::AddListener(IActionListener* l, int msgId, int srcType, void* src, const char* desc) {
    return m_action.AddMsgHandler(srcType, src, msgId, l, desc);
}
bool EventServer::AddListener(IEventListener* l, int msgId, int srcType, void* src, const char* desc) {
    return m_response.AddMsgHandler(srcType, src, msgId, l, desc);
}

// Answers true even when no such registration was found.
bool EventServer::RemoveListener(IVoteListener* l, int msgId, int srcType, void* src) {
    m_vote.RemoveMsgHandler(srcType, src, msgId, l);
    return true;
}
bool EventServer::RemoveListener(IActionListener* l, int msgId, int srcType, void* src) {
    m_action.RemoveMsgHandler(srcType, src, msgId, l);
    return true;
}
bool EventServer::RemoveListener(IEventListener* l, int msgId, int srcType, void* src) {
    m_response.RemoveMsgHandler(srcType, src, msgId, l);
    return true;
}

void EventServer::RemoveAllListener(IActionListener* l) { m_action.RemoveAllHandler(l); }
void EventServer::RemoveAllListener(IEventListener* l) { m_response.RemoveAllHandler(l); }
void EventServer::RemoveAllListener(IVoteListener* l) { m_vote.RemoveAllHandler(l); }

void EventServer::OnTimer(unsigned long timerId) {
    if (timerId != 0) return;
    m_vote.CheckRemove();
    m_action.CheckRemove();
    m_response.CheckRemove();
}

void EventServer::Dump() {
    if (g_pTrace) g_pTrace->TraceLn("Event dump:");
    if (g_pTrace) g_pTrace->TraceLn("action map dump:");
    m_action.Dump();
    if (g_pTrace) g_pTrace->TraceLn("event map dump:");
    m_response.Dump();
    if (g_pTrace) g_pTrace->TraceLn("vote map dump:");
    m_vote.Dump();
}

namespace {
// Types already given a parent by an event script, top-level ones included.
bool g_typeDefined[255] = {};
}  // namespace

bool EventServer::Create(IScriptUpdateManager* manager, const char* path, bool) {
    if (!manager || !path) return false;
    boost::shared_ptr<IResScript> script = manager->LoadResScript(path, false, false, false, false);
    if (!script) return false;
    IResObject* root = script->GetResObjectRoot();
    if (!root) return false;
    const int count = root->GetSubObjectCount();
    for (int i = 0; i < count; ++i) {
        if (!Parse(root->GetSubObjectByIndex(i, false), 0)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("错误: 事件服务器解析脚本出错!");
            return false;
        }
    }
    // Publishing waits until the script is read, so a failed Create leaves GetEventServer as it
    // was.
    g_eventServer = this;
    if (g_pTimeAxis) g_pTimeAxis->SetTimer(0, this, 10000, "clean delete events", false);
    return true;
}

// Only a fault in the object itself gives false; the results of its children are dropped, so a
// refused child is left out with its subtree while its siblings are still read. For top-level type
// 5 with child 9, entry 9 becomes 5 and entry 5 stays 0.
bool EventServer::Parse(IResObject* object, int parentType) {
    if (!object) return false;
    long value = 0;
    if (!object->GetPropertyLong("TypeID", value, 0)) return false;
    // 0 ends the climb in Fire and 255 lies past the table, which leaves 1 to 254.
    if (value <= 0 || value > 254 || g_MsgParentTypeTable[value] != 0 || g_typeDefined[value]) {
        if (g_pTrace && value > 0 && value <= 254)
            g_pTrace->TraceErrorLn("event type %d of %s is defined twice", value, object->GetObjectName());
        return false;
    }
    g_MsgParentTypeTable[value] = parentType;
    // Set before the children are read: a child naming an ancestor is then refused, the parent
    // chain cannot loop, and the climb in Fire ends.
    g_typeDefined[value] = true;
    const int count = object->GetSubObjectCount();
    for (int i = 0; i < count; ++i) Parse(object->GetSubObjectByIndex(i, false), static_cast<int>(value));
    return true;
}
