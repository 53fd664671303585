#pragma once
// Keys of the device: back, menu, and the extra key callback whose three values pass
// through unchanged. Every registered delegate gets every key, in the order added.
#include "Engine/DelegateList.h"

namespace engine {

class IKeypadDelegate {
public:
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    virtual void windowsKeyClicked(int /*type*/, int /*key*/, int /*param*/) {}

protected:
    ~IKeypadDelegate() = default;
};

class KeypadDispatcher {
public:
    static KeypadDispatcher& GetInstance();

    // False for null or a delegate already added; the delegate is not owned.
    bool AddDelegate(IKeypadDelegate* d);
    void RemoveDelegate(IKeypadDelegate* d);
    void RemoveAllDelegates();
    bool HasDelegate(const IKeypadDelegate* d) const;

    void KeyBackClicked();
    void KeyMenuClicked();
    void WindowsKeyClicked(int type, int key, int param);

private:
    DelegateList<IKeypadDelegate> m_delegates;
};

}  // namespace engine
