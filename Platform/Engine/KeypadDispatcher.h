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
    static KeypadDispatcher* getInstance();

    // False for null or a delegate already added; the delegate is not owned.
    bool addDelegate(IKeypadDelegate* d);
    void removeDelegate(IKeypadDelegate* d);
    void removeAllDelegates();
    bool hasDelegate(const IKeypadDelegate* d) const;

    void keyBackClicked();
    void keyMenuClicked();
    void windowsKeyClicked(int type, int key, int param);

private:
    DelegateList<IKeypadDelegate> m_delegates;
};

}  // namespace engine
