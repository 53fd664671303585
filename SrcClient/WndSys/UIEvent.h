#pragma once
// UI events and their observers. An observer list never owns its observers; an observer
// leaves every list it is in when it is destroyed, and a walk over a list calls only
// observers that are still in it.
#include <algorithm>
#include <cstdint>
#include <vector>

class XWindow;

// Codes shared by UI events and child messages.
// Fixed underlying type: -1 marks an event not yet set.
enum XWIN_EVENT : int32_t {
    XWE_MOUSEUP = 0,
    XWE_DBCLICK = 1,
    XWE_MOUSEMOVE = 2,
    XWE_LONGPRESS = 3,
    XWE_MOUSEDOWN = 4,
    XWE_DESTROY = 5,
    XWE_SHOW = 6,
    XWE_HIDE = 7,
    XWE_ACTIVATE = 8,
    XWE_DEACTIVATE = 9,
    XWE_CLICK = 10,
    XWE_LEAVEBUTTON = 11,
};

struct UIEvent {
    UIEvent() : code(static_cast<XWIN_EVENT>(-1)), window(nullptr), param(0) {}
    UIEvent(XWIN_EVENT c, XWindow* w) : code(c), window(w), param(0) {}
    UIEvent(XWIN_EVENT c, XWindow* w, long p) : code(c), window(w), param(p) {}

    XWIN_EVENT code;
    XWindow* window;
    long param;
};

class UIEventObserverList;

class IUIEventObserver {
public:
    IUIEventObserver() = default;
    IUIEventObserver(const IUIEventObserver&) {}
    IUIEventObserver& operator=(const IUIEventObserver&) { return *this; }
    virtual void Trigger(const UIEvent& ev) = 0;

protected:
    virtual ~IUIEventObserver();

private:
    friend class UIEventObserverList;
    std::vector<UIEventObserverList*> m_lists;  // the lists this observer is in
};

// Calls a member function of an object for every event.
template <class T>
class UIEventObserver : public IUIEventObserver {
public:
    typedef void (T::*Handler)(const UIEvent&);
    UIEventObserver(T* object, Handler handler) : m_object(object), m_handler(handler) {}
    ~UIEventObserver() override {}
    void Trigger(const UIEvent& ev) override {
        if (m_object && m_handler) (m_object->*m_handler)(ev);
    }

private:
    T* m_object;
    Handler m_handler;
};

class UIEventObserverList {
public:
    UIEventObserverList() = default;
    UIEventObserverList(const UIEventObserverList&) = delete;
    UIEventObserverList& operator=(const UIEventObserverList&) = delete;
    ~UIEventObserverList();

    // Moves an observer already in the list to its end.
    bool AddObserver(IUIEventObserver* o);
    void RemoveObserver(IUIEventObserver* o);
    bool ExistObserver(IUIEventObserver* o) const;
    // Walks a snapshot; an observer removed meanwhile is skipped.
    void Trigger(const UIEvent& ev);
    size_t Size() const { return m_observers.size(); }

private:
    std::vector<IUIEventObserver*> m_observers;
};
