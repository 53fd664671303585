#include "Engine/InputMethodDispatcher.h"

#include <cstdint>

namespace engine {

InputMethodDispatcher& InputMethodDispatcher::GetInstance() {
    static InputMethodDispatcher s_instance;
    return s_instance;
}

bool InputMethodDispatcher::AddDelegate(IInputMethodDelegate* d) { return m_delegates.Add(d); }

void InputMethodDispatcher::RemoveDelegate(IInputMethodDelegate* d) {
    if (d && d == m_attached) m_attached = nullptr;
    m_delegates.Remove(d);
}

bool InputMethodDispatcher::HasDelegate(const IInputMethodDelegate* d) const { return m_delegates.Contains(d); }

bool InputMethodDispatcher::AttachDelegateWithIME(IInputMethodDelegate* d) {
    if (!d || !m_delegates.Contains(d)) return false;
    if (d == m_attached) return true;
    if (m_attached && !m_attached->canDetachWithIME()) return false;
    if (!d->canAttachWithIME()) return false;
    m_attached = d;
    return true;
}

bool InputMethodDispatcher::DetachDelegateWithIME(IInputMethodDelegate* d) {
    if (!d || d != m_attached || !d->canDetachWithIME()) return false;
    m_attached = nullptr;
    return true;
}

bool InputMethodDispatcher::InsertText(const char* text, size_t length) {
    if (!m_attached) return false;
    if ((!text && length > 0) || length > static_cast<size_t>(INT32_MAX)) return false;
    if (length == 0) return true;
    m_attached->insertText(text, static_cast<int>(length));
    return true;
}

bool InputMethodDispatcher::DeleteBackward() {
    if (!m_attached) return false;
    m_attached->deleteBackward();
    return true;
}

const char* InputMethodDispatcher::GetContentText() const {
    const char* text = m_attached ? m_attached->getContentText() : nullptr;
    return text ? text : "";
}

}  // namespace engine
