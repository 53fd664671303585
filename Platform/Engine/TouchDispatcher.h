#pragma once
// Multi-touch input: the host (or a test) injects touches on the main thread and every
// registered delegate gets them, lowest priority number first.
#include <vector>

#include "Engine/DelegateList.h"

namespace engine {

// One touch: the engine's touch id and its location in GL-view pixels, origin top-left, y down.
struct Touch {
    int id;
    float x;
    float y;
};
using TouchList = std::vector<Touch>;

class ITouchDelegate {
public:
    virtual void touchesBegan(const TouchList&) {}
    virtual void touchesMoved(const TouchList&) {}
    virtual void touchesEnded(const TouchList&) {}
    virtual void touchesCancelled(const TouchList&) {}

protected:
    ~ITouchDelegate() = default;
};

class TouchDispatcher {
public:
    static TouchDispatcher* getInstance();

    // A standard (multi-touch) delegate; false for null or one already added. The delegate
    // is not owned: it removes itself before it goes.
    bool addStandardDelegate(ITouchDelegate* d, int priority);
    void removeDelegate(ITouchDelegate* d);
    void removeAllDelegates();
    bool hasDelegate(const ITouchDelegate* d) const;

    // Each delegate gets the whole list, in the list's order; an empty list is dropped.
    void touchesBegan(const TouchList& touches);
    void touchesMoved(const TouchList& touches);
    void touchesEnded(const TouchList& touches);
    void touchesCancelled(const TouchList& touches);

private:
    void dispatch(const TouchList& touches, void (ITouchDelegate::*fn)(const TouchList&));
    DelegateList<ITouchDelegate> m_delegates;
};

}  // namespace engine
