/*
 * Routes typed text to at most one attached delegate, which must be in the added list first.
 * Attaching asks the delegates for consent, and the text calls then go to whichever one is
 * attached.
 */
#include "Engine/InputMethodDispatcher.h"

#include <cstdint>

namespace engine {

InputMethodDispatcher* InputMethodDispatcher::getInstance() {
    static InputMethodDispatcher s_instance;
    return &s_instance;
}

bool InputMethodDispatcher::addDelegate(IInputMethodDelegate* d) { return m_delegates.add(d); }

// Detaches without asking canDetachWithIME, so m_attached never points to a removed delegate.
void InputMethodDispatcher::removeDelegate(IInputMethodDelegate* d) {
    if (d && d == m_attached) m_attached = nullptr;
    m_delegates.remove(d);
}

bool InputMethodDispatcher::hasDelegate(const IInputMethodDelegate* d) const { return m_delegates.contains(d); }

bool InputMethodDispatcher::attachDelegateWithIME(IInputMethodDelegate* d) {
    if (!d || !m_delegates.contains(d)) return false;
    if (d == m_attached) return true;
    // The current delegate is asked before the new one, and m_attached changes only after both
    // agree, so a refusal leaves the old one attached.
    if (m_attached && !m_attached->canDetachWithIME()) return false;
    if (!d->canAttachWithIME()) return false;
    m_attached = d;
    return true;
}

bool InputMethodDispatcher::detachDelegateWithIME(IInputMethodDelegate* d) {
    if (!d || d != m_attached || !d->canDetachWithIME()) return false;
    m_attached = nullptr;
    return true;
}

bool InputMethodDispatcher::insertText(const char* text, size_t length) {
    if (!m_attached) return false;
    // The delegate takes an int length, so a larger one is refused before the cast.
    if ((!text && length > 0) || length > static_cast<size_t>(INT32_MAX)) return false;
    if (length == 0) return true;
    m_attached->insertText(text, static_cast<int>(length));
    return true;
}

bool InputMethodDispatcher::deleteBackward() {
    if (!m_attached) return false;
    m_attached->deleteBackward();
    return true;
}

const char* InputMethodDispatcher::getContentText() const {
    const char* text = m_attached ? m_attached->getContentText() : nullptr;
    return text ? text : "";
}

}  // namespace engine
