/*
 * Declares the abstract creature interface on top of IMapItemView, with the constants and the path
 * type its calls use. CreatureView implements it, and MoveController does the walking behind such
 * a view. Most calls are pure virtual; the few with a body answer false, an empty pointer or
 * nothing, so an implementation may leave them out. Action, direction and part values also serve
 * as array indexes, so their numbers and order must not be changed on their own.
 */
#pragma once
// What the scripts and the client see of a creature on the map: actions, directions,
// walking, looks, visibility and timed effects.
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "MapItem/MapItem.h"
#include "TTick.h"
#include "XGeometry.h"

class AniGroup;
class AttachMagicObject;
class CreatureActionState;
class XWindow;
struct CreatureViewConfig;
struct HeadAniInfo;

// 33 means no action.
enum enCreatureAction : int {
    CA_STAND_PEACE = 0,
    CA_STAND_FIGHT = 1,
    CA_RUN_PEACE = 2,
    CA_RUN_FIGHT = 3,
    CA_DIE = 4,
    CA_BEHIT = 5,
    CA_ATTACK = 6,
    CA_MAGIC_ATTACK1 = 7,
    CA_MAGIC_ATTACK2 = 8,
    CA_AGAINST = 9,
    CA_MISS = 10,
    CA_DEPRESS = 11,
    CA_HAPPY = 12,
    // The numbers 14 to 32 have no name here but are still valid actions, since they lie below
    // CA_COUNT.
    CA_SKILL0 = 13,
    CA_COUNT = 33,
    // Equal to CA_COUNT on purpose of range tests: a check for action < CA_COUNT also turns away
    // "no action".
    CA_NONE = 33,
};

// Clockwise from up; 5 to 7 are drawn mirrored; 8 means none.
enum enCreatureDir : int {
    // MoveController's velocity table has one row for each direction in this order, from up (0,
    // -h) round to up-left.
    CD_UP = 0,
    CD_UP_RIGHT = 1,
    CD_RIGHT = 2,
    CD_DOWN_RIGHT = 3,
    CD_DOWN = 4,
    // The mirrored directions must stay next to each other, because the bounding box code tests
    // them as one range from here to CD_UP_LEFT.
    CD_DOWN_LEFT = 5,
    CD_LEFT = 6,
    CD_UP_LEFT = 7,
    // Lies just past the last table row, so it must be filtered out before indexing.
    // MoveController::GetCurSpeed answers zero speed for it.
    CD_NONE = 8,
};

enum enCreaturePart : int {
    CP_BODY = 0,
    CP_WEAPON = 1,
    CP_BACK_EQUIP = 2,
    CP_RIDE_EQUIP = 3,
    // DrawParts loops over four draw slots with a literal 4, so a new part needs a change there as
    // well.
    CP_COUNT = 4,
};

// Kind 1 marks a selected creature.
enum enPaletteType : int {
    PT_NORMAL = 0,
    PT_SELECTED = 1,
    // Kinds 2 to 6 have no name here but count as palette kinds.
    PT_COUNT = 7,
};

// 0 repeats with script events, 1 repeats silently, any other value holds the last frame.
enum enActionLoopMode : int {
    ALM_LOOP_EVENTS = 0,
    ALM_LOOP = 1,
    ALM_HOLD = 2,
};

// Where a paused action is held: first frame, last frame, a given frame, or unchanged.
enum enActionPauseOption : int {
    APO_FIRST = 0,
    APO_LAST = 1,
    APO_FRAME = 2,
    // The numbering jumps from 2 to 4; 3 is not an option.
    APO_KEEP = 4,
};

// One tile of a walk and its world point.
struct PathPoint {
    XPoint tile;
    // Filled from the tile when a walk begins, so that the steps need no further conversion.
    XPoint world;
};

// The map and the script callbacks take a creature as its base, IMapItemView, which is why this
// derives from it.
class ICreatureView : public IMapItemView {
public:
    // MoveController expects the start tile first and at least two points. A time of 0 walks at
    // the set speed; any other value spreads that time over the path.
    virtual bool Move(const std::vector<XPoint>* path, enCreatureDir dir, long time) = 0;
    // MoveController answers with the last tile of the path found, or (0, 0) if the creature is
    // already there or no path exists.
    virtual XPoint MoveTo(const XPoint& tile, enCreatureDir dir, long time) = 0;
    virtual bool ChangeLocation(const XPoint& tile) = 0;
    virtual bool Stand() = 0;
    virtual bool ChangeModule(enCreaturePart, const std::string&) { return false; }
    virtual bool ChangeShape(const std::string& resId, std::string* parts) = 0;
    virtual void RestoreShape() = 0;
    virtual bool IsShapeChanged() = 0;
    virtual bool SetOccupant(bool) = 0;
    virtual bool ChangePartColor(enCreaturePart part, WPixel& colour, bool onShape) = 0;
    virtual bool GetPartColorChange(enCreaturePart part, WPixel& colour) = 0;
    virtual void SetDirection(enCreatureDir dir) = 0;
    virtual enCreatureDir GetDirection() = 0;
    virtual XPoint GetScreenPrecisePosition() const = 0;
    virtual void SetSpeed(long speed) = 0;
    virtual long GetSpeed() = 0;
    virtual void SetChangeDir(bool change) = 0;
    virtual bool IsMoving() const = 0;
    virtual TTick GetMoveOverTick() = 0;
    virtual bool SetCurrentAction(enCreatureAction action, enActionLoopMode mode, float factor) = 0;
    virtual enCreatureAction GetCurrentAction() const = 0;
    virtual enCreatureAction GetLastAction() const = 0;
    virtual bool IsRealPlayLastAction() = 0;
    virtual bool IsRealPlayAction() = 0;
    virtual void SetCurAniPlaySpeed(float factor) = 0;
    virtual void SetMagicPlaySpeed(float factor) = 0;
    virtual bool PlayAction(const std::string&, long, long, long, long) { return false; }
    virtual void PauseAction(enCreatureAction action, bool pause, enActionPauseOption option, long frame) = 0;
    virtual bool IsCurrentActionPaused() const = 0;
    // The shared pointer lets the view keep the window alive, while GetHeadWndMark gives a plain
    // pointer that does not.
    virtual void SetHeadWnd(boost::shared_ptr<XWindow> window) = 0;
    virtual XWindow* GetHeadWndMark() = 0;
    virtual std::string GetCreatureID() = 0;
    virtual long GetCreatureType() = 0;
    virtual CreatureViewConfig* GetCreatureViewConfig() = 0;
    virtual CreatureViewConfig* GetOriginCreatureViewConfig() = 0;
    virtual boost::shared_ptr<AniGroup> GetAniGroupResource(enCreaturePart part) = 0;
    virtual void UpdateCreatureTypeProperty() = 0;
    virtual void RestartCurrentAction() = 0;
    virtual void SetVisible(bool show) = 0;
    virtual XPoint GetMoveTargetTile() = 0;
    virtual bool IsChangeLocing() = 0;
    // Returned by reference, so the contents can change as the walk goes on; copy the list to keep
    // it.
    virtual const std::vector<PathPoint>& GetPathList() = 0;
    virtual void AddHeadAni(HeadAniInfo* info) = 0;
    virtual boost::shared_ptr<AttachMagicObject> CreateAttachObject(const std::string&, bool, bool, bool, long,
                                                                    float, int) {
        // Callers must be ready for an empty pointer, which is what this default gives.
        return boost::shared_ptr<AttachMagicObject>();
    }
    virtual CreatureActionState* GetCurrentActionState() = 0;
    virtual void RemoveAllAttach() {}
    virtual void RemoveAllHeadAni() {}
    virtual void AddAlpha(long alpha, bool smooth, float step) = 0;
    virtual void ClearAlpha() = 0;
    virtual void StartShakeEffect(long dx, long dy, long duration) = 0;
    virtual void AddShadowEffect(long interval, long life, int alpha) = 0;
    virtual void RemoveShadowEffect() = 0;
    virtual void AddHurtEffect(WPixel colour, float, float, long, long, int) = 0;
    virtual void SetScal(float scale) = 0;
    virtual void SetTouYingScal(float scale) = 0;
    virtual void SetBoundingOffset(const XPoint& offset) = 0;
    // DrawHeadWnd adds its offset after centring the window over the creature.
    virtual void SetHeadWndPosOffset(const XPoint& offset) = 0;
};

typedef boost::shared_ptr<ICreatureView> CreatureViewPtr;
