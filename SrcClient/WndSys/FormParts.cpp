/*
 * Builds the form's own window first, because the sub-objects are created with it as parent; a
 * sub-object that cannot be fetched ends the loop, leaving the children already made in place.
 */
#include "FormParts.h"

#include "WndSystem.h"
#include "script/IResScript.h"

bool BuildFormWithParts(WndSystem* system, XWindow* self, XWindow* parent, IResObject* obj) {
    if (!system || !self || !parent || !obj) return false;
    if (!system->CreateXWindow(parent, obj, std::string(), self, false)) return false;
    const int count = obj->GetSubObjectCount();
    for (int i = 0; i < count; ++i) {
        IResObject* sub = obj->GetSubObjectByIndex(i, false);
        if (!sub) return false;
        system->CreateXWindow(self, sub, std::string(), nullptr, false);
    }
    return true;
}
