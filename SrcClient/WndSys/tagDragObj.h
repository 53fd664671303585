#pragma once
// The one drag record of the program: the item slot a drag started from and the slot it
// was dropped on, with their kinds, places and user data. Empty while no drag runs.
#include <cstdint>

#include "XWindow.h"

typedef int32_t eDragObjType;
typedef int32_t eDragObjPlace;

struct tagDragObj {
    eDragObjType senderType = 0;
    eDragObjPlace senderPlace = 0;
    int32_t senderUserData = 0;
    eDragObjType recverType = 0;
    eDragObjPlace recverPlace = 0;
    int32_t recverUserData = 0;
    XWindow* sender = nullptr;
    XWindow* recver = nullptr;
    uint8_t flagA = 0;
    uint8_t flagB = 0;

    void Clear() { *this = tagDragObj(); }
    bool IsEmpty() const { return sender == nullptr; }
    void SetSender(XWindow* box, eDragObjType type, eDragObjPlace place) {
        sender = box;
        senderRef = box ? box->weak_from_this() : XWindowWeak();
        senderType = type;
        senderPlace = place;
        senderUserData = box ? int32_t(box->GetUserData()) : 0;
    }
    void SetRecver(XWindow* box, eDragObjType type, eDragObjPlace place) {
        recver = box;
        recverType = type;
        recverPlace = place;
        recverUserData = box ? int32_t(box->GetUserData()) : 0;
    }
    // The sender while it still exists.
    XWindowPtr LiveSender() const { return senderRef.lock(); }

private:
    XWindowWeak senderRef;
};

extern tagDragObj g_GlobalTagObj;
