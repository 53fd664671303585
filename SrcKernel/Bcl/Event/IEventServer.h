#pragma once
// Publish and subscribe inside the process. Sources fire events with a 16-bit message id
// and an 8-bit source type; listeners register for (type, id) on one source or on every
// source of the type, and hear the events of every descendant type as well. Three
// channels: votes (the first no stops the firing), actions and responses. Main thread only.
#include <cstdint>

struct XEvent {
    uint16_t msgId = 0;
    uint8_t srcType = 0;
    void* src = nullptr;
    void* data = nullptr;
    int32_t length = 0;

    // The source type is cut to 8 bits.
    void SetParams(void* eventData, int eventLength, unsigned short id, int type, void* source) {
        data = eventData;
        length = eventLength;
        msgId = id;
        srcType = static_cast<uint8_t>(type);
        src = source;
    }
    unsigned short GetID() const { return msgId; }
    int GetSrcTypeID() const { return srcType; }
    void* GetSrcPointer() const { return src; }
};

// Each listener's destructor removes all its registrations from the current server.
class IVoteListener {
public:
    // False vetoes the event.
    virtual bool OnVoteEvent(XEvent* event) = 0;
    virtual ~IVoteListener();
};

class IActionListener {
public:
    virtual void OnActionEvent(XEvent* event) = 0;
    virtual ~IActionListener();
};

class IEventListener {
public:
    virtual void OnResponseEvent(XEvent* event) = 0;
    virtual ~IEventListener();
};

class IEventServer {
public:
    virtual void Release() = 0;
    virtual bool FireVote(XEvent* event) = 0;
    virtual bool FireVote(void* data, int length, int msgId, int srcType, void* src) = 0;
    virtual bool FireAction(XEvent* event) = 0;
    virtual bool FireAction(void* data, int length, int msgId, int srcType, void* src) = 0;
    virtual bool FireResponse(XEvent* event) = 0;
    virtual bool FireResponse(unsigned char* data, int length, int msgId, int srcType, void* src) = 0;
    // False for a null listener or a registration that already exists.
    virtual bool AddListener(IVoteListener* listener, int msgId, int srcType, void* src, const char* desc) = 0;
    virtual bool AddListener(IActionListener* listener, int msgId, int srcType, void* src, const char* desc) = 0;
    virtual bool AddListener(IEventListener* listener, int msgId, int srcType, void* src, const char* desc) = 0;
    // Marks one registration removed; it is erased later by the server's timer.
    virtual bool RemoveListener(IVoteListener* listener, int msgId, int srcType, void* src) = 0;
    virtual bool RemoveListener(IActionListener* listener, int msgId, int srcType, void* src) = 0;
    virtual bool RemoveListener(IEventListener* listener, int msgId, int srcType, void* src) = 0;
    virtual void RemoveAllListener(IActionListener* listener) = 0;
    virtual void RemoveAllListener(IEventListener* listener) = 0;
    virtual void RemoveAllListener(IVoteListener* listener) = 0;

protected:
    ~IEventServer() {}
};

// The server of the last successful Create; null when none exists.
IEventServer* GetEventServer();

// Parent type of each source type 0..254 (0: none); filled by the event script.
extern int32_t g_MsgParentTypeTable[255];
