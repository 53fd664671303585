/*
 * Holds the refusal texts and turns script marks into typed objects. Item traces a refusal itself,
 * while Effect and Window return null silently, so their callers choose the text and call Trace or
 * TraceNumber.
 */
#include "ObjRefusals.h"

#include <cstring>
#include <string>

#include "ITrace.h"
#include "Magic/IAnimationView.h"
#include "MapItem/MapItem.h"
#include "ScriptMark.h"
#include "XWindow.h"

namespace {

// Indexed by ObjRefusal, so the order must match the enum; a missing row would leave a null that
// Trace then searches. The spelling and double spaces are part of the traced text.
const char* const kTexts[OR_COUNT] = {
    "invalid mark. Function: IPY_GAMEOBJ::%s",
    "invalid mark. Function:  IPY_GAMEOBJ::Move",
    "objmark %s wrong: is not a obj.",
    "invalid mark. Function: IPY_GAMEOBJ::PlayFlyEffect dir:%s error",
    "MapView Is NULL!",
    "effectMark invalid.create effect falied!",
    "%s  play failed!",
    "IPY_GAMEPROCESS::RemoveProcessEffectObj:invalid mark!",
    "Function SetLayerScrollConfficent: param mark = 0!",
    "CreateCloudFormj [%s]faild!, please check it!",
    "Function : AddScreenEffectShowWnd;   current operation window %s not find",
};

}  // namespace

const char* ObjRefusals::Text(ObjRefusal which) { return which >= 0 && which < OR_COUNT ? kTexts[which] : ""; }

void ObjRefusals::Trace(ObjRefusal which, const char* arg) {
    if (!g_pTrace) return;
    const char* text = Text(which);
    // Only a text with a %s is used as the format, with null replaced by an empty string; the
    // others are printed as data.
    if (std::strstr(text, "%s"))
        g_pTrace->TraceErrorLn(text, arg ? arg : "");
    else
        g_pTrace->TraceErrorLn("%s", text);
}

void ObjRefusals::TraceNumber(ObjRefusal which, long long value) { Trace(which, std::to_string(value).c_str()); }

IMapItemView* ObjRefusals::Item(intptr_t mark, const char* op) {
    IMapItemView* item = LookupMarkAs<IMapItemView>(mark, "IMapItemView");
    if (item == nullptr) {
        // Move has a row of its own because its text differs by a second space.
        if (op && std::strcmp(op, "Move") == 0)
            Trace(OR_OBJ_MARK_MOVE);
        else
            Trace(OR_OBJ_MARK, op);
    }
    return item;
}

IAnimationView* ObjRefusals::Effect(intptr_t mark) { return LookupMarkAs<IAnimationView>(mark, "IAnimationView"); }

XWindow* ObjRefusals::Window(intptr_t mark) { return LookupMarkAs<XWindow>(mark, "XWindow"); }
