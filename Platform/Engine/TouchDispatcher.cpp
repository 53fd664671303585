/*
 * Passes the four kinds of touch event to the registered delegates. Each public touch method calls
 * dispatch with the matching ITouchDelegate member, and registration goes straight to the delegate
 * list, which also runs the loop.
 */
#include "Engine/TouchDispatcher.h"

namespace engine {

TouchDispatcher* TouchDispatcher::getInstance() {
    static TouchDispatcher s_instance;
    return &s_instance;
}

bool TouchDispatcher::addStandardDelegate(ITouchDelegate* d, int priority) { return m_delegates.add(d, priority); }
void TouchDispatcher::removeDelegate(ITouchDelegate* d) { m_delegates.remove(d); }
void TouchDispatcher::removeAllDelegates() { m_delegates.clear(); }
bool TouchDispatcher::hasDelegate(const ITouchDelegate* d) const { return m_delegates.contains(d); }

void TouchDispatcher::touchesBegan(const TouchList& t) { dispatch(t, &ITouchDelegate::touchesBegan); }
void TouchDispatcher::touchesMoved(const TouchList& t) { dispatch(t, &ITouchDelegate::touchesMoved); }
void TouchDispatcher::touchesEnded(const TouchList& t) { dispatch(t, &ITouchDelegate::touchesEnded); }
void TouchDispatcher::touchesCancelled(const TouchList& t) { dispatch(t, &ITouchDelegate::touchesCancelled); }

// fn selects the callback, so all four events share the empty-list check. Delegates receive the
// caller's list by reference, not a copy.
void TouchDispatcher::dispatch(const TouchList& touches, void (ITouchDelegate::*fn)(const TouchList&)) {
    if (touches.empty()) return;
    m_delegates.forEach([&](ITouchDelegate* d) { (d->*fn)(touches); });
}

}  // namespace engine
