#pragma once
// The refusal texts of modules _IPY_GAMEWORLD, _IPY_GAMEOBJ and _IPY_GAMEPROCESS, one
// table for all three, and the lookups that turn a mark into a live object or trace the
// refusal. A mark of 0, an unknown mark, a mark of an object already destroyed and a
// mark of another kind are refused alike, with the same text; nothing is dereferenced.
#include <cstdint>

class IMapItemView;
class IAnimationView;
class XWindow;

enum ObjRefusal {
    OR_OBJ_MARK,          // "invalid mark. Function: IPY_GAMEOBJ::%s" (operation)
    OR_OBJ_MARK_MOVE,     // "invalid mark. Function:  IPY_GAMEOBJ::Move"
    OR_NOT_OBJ,           // "objmark %s wrong: is not a obj." (mark in decimal)
    OR_FLY_DIR,           // "invalid mark. Function: IPY_GAMEOBJ::PlayFlyEffect dir:%s error" (dir)
    OR_NO_MAP_VIEW,       // "MapView Is NULL!"
    OR_EFFECT_CREATE,     // "effectMark invalid.create effect falied!"
    OR_EFFECT_PLAY,       // "%s  play failed!" (effect name)
    OR_EFFECT_MARK,       // "IPY_GAMEPROCESS::RemoveProcessEffectObj:invalid mark!"
    OR_LAYER_MARK,        // "Function SetLayerScrollConfficent: param mark = 0!"
    OR_CLOUD_FORM,        // "CreateCloudFormj [%s]faild!, please check it!" (form name)
    OR_FADE_WINDOW,       // "Function : AddScreenEffectShowWnd;   current operation window %s not find" (mark)
    OR_COUNT
};

namespace ObjRefusals {

// The format of one refusal.
const char* Text(ObjRefusal which);

// Traces one refusal; `arg` fills the text's %s (null for none).
void Trace(ObjRefusal which, const char* arg = nullptr);
// The same with a number in decimal.
void TraceNumber(ObjRefusal which, long long value);

// The live map item of the mark; null, with the object module's mark text of `op`
// traced, otherwise.
IMapItemView* Item(intptr_t mark, const char* op);
// The live effect view of the mark, or the live window; null (nothing traced) otherwise.
IAnimationView* Effect(intptr_t mark);
XWindow* Window(intptr_t mark);

}  // namespace ObjRefusals
