#include "Engine/KeypadDispatcher.h"

namespace engine {

KeypadDispatcher& KeypadDispatcher::GetInstance() {
    static KeypadDispatcher s_instance;
    return s_instance;
}

bool KeypadDispatcher::AddDelegate(IKeypadDelegate* d) { return m_delegates.Add(d); }
void KeypadDispatcher::RemoveDelegate(IKeypadDelegate* d) { m_delegates.Remove(d); }
void KeypadDispatcher::RemoveAllDelegates() { m_delegates.Clear(); }
bool KeypadDispatcher::HasDelegate(const IKeypadDelegate* d) const { return m_delegates.Contains(d); }

void KeypadDispatcher::KeyBackClicked() {
    m_delegates.ForEach([](IKeypadDelegate* d) { d->keyBackClicked(); });
}

void KeypadDispatcher::KeyMenuClicked() {
    m_delegates.ForEach([](IKeypadDelegate* d) { d->keyMenuClicked(); });
}

void KeypadDispatcher::WindowsKeyClicked(int type, int key, int param) {
    m_delegates.ForEach([=](IKeypadDelegate* d) { d->windowsKeyClicked(type, key, param); });
}

}  // namespace engine
