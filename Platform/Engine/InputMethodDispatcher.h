#pragma once
// Text input: the input method delivers inserted text and delete-backward to the one
// attached delegate, and asks it for the text being edited. Also keeps whether the
// soft keyboard is shown.
#include <cstddef>

#include "Engine/DelegateList.h"

namespace engine {

class IInputMethodDelegate {
public:
    virtual bool canAttachWithIME() { return false; }
    virtual bool canDetachWithIME() { return false; }
    // The length bytes at text (UTF-8, not zero-terminated).
    virtual void insertText(const char* /*text*/, int /*length*/) {}
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return ""; }

protected:
    ~IInputMethodDelegate() = default;
};

class InputMethodDispatcher {
public:
    static InputMethodDispatcher* getInstance();

    // False for null or a delegate already added; the delegate is not owned.
    bool addDelegate(IInputMethodDelegate* d);
    // Also detaches it when it is the attached one.
    void removeDelegate(IInputMethodDelegate* d);
    bool hasDelegate(const IInputMethodDelegate* d) const;

    // Makes an added delegate the receiver of text. False when it is not added, does
    // not agree to attach, or the attached one does not agree to detach.
    bool attachDelegateWithIME(IInputMethodDelegate* d);
    // False when d is not the attached delegate or does not agree to detach.
    bool detachDelegateWithIME(IInputMethodDelegate* d);
    IInputMethodDelegate* attachedDelegate() const { return m_attached; }

    // False when nothing is attached or the text is refused: null with a length, or a
    // length beyond a 32-bit count. An empty text is dropped (true, no call).
    bool insertText(const char* text, size_t length);
    bool deleteBackward();
    // The attached delegate's text; empty when none is attached or it answers null.
    const char* getContentText() const;

    void setKeyboardShown(bool shown) { m_keyboardShown = shown; }
    bool isKeyboardShown() const { return m_keyboardShown; }

private:
    DelegateList<IInputMethodDelegate> m_delegates;
    IInputMethodDelegate* m_attached = nullptr;
    bool m_keyboardShown = false;
};

}  // namespace engine
