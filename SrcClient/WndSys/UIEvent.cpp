/*
 * Keeps both ends of each observer link in step: the list's vector and the observer's m_lists
 * change together, so whichever side is destroyed first can unhook itself from the other.
 */
#include "UIEvent.h"

IUIEventObserver::~IUIEventObserver() {
    // Removing shrinks m_lists through the list's own bookkeeping.
    while (!m_lists.empty()) m_lists.back()->RemoveObserver(this);
}

UIEventObserverList::~UIEventObserverList() {
    for (IUIEventObserver* o : m_observers) {
        auto& lists = o->m_lists;
        auto it = std::find(lists.begin(), lists.end(), this);
        if (it != lists.end()) lists.erase(it);
    }
}

bool UIEventObserverList::AddObserver(IUIEventObserver* o) {
    if (!o) return false;
    auto it = std::find(m_observers.begin(), m_observers.end(), o);
    // A repeated add only changes the order: [A, B, C] plus A becomes [B, C, A]. m_lists already
    // names this list, so it gets no second entry.
    if (it != m_observers.end()) {
        m_observers.erase(it);
    } else {
        o->m_lists.push_back(this);
    }
    m_observers.push_back(o);
    return true;
}

void UIEventObserverList::RemoveObserver(IUIEventObserver* o) {
    auto it = std::find(m_observers.begin(), m_observers.end(), o);
    if (it == m_observers.end()) return;
    m_observers.erase(it);
    auto& lists = o->m_lists;
    auto li = std::find(lists.begin(), lists.end(), this);
    if (li != lists.end()) lists.erase(li);
}

bool UIEventObserverList::ExistObserver(IUIEventObserver* o) const {
    return std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end();
}

void UIEventObserverList::Trigger(const UIEvent& ev) {
    // Handlers may add or remove observers, which would invalidate iterators over m_observers
    // itself. One added during the walk is not called for this event.
    const std::vector<IUIEventObserver*> snapshot = m_observers;
    for (IUIEventObserver* o : snapshot)
        if (ExistObserver(o)) o->Trigger(ev);
}
