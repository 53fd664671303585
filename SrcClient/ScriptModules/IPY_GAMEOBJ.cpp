/*
 * Lets scripts create, move, animate and decorate the objects on the map, which they name by
 * integer marks. Most calls resolve the mark to a map item, and those that need a creature go on
 * to lock its creature view; a mark that leads nowhere ends the call with no effect or a default
 * result. Creation, removal and drawing order go through the global gp instead, which may be null
 * and is tested before use. Flying effects are handed to the display manager that gp supplies.
 */
#include "IPY_GAMEOBJ.h"

#include <string>
#include <vector>

#include "Creature/ICreatureView.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "Magic/FlyMagicObject.h"
#include "Magic/HeadAniObject.h"
#include "MapItem/MapItem.h"
#include "ObjRefusals.h"
#include "ScriptMark.h"
#include "XWindow.h"

namespace {

IpyPos Pos(int x, int y) {
    IpyPos pos;
    pos.PosX = x;
    pos.PosY = y;
    return pos;
}

// The creature view of a live item; empty (the mark text traced for a dead mark) otherwise.
boost::shared_ptr<ICreatureView> Creature(intptr_t mark, const char* op) {
    IMapItemView* item = ObjRefusals::Item(mark, op);
    // The result is a shared pointer, so the creature stays alive for as long as the caller holds
    // it, even if the call it makes drops the object elsewhere.
    return item ? item->LockCreatureView() : boost::shared_ptr<ICreatureView>();
}

// The same, tracing the mark text also for an item that is not a creature.
boost::shared_ptr<ICreatureView> CreatureOrTrace(intptr_t mark, const char* op) {
    IMapItemView* item = ObjRefusals::Item(mark, op);
    // The dead mark has already been traced by Item, so leaving here keeps it to one message; the
    // trace below is for a live item that is no creature.
    if (item == nullptr) return {};
    boost::shared_ptr<ICreatureView> creature = item->LockCreatureView();
    if (!creature) ObjRefusals::Trace(OR_OBJ_MARK, op);
    return creature;
}

// A mark is only a number and keeps no object alive. A script can hold one for longer than the
// object exists, which is why every function here resolves its mark anew.
intptr_t ItemMark(const boost::shared_ptr<IMapItemView>& item) { return MakeMark(item.get()); }

}  // namespace

intptr_t IPY_GAMEOBJ::CreateHeroModel(int id, const char* resId, int x, int y, const char* headForm) {
    if (!gp) return 0;
    boost::shared_ptr<ICreatureView> hero =
        gp->BuildHeroModel(id, resId ? resId : "", XPoint(x, y), headForm ? headForm : "");
    // The cast matters: marks are looked up here as IMapItemView, and the address of that base
    // part can differ from that of the ICreatureView. A null hero stays null through the cast.
    return MakeMark(static_cast<IMapItemView*>(hero.get()));
}

// CreatePlayer and CreateNpc both end up here with a fixed class, so the null handling of gp and
// of the two strings lives in this one place.
intptr_t IPY_GAMEOBJ::CreateObjModel(int thingClass, int id, const char* resId, int x, int y, const char* headForm) {
    if (!gp) return 0;
    return ItemMark(gp->CreateObjModel(enThing_Class(thingClass), id, resId ? resId : "", XPoint(x, y),
                                       headForm ? headForm : ""));
}

intptr_t IPY_GAMEOBJ::CreatePlayer(int id, const char* resId, int x, int y, const char* headForm) {
    return CreateObjModel(gotPlayer, id, resId, x, y, headForm);
}

intptr_t IPY_GAMEOBJ::CreateNpc(int id, const char* resId, int x, int y, const char* headForm) {
    return CreateObjModel(gotNPC, id, resId, x, y, headForm);
}

// An object is identified by class and id together. The script gives the class first, whereas
// DestroyThing wants the id first.
void IPY_GAMEOBJ::DestoryObj(int thingClass, int id) {
    if (gp) gp->DestroyThing(id, enThing_Class(thingClass));
}

// Uses the mark only to read the id and class, then removes the object by that pair as DestoryObj
// does. The item pointer must not be used after the call, as the object may be gone.
void IPY_GAMEOBJ::DestoryObjByMark(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "DestoryObjByMark");
    if (item && gp) gp->DestroyThing(item->GetPyObjID(), item->GetThingClass());
}

void IPY_GAMEOBJ::SetObjTopTheView(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "SetObjTopTheView");
    if (item && gp) gp->SetThingTop(item->GetPyObjID(), item->GetThingClass());
}

void IPY_GAMEOBJ::RemoveObjTopTheView(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "RemoveObjTopTheView");
    if (item && gp) gp->RemoveThingTop(item->GetPyObjID(), item->GetThingClass());
}

// A dead mark gives 0, so an object whose id is 0 can't be told from one that no longer exists.
int IPY_GAMEOBJ::GetObjIDByMark(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "GetObjIDByMark");
    return item ? int(item->GetPyObjID()) : 0;
}

int IPY_GAMEOBJ::GetObjTypeByMark(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "GetObjTypeByMark");
    return item ? int(item->GetThingClass()) : 0;
}

// The speed decides what happens: 0 makes the creature stand and returns a default position, -1
// moves it at its present speed, and another value such as 300 is set as the new speed before it
// moves.
IpyPos IPY_GAMEOBJ::Move(intptr_t mark, int x, int y, int speed, bool turn) {
    boost::shared_ptr<ICreatureView> creature = Creature(mark, "Move");
    if (!creature) return IpyPos();
    // Comes before the test for speed 0, so the turn setting is updated even by a call that only
    // stops the creature.
    creature->SetChangeDir(turn);
    if (speed == 0) {
        creature->Stand();
        return IpyPos();
    }
    // The speed has to be in place before MoveTo starts the walk.
    if (speed != -1) creature->SetSpeed(speed);
    const XPoint last = creature->MoveTo(XPoint(x, y), enCreatureDir(8), 0);
    // The script gets the point MoveTo reports, which need not be the x and y it asked for.
    return Pos(last.x, last.y);
}

IpyPos IPY_GAMEOBJ::MoveToObj(int, int, int, int) { return IpyPos(); }

// Has the creature stand, as Move does for speed 0, but leaves the turn setting alone.
void IPY_GAMEOBJ::StopMove(intptr_t mark) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "StopMove")) c->Stand();
}

bool IPY_GAMEOBJ::IsMoving(intptr_t mark) {
    boost::shared_ptr<ICreatureView> c = Creature(mark, "IsMoving");
    return c && c->IsMoving();
}

int IPY_GAMEOBJ::PosX(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "PosX");
    return item ? item->GetTile().x : 0;
}

// Gives the same tile coordinate as PosX; the two differ only in the name passed on for a refusal.
// GetPosY and PosY are paired in the same way, so a change to one belongs in both.
int IPY_GAMEOBJ::GetPosX(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "GetPosX");
    return item ? item->GetTile().x : 0;
}

int IPY_GAMEOBJ::PosY(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "PosY");
    return item ? item->GetTile().y : 0;
}

int IPY_GAMEOBJ::GetPosY(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "GetPosY");
    return item ? item->GetTile().y : 0;
}

// The move goes through the map view, which is given the item itself as a shared pointer, rather
// than through the creature. It therefore works for items that are not creatures, and does nothing
// while there is no map view.
void IPY_GAMEOBJ::SetObjPos(intptr_t mark, int x, int y) {
    IMapItemView* item = ObjRefusals::Item(mark, "SetObjPos");
    if (item == nullptr || !gp) return;
    if (IMapView* view = gp->GetMapView()) view->MoveItem(XPoint(x, y), item->GetSharedPtr());
}

IpyPos IPY_GAMEOBJ::GetDrawOffset(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "GetDrawOffset");
    if (item == nullptr) return IpyPos();
    const XPoint offset = item->GetDrawOffset();
    return Pos(offset.x, offset.y);
}

void IPY_GAMEOBJ::SetDrawOffset(intptr_t mark, int x, int y) {
    if (IMapItemView* item = ObjRefusals::Item(mark, "SetDrawOffset")) item->SetDrawOffset(XPoint(x, y));
}

void IPY_GAMEOBJ::SetObjDir(intptr_t mark, int dir, bool) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "SetObjDir")) c->SetDirection(enCreatureDir(dir));
}

// Three kinds of answer: 0 for a dead mark, -1 for a live item that is not a creature, otherwise
// the direction. A plain 0 may thus also be a real direction.
int IPY_GAMEOBJ::GetObjDir(intptr_t mark) {
    IMapItemView* item = ObjRefusals::Item(mark, "GetObjDir");
    if (item == nullptr) return 0;
    boost::shared_ptr<ICreatureView> c = item->LockCreatureView();
    return c ? int(c->GetDirection()) : -1;
}

void IPY_GAMEOBJ::SetCanSelect(intptr_t mark, bool selectable) {
    IMapItemView* item = ObjRefusals::Item(mark, "SetCanSelect");
    if (item == nullptr) return;
    // The flag has the opposite sense to the parameter: an item carrying flag 2 is one that can't
    // be selected, so making it selectable removes the flag.
    if (selectable)
        item->RemoveFlag(2);
    else
        item->AddFlag(2);
}

void IPY_GAMEOBJ::SetObjBoundingOffset(intptr_t mark, int x, int y) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "SetObjBoundingOffset")) c->SetBoundingOffset(XPoint(x, y));
}

void IPY_GAMEOBJ::AddObjShake(int, int, int, int) {}

void IPY_GAMEOBJ::SetObjAnimation(intptr_t mark, int action, int loopMode, float speed) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "SetObjAnimation"))
        c->SetCurrentAction(enCreatureAction(action), enActionLoopMode(loopMode), speed);
}

// Here the action is found by name, while SetObjAnimation takes its number. The view is called v
// because c is already one of the parameters.
void IPY_GAMEOBJ::SetObjAnimationByName(intptr_t mark, const char* name, int a, int b, int c, int d) {
    if (boost::shared_ptr<ICreatureView> v = Creature(mark, "SetObjAnimationByName"))
        v->PlayAction(name ? name : "", a, b, c, d);
}

void IPY_GAMEOBJ::PauseAction(intptr_t mark, int action, bool pause, int option, int frame) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "PauseAction"))
        c->PauseAction(enCreatureAction(action), pause, enActionPauseOption(option), frame);
}

bool IPY_GAMEOBJ::IsCurrentActionPaused(intptr_t mark) {
    boost::shared_ptr<ICreatureView> c = Creature(mark, "IsCurrentActionPaused");
    return c && c->IsCurrentActionPaused();
}

int IPY_GAMEOBJ::GetObjAnimation(intptr_t mark) {
    boost::shared_ptr<ICreatureView> c = Creature(mark, "GetObjAnimation");
    return c ? int(c->GetCurrentAction()) : 0;
}

int IPY_GAMEOBJ::GetObjLastAnimation(intptr_t mark) {
    boost::shared_ptr<ICreatureView> c = Creature(mark, "GetObjLastAnimation");
    return c ? int(c->GetLastAction()) : 0;
}

bool IPY_GAMEOBJ::IsRealPlayAction(intptr_t mark) {
    boost::shared_ptr<ICreatureView> c = Creature(mark, "IsRealPlayAction");
    return c && c->IsRealPlayAction();
}

bool IPY_GAMEOBJ::IsRealPlayLastAction(intptr_t mark) {
    boost::shared_ptr<ICreatureView> c = Creature(mark, "IsRealPlayLastAction");
    return c && c->IsRealPlayLastAction();
}

void IPY_GAMEOBJ::SetCurAniPlaySpeed(intptr_t mark, float speed) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "SetCurAniPlaySpeed")) c->SetCurAniPlaySpeed(speed);
}

void IPY_GAMEOBJ::SetObjEffectPlaySpeed(intptr_t mark, float speed) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "SetObjEffectPlaySpeed")) c->SetMagicPlaySpeed(speed);
}

// Uses CreatureOrTrace, as the two scale functions below do, so a live item that is not a creature
// is reported instead of being passed over quietly.
void IPY_GAMEOBJ::SetObjModelDrawCxt(intptr_t mark, int alpha, bool flag, float speed) {
    if (boost::shared_ptr<ICreatureView> c = CreatureOrTrace(mark, "SetObjModelDrawCxt")) {
        // Clears what earlier calls added before adding the new entry. Without this step, repeated
        // calls would pile up instead of replacing one another.
        c->ClearAlpha();
        c->AddAlpha(alpha, flag, speed);
    }
}

void IPY_GAMEOBJ::SetObjModelScal(intptr_t mark, float scale) {
    if (boost::shared_ptr<ICreatureView> c = CreatureOrTrace(mark, "SetObjModelScal")) c->SetScal(scale);
}

void IPY_GAMEOBJ::SetObjTouyingScal(intptr_t mark, float scale) {
    if (boost::shared_ptr<ICreatureView> c = CreatureOrTrace(mark, "SetObjTouyingScal")) c->SetTouYingScal(scale);
}

void IPY_GAMEOBJ::ChangeObjPartColor(intptr_t mark, int part, int red, int green, int blue) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "ChangeObjPartColor")) {
        // Each channel keeps its low eight bits, so values wrap instead of being clamped: 255
        // stays, 256 becomes 0.
        WPixel colour(red & 0xff, green & 0xff, blue & 0xff);
        c->ChangePartColor(enCreaturePart(part), colour, false);
    }
}

void IPY_GAMEOBJ::ChangObjPartRes(intptr_t mark, int part, const char* resource) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "ChangObjPartRes"))
        c->ChangeModule(enCreaturePart(part), resource ? resource : "");
}

// Differs from AddActEffect only in the second and third flags passed to CreateAttachObject: true,
// false here and false, true there. Changes to the other arguments should be made in both.
void IPY_GAMEOBJ::AddNoneActEffect(intptr_t mark, const char* effect, int a, float scale, int b) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "AddNoneActEffect"))
        c->CreateAttachObject(effect ? effect : "", true, true, false, a, scale, b);
}

void IPY_GAMEOBJ::AddActEffect(intptr_t mark, const char* effect, int a, float scale, int b) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "AddActEffect"))
        c->CreateAttachObject(effect ? effect : "", true, false, true, a, scale, b);
}

// RemoveAllAttach is given no effect name, so a script can't use this to take off one chosen
// effect.
void IPY_GAMEOBJ::ClearNoneActEffect(intptr_t mark) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "ClearNoneActEffect")) c->RemoveAllAttach();
}

// The period comes last in the script's call but first in the view's: 1, 2, 500 is passed on as
// 500, 1, 2.
void IPY_GAMEOBJ::AddShadowEffect(intptr_t mark, int a, int b, int period) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "AddShadowEffect")) c->AddShadowEffect(period, a, b);
}

void IPY_GAMEOBJ::RemoveShadowEffect(intptr_t mark) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "RemoveShadowEffect")) c->RemoveShadowEffect();
}

// The colour comes first in the view's call, built from the three masked channels, with the two
// floats after it. As all the trailing values are ints, a mix-up in their order would compile
// unnoticed.
void IPY_GAMEOBJ::AddHurtEffect(intptr_t mark, float f1, float f2, int red, int green, int blue, int c, int d,
                                int e) {
    if (boost::shared_ptr<ICreatureView> v = Creature(mark, "AddHurtEffect"))
        v->AddHurtEffect(WPixel(red & 0xff, green & 0xff, blue & 0xff), f1, f2, c, d, e);
}

// Splits UTF-8 text into characters: a lead byte and its continuation bytes. A stray
// continuation byte stands alone.
std::vector<std::string> SplitUtf8(const std::string& text) {
    std::vector<std::string> out;
    // Each pass takes at least one byte, so the loop ends on any input; empty text gives an empty
    // list.
    for (size_t k = 0; k < text.size();) {
        size_t n = 1;
        // The length test comes first so that no byte past the end is read. The lead byte test
        // stops a plain character from swallowing a stray continuation byte, and n stops at 4. For
        // the bytes 41 E4 B8 AD the first pass takes 41 alone and the second takes the other
        // three, giving two characters.
        while (k + n < text.size() && (static_cast<unsigned char>(text[k + n]) & 0xC0) == 0x80 &&
               (static_cast<unsigned char>(text[k]) & 0xC0) == 0xC0 && n < 4)
            ++n;
        out.push_back(text.substr(k, n));
        k += n;
    }
    return out;
}

// Describes an animation above a creature's head: motion and fading values are copied first, then
// the pictures are added in order. Two refusals are kept apart: a mark that leads to no item is
// traced by function name, while an item that is not a creature is traced with the mark's number.
void IPY_GAMEOBJ::ShowHeadTextureAni(intptr_t mark, const tagIPYShowHeadAni& info) {
    IMapItemView* item = LookupMarkAs<IMapItemView>(mark, "IMapItemView");
    if (item == nullptr) {
        ObjRefusals::Trace(OR_OBJ_MARK, "ShowHeadTextureAni");
        return;
    }
    HeadAniInfo ani;
    ani.scale = info.baseScal;
    ani.scaleSpeed = info.appScalSpeed;
    ani.alpha = info.alpha;
    ani.alphaSpeed = info.appAlphaSpeed;
    ani.xSpeed = info.fXSpeed;
    ani.ySpeed = info.fYSpeed;
    ani.disappearType = info.disappearType;
    ani.disappearScaleSpeed = info.disappScalSpeed;
    ani.disappearAlphaSpeed = info.disappAlphaSpeed;
    ani.disappearXSpeed = info.disappXSpeed;
    ani.disappearYSpeed = info.disappYSpeed;
    ani.existTime = info.existTime;
    ani.effectMark = info.pEffectMark;
    // The single texture, if given, goes in before the character pictures, so it comes first in
    // the sequence.
    if (!info.pTexResPath.empty()) ani.AddPicture(info.pTexResPath);
    // Every character of the text names one picture file. No separator is put in, so the directory
    // must end with its own: "num/" with the text "12" gives "num/1.png" and "num/2.png". Empty
    // text adds nothing.
    for (const std::string& ch : SplitUtf8(info.pFlowText)) ani.AddPicture(info.pFlowDirectory + ch + ".png");
    boost::shared_ptr<ICreatureView> creature = item->LockCreatureView();
    if (!creature) {
        ObjRefusals::TraceNumber(OR_NOT_OBJ, static_cast<long long>(mark));
        return;
    }
    // The view gets the address of a local, which is gone once this function returns.
    creature->AddHeadAni(&ani);
}

intptr_t IPY_GAMEOBJ::GetObjHeadFormMark(intptr_t mark) {
    boost::shared_ptr<ICreatureView> c = Creature(mark, "GetObjHeadFormMark");
    return c ? MakeMark(c->GetHeadWndMark()) : 0;
}

void IPY_GAMEOBJ::SetHeadFormPosOffset(intptr_t mark, int x, int y) {
    if (boost::shared_ptr<ICreatureView> c = Creature(mark, "SetHeadFormPosOffset"))
        c->SetHeadWndPosOffset(XPoint(x, y));
}

// Launches one flying effect and returns a mark for it, or 0 if it was refused or could not be
// made. The target is optional, while a direction that is too large or a missing display manager
// ends the call.
intptr_t IPY_GAMEOBJ::PlayFlyEffect(const tagFlyMagicInfo& info) {
    boost::shared_ptr<ICreatureView> target;
    if (info.destObjMark != 0) {
        // A mark that is dead or belongs to something other than a creature leaves the target
        // empty, just as a mark of 0 does, and the effect is still played.
        if (IMapItemView* item = LookupMarkAs<IMapItemView>(info.destObjMark, "IMapItemView"))
            target = item->LockCreatureView();
    }
    // Direction 31 is accepted and 32 is the first to be refused. The test comes before anything
    // is built or played, so a refusal leaves nothing behind.
    if (info.dir > 31) {
        ObjRefusals::TraceNumber(OR_FLY_DIR, info.dir);
        return 0;
    }
    FlyMagicInfo fly;
    fly.effectId = info.effectMark;
    fly.target = target;
    fly.speed = info.speed;
    fly.maxFlyTime = info.maxFlyTime;
    fly.direction = info.dir;
    fly.eventX = info.enevtPosX;
    fly.eventY = info.enevtPosY;
    // The path is a flat list of x and y in turn, read two at a time: 10, 20, 30, 40, 50 gives the
    // points (10, 20) and (30, 40), and the odd last number is dropped. Writing k + 1 on the left
    // avoids size() - 1, which would wrap round to a huge value for an empty path.
    for (size_t k = 0; k + 1 < info.flyPath.size(); k += 2)
        fly.path.push_back(XPoint(info.flyPath[k], info.flyPath[k + 1]));
    IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr;
    if (display == nullptr) return 0;
    boost::shared_ptr<FlyMagicObject> made = display->PlayFlyMagicObject(fly);
    // The mark is made from the IAnimationView part, not from an IMapItemView, so it is a
    // different kind of mark from those the object functions above look up.
    return MakeMark(static_cast<IAnimationView*>(made.get()));
}

// Returns no mark, so the script gets no handle on the effects it starts here. If there is no
// display manager, the group is filled in and then dropped without a trace.
void IPY_GAMEOBJ::PlayFlyGroupMagicEffect(const tagFlyGroupMagicInfo& info) {
    FlyMagicGroupInfo group;
    group.begin = XPoint(info.beginPosX, info.beginPosY);
    group.end = XPoint(info.destPosX, info.destPosY);
    group.walkDistance = info.walkDis;
    group.loopCount = info.effectPlayNum;
    group.effectIds = info.flyEffectVec;
    if (IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr) display->PlayFlyGroupMagicObject(group);
}
