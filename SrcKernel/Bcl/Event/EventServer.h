#pragma once
// The event server: three listener queues (vote, action, response), the source-type tree
// read from an event script, and the timer that erases removed registrations.
#include "Event/IEventServer.h"
#include "Event/MsgHandlerQueue.h"
#include "ITimeAxis.h"

class IResObject;
class IScriptUpdateManager;

class EventServer : public IEventServer, public ITimerSink {
public:
    EventServer();

    void Release() override;
    bool FireVote(XEvent* event) override;
    bool FireVote(void* data, int length, int msgId, int srcType, void* src) override;
    bool FireAction(XEvent* event) override;
    bool FireAction(void* data, int length, int msgId, int srcType, void* src) override;
    bool FireResponse(XEvent* event) override;
    bool FireResponse(unsigned char* data, int length, int msgId, int srcType, void* src) override;
    bool AddListener(IVoteListener* listener, int msgId, int srcType, void* src, const char* desc) override;
    bool AddListener(IActionListener* listener, int msgId, int srcType, void* src, const char* desc) override;
    bool AddListener(IEventListener* listener, int msgId, int srcType, void* src, const char* desc) override;
    bool RemoveListener(IVoteListener* listener, int msgId, int srcType, void* src) override;
    bool RemoveListener(IActionListener* listener, int msgId, int srcType, void* src) override;
    bool RemoveListener(IEventListener* listener, int msgId, int srcType, void* src) override;
    void RemoveAllListener(IActionListener* listener) override;
    void RemoveAllListener(IEventListener* listener) override;
    void RemoveAllListener(IVoteListener* listener) override;

    virtual ~EventServer();
    // Timer 0 erases removed registrations; other ids are ignored.
    void OnTimer(unsigned long timerId) override;
    virtual bool FireAction(int msgId, void* data, int length, int srcType, void* src);
    virtual void Dump();

    // Reads the source-type tree from the event script, publishes this server and sets
    // the removal timer.
    bool Create(IScriptUpdateManager* manager, const char* path, bool flag);
    // Defines the object's "TypeID" with parent `parentType`, then its children below it.
    // A type is defined once: a repeat (also one naming itself or an ancestor) is refused.
    bool Parse(IResObject* object, int parentType);

    MsgHandlerQueue<IVoteListener, OnVote>& VoteQueue() { return m_vote; }
    MsgHandlerQueue<IActionListener, OnAction>& ActionQueue() { return m_action; }
    MsgHandlerQueue<IEventListener, OnEvent>& ResponseQueue() { return m_response; }

private:
    MsgHandlerQueue<IVoteListener, OnVote> m_vote;
    MsgHandlerQueue<IActionListener, OnAction> m_action;
    MsgHandlerQueue<IEventListener, OnEvent> m_response;
};
