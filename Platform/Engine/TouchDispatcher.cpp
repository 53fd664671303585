#include "Engine/TouchDispatcher.h"

namespace engine {

TouchDispatcher& TouchDispatcher::GetInstance() {
    static TouchDispatcher s_instance;
    return s_instance;
}

bool TouchDispatcher::AddStandardDelegate(ITouchDelegate* d, int priority) { return m_delegates.Add(d, priority); }
void TouchDispatcher::RemoveDelegate(ITouchDelegate* d) { m_delegates.Remove(d); }
void TouchDispatcher::RemoveAllDelegates() { m_delegates.Clear(); }
bool TouchDispatcher::HasDelegate(const ITouchDelegate* d) const { return m_delegates.Contains(d); }

void TouchDispatcher::TouchesBegan(const TouchList& t) { Dispatch(t, &ITouchDelegate::touchesBegan); }
void TouchDispatcher::TouchesMoved(const TouchList& t) { Dispatch(t, &ITouchDelegate::touchesMoved); }
void TouchDispatcher::TouchesEnded(const TouchList& t) { Dispatch(t, &ITouchDelegate::touchesEnded); }
void TouchDispatcher::TouchesCancelled(const TouchList& t) { Dispatch(t, &ITouchDelegate::touchesCancelled); }

void TouchDispatcher::Dispatch(const TouchList& touches, void (ITouchDelegate::*fn)(const TouchList&)) {
    if (touches.empty()) return;
    m_delegates.ForEach([&](ITouchDelegate* d) { (d->*fn)(touches); });
}

}  // namespace engine
