/*
 * Declares an interface that works by handle: a Create call hands back an integer mark, and
 * methods such as StopMove or SetObjAnimation take that mark in place of a pointer. A script
 * therefore creates an item first, keeps its mark and passes it until the item is removed, either
 * by mark or by class and id. The helper that splits text sits behind the SWIG check, so C++ code
 * sees it while the wrapper generator does not.
 */
#pragma once
// The script interface class of module _IPY_GAMEOBJ: creates map items through the shell
// and drives them by object mark. No state of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "IpyStructs.h"

class IPY_GAMEOBJ {
public:
    IPY_GAMEOBJ() {}
    // Virtual, so deleting a derived object through a pointer to this class runs the derived
    // destructor too. The other methods are not virtual and cannot be overridden through such a
    // pointer.
    virtual ~IPY_GAMEOBJ() {}

    // Creating and removing items; the marks are 0 when none was made.
    intptr_t CreateHeroModel(int id, const char* resId, int x, int y, const char* headForm);
    // The one Create method that takes the thing class from the caller. The same class and id pair
    // is what DestoryObj expects later, so keep both if the mark is not stored.
    intptr_t CreateObjModel(int thingClass, int id, const char* resId, int x, int y, const char* headForm);
    intptr_t CreatePlayer(int id, const char* resId, int x, int y, const char* headForm);
    intptr_t CreateNpc(int id, const char* resId, int x, int y, const char* headForm);
    void DestoryObj(int thingClass, int id);
    void DestoryObjByMark(intptr_t mark);
    void SetObjTopTheView(intptr_t mark);
    void RemoveObjTopTheView(intptr_t mark);
    int GetObjIDByMark(intptr_t mark);
    int GetObjTypeByMark(intptr_t mark);

    // Position and movement.
    IpyPos Move(intptr_t mark, int x, int y, int speed = -1, bool turn = true);
    IpyPos MoveToObj(int, int, int, int);
    void StopMove(intptr_t mark);
    bool IsMoving(intptr_t mark);
    int PosX(intptr_t mark);
    int GetPosX(intptr_t mark);
    int PosY(intptr_t mark);
    int GetPosY(intptr_t mark);
    void SetObjPos(intptr_t mark, int x, int y);
    IpyPos GetDrawOffset(intptr_t mark);
    void SetDrawOffset(intptr_t mark, int x, int y);
    void SetObjDir(intptr_t mark, int dir, bool turn = true);
    int GetObjDir(intptr_t mark);
    void SetCanSelect(intptr_t mark, bool selectable);
    void SetObjBoundingOffset(intptr_t mark, int x, int y);
    void AddObjShake(int, int, int, int);

    // Actions, speeds and looks.
    void SetObjAnimation(intptr_t mark, int action, int loopMode, float speed = 1.0f);
    // Defaults fill from the right, so a value for d can only be given together with a, b and c. A
    // call with just mark and name passes -1, -1, -1 and 10000.
    void SetObjAnimationByName(intptr_t mark, const char* name, int a = -1, int b = -1, int c = -1, int d = 10000);
    void PauseAction(intptr_t mark, int action, bool pause, int option = 0, int frame = 0);
    bool IsCurrentActionPaused(intptr_t mark);
    int GetObjAnimation(intptr_t mark);
    int GetObjLastAnimation(intptr_t mark);
    bool IsRealPlayAction(intptr_t mark);
    bool IsRealPlayLastAction(intptr_t mark);
    void SetCurAniPlaySpeed(intptr_t mark, float speed = 1.0f);
    void SetObjEffectPlaySpeed(intptr_t mark, float speed = 1.0f);
    void SetObjModelDrawCxt(intptr_t mark, int alpha = 255, bool flag = true, float speed = 2.0f);
    void SetObjModelScal(intptr_t mark, float scale = 1.0f);
    void SetObjTouyingScal(intptr_t mark, float scale = 1.0f);
    void ChangeObjPartColor(intptr_t mark, int part, int red, int green, int blue);
    void ChangObjPartRes(intptr_t mark, int part, const char* resource);

    // Effects, head window and flights.
    void AddNoneActEffect(intptr_t mark, const char* effect, int a = 1, float scale = -1.0f, int b = 0);
    void AddActEffect(intptr_t mark, const char* effect, int a = 1, float scale = -1.0f, int b = 0);
    void ClearNoneActEffect(intptr_t mark);
    void AddShadowEffect(intptr_t mark, int a = 1000, int b = 110, int period = 100);
    void RemoveShadowEffect(intptr_t mark);
    void AddHurtEffect(intptr_t mark, float f1, float f2, int red, int green, int blue, int c, int d = 1000,
                       int e = 110);
    void ShowHeadTextureAni(intptr_t mark, const tagIPYShowHeadAni& info);
    intptr_t GetObjHeadFormMark(intptr_t mark);
    void SetHeadFormPosOffset(intptr_t mark, int x, int y);
    intptr_t PlayFlyEffect(const tagFlyMagicInfo& info);
    void PlayFlyGroupMagicEffect(const tagFlyGroupMagicInfo& info);
};

#ifndef SWIG
// UTF-8 text cut into characters, one text each; a stray byte stands alone.
std::vector<std::string> SplitUtf8(const std::string& text);
#endif
