/*
 * Passes back, menu and Windows key events on to the delegates in one process-wide list; a
 * delegate receives them only between being added and being removed.
 */
#include "Engine/KeypadDispatcher.h"

namespace engine {

KeypadDispatcher* KeypadDispatcher::getInstance() {
    static KeypadDispatcher s_instance;
    return &s_instance;
}

bool KeypadDispatcher::addDelegate(IKeypadDelegate* d) { return m_delegates.add(d); }
void KeypadDispatcher::removeDelegate(IKeypadDelegate* d) { m_delegates.remove(d); }
void KeypadDispatcher::removeAllDelegates() { m_delegates.clear(); }
bool KeypadDispatcher::hasDelegate(const IKeypadDelegate* d) const { return m_delegates.contains(d); }

void KeypadDispatcher::keyBackClicked() {
    m_delegates.forEach([](IKeypadDelegate* d) { d->keyBackClicked(); });
}

void KeypadDispatcher::keyMenuClicked() {
    m_delegates.forEach([](IKeypadDelegate* d) { d->keyMenuClicked(); });
}

// The three values are captured by copy and handed to each delegate unchanged, with no
// interpretation here.
void KeypadDispatcher::windowsKeyClicked(int type, int key, int param) {
    m_delegates.forEach([=](IKeypadDelegate* d) { d->windowsKeyClicked(type, key, param); });
}

}  // namespace engine
