/*
 * Joins a creature's look, its action states and its effect controllers behind the map's item
 * interface. Many of the short overrides pass the call to one controller or to the state m_current
 * points to, so the view itself mainly holds the look, the parts and the lists of attached
 * objects. m_look is what is drawn now, while m_originLook is what comes back when a shape is
 * removed. Create with a context has to run before use, as it binds the states and the move and
 * statue controllers and finds the type.
 */
#pragma once
// The map item view of every creature: up to four part animations drawn in the order
// of the creature type's frame table, 33 action states, a facing direction, a fade
// level, and the controllers that walk, fade, shake, spin and freeze it.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Creature/CreatureActionState.h"
#include "Creature/CreatureControllers.h"
#include "Creature/ICreatureView.h"
#include "Creature/MoveController.h"
#include "Display/DisplayConfig.h"
#include "Effect/EffectControllers.h"
#include "ITimeAxis.h"
#include "MapItem/AnchorRenderEntity.h"
#include "resource/PicResource.h"

class HeadAniObject;
class ISoundObject;

// The timer axis and several controllers keep a plain pointer to the view, and m_current and
// m_last point into its own m_states, so a view must stay at one address and a memberwise copy
// would refer to the original's states.
class CreatureView : public AnchorRenderEntity<ICreatureView>, public ITimerSink {
public:
    // One entry of the bounding-box cache.
    struct SItemShowRect {
        // False by default, so a newly made block starts with no usable box.
        bool valid = false;
        XRect rect;
    };
    // One block has 8 x 30 = 240 entries, which is why blocks are made per action and not for all
    // actions at once.
    static constexpr int kCachedFrames = 30;
    // The cached boxes of one action: every direction, the first kCachedFrames frames.
    typedef SItemShowRect ActionBoxes[8][kCachedFrames];
    // OnTimer ignores other ids, so a further timer on this view needs its own id and its own
    // branch there.
    static constexpr unsigned long kHeadAniTimer = 2;
    // The gap between two starts: three animations added together begin after about 150, 300 and
    // 450 ms.
    static constexpr unsigned long kHeadAniIntervalMs = 150;
    static constexpr const char* kShadowPicture = "Data/Interfaces/Icon/tou_ying_n.png";

    CreatureView();
    ~CreatureView() override;

    // --- ICreatureView
    bool Move(const std::vector<XPoint>* path, enCreatureDir dir, long time) override { return m_move.Move(path, dir, time); }
    XPoint MoveTo(const XPoint& tile, enCreatureDir dir, long time) override { return m_move.MoveTo(tile, dir, time); }
    bool ChangeLocation(const XPoint& tile) override;
    // Ends the walk without choosing an action, and always returns true, which ChangeLocation
    // passes on.
    bool Stand() override {
        m_move.StopMove();
        return true;
    }
    bool ChangeModule(enCreaturePart part, const std::string& resId) override;
    bool ChangeShape(const std::string& resId, std::string* parts) override;
    void RestoreShape() override;
    // The stored id doubles as the flag, which is why ChangeShape refuses an empty id.
    bool IsShapeChanged() override { return !m_shapeResId.empty(); }
    bool SetOccupant(bool) override { return true; }
    bool ChangePartColor(enCreaturePart part, WPixel& colour, bool onShape) override;
    bool GetPartColorChange(enCreaturePart part, WPixel& colour) override;
    void SetDirection(enCreatureDir dir) override;
    enCreatureDir GetDirection() override { return m_direction; }
    XPoint GetScreenPrecisePosition() const override;
    void SetSpeed(long speed) override { m_move.SetSpeed(speed); }
    long GetSpeed() override { return m_move.GetSpeed(); }
    void SetChangeDir(bool change) override { m_move.SetChangeDir(change); }
    bool IsMoving() const override { return m_move.IsMoving(); }
    TTick GetMoveOverTick() override { return m_move.GetMoveOverTick(); }
    bool SetCurrentAction(enCreatureAction action, enActionLoopMode mode, float factor) override;
    // No null test is needed here: m_current and m_last point into m_states from the constructor
    // on.
    enCreatureAction GetCurrentAction() const override { return m_current->GetCreatureAction(); }
    enCreatureAction GetLastAction() const override { return m_last->GetCreatureAction(); }
    bool IsRealPlayLastAction() override { return m_last->IsRealPlayAction(); }
    bool IsRealPlayAction() override { return m_current->IsRealPlayAction(); }
    // Applies to the running action's state; RestartCurrentAction starts that state again at 1.0.
    void SetCurAniPlaySpeed(float factor) override { m_current->SetCurAniPlaySpeed(factor); }
    void SetMagicPlaySpeed(float factor) override;
    void PauseAction(enCreatureAction action, bool pause, enActionPauseOption option, long frame) override;
    bool IsCurrentActionPaused() const override { return m_current->IsPaused(); }
    void SetHeadWnd(boost::shared_ptr<XWindow> window) override;
    // A borrowed pointer: it can dangle once SetHeadWnd replaces the window, so it should not be
    // kept.
    XWindow* GetHeadWndMark() override { return m_headWnd.get(); }
    // Read from the look in use, whereas GetResID gives the id used for the table look-up.
    std::string GetCreatureID() override { return m_look.resId; }
    long GetCreatureType() override { return m_look.creatureType; }
    // Points to the live member. Writing a part id through it skips the group reload and the box
    // clearing that ChangeModule does.
    CreatureViewConfig* GetCreatureViewConfig() override { return &m_look; }
    CreatureViewConfig* GetOriginCreatureViewConfig() override { return &m_originLook; }
    boost::shared_ptr<AniGroup> GetAniGroupResource(enCreaturePart part) override;
    void UpdateCreatureTypeProperty() override;
    void RestartCurrentAction() override;
    void SetVisible(bool show) override;
    XPoint GetMoveTargetTile() override { return m_move.GetMoveTargetTile(); }
    bool IsChangeLocing() override { return m_changeLoc.IsChangeLocing(); }
    const std::vector<PathPoint>& GetPathList() override { return m_move.GetPathList(); }
    void AddHeadAni(HeadAniInfo* info) override;
    // The start flag plays the effect at once, keep puts it in the list that RemoveAllAttach ends,
    // and attack puts it in the list that ends with the attack action. The result is empty when
    // the id gives no effect or there is no display manager.
    boost::shared_ptr<AttachMagicObject> CreateAttachObject(const std::string& id, bool start, bool keep, bool attack,
                                                            long loops, float scale, int dir) override;
    CreatureActionState* GetCurrentActionState() override { return m_current; }
    void RemoveAllAttach() override;
    void RemoveAllHeadAni() override;
    void AddAlpha(long alpha, bool smooth, float step) override { m_alpha.AddAlpha(alpha, smooth, step); }
    void ClearAlpha() override { m_alpha.CleanAlpha(); }
    // This controller, like the after-image and hurt-flash ones, is handed the view at each start,
    // so Create does not bind it.
    void StartShakeEffect(long dx, long dy, long duration) override { m_shake.Start(this, dx, dy, duration, 50); }
    void AddShadowEffect(long interval, long life, int alpha) override {
        m_afterImages.Start(this, interval, life, alpha);
    }
    void RemoveShadowEffect() override { m_afterImages.Stop(); }
    void AddHurtEffect(WPixel colour, float startScale, float endScale, long steps, long interval, int alpha) override {
        m_hurtFlashes.Start(this, colour, startScale, endScale, steps, interval, alpha);
    }
    void SetScal(float scale) override;
    // Kept apart from m_scale; unlike SetScal it leaves the cached boxes alone.
    void SetTouYingScal(float scale) override { m_shadowScale = scale; }
    void SetBoundingOffset(const XPoint& offset) override { m_boundingOffset = offset; }
    void SetHeadWndPosOffset(const XPoint& offset) override { m_headWndOffset = offset; }

    // --- own virtual operations
    virtual bool Create(SCreateCreatureViewContext* context);
    void OnTimer(unsigned long id) override;
    // Has to follow a change to what the boxes depend on; RefreshConfig, ChangeModule and SetScal
    // call it for the look, the parts and the scale.
    virtual void ClearLocalBoundingBox();
    // A frozen frame of this creature at another place (after-images, hurt flashes).
    virtual void Draw(ICanvas* canvas, const XPoint& point, unsigned long flags, SAniContext* ctx, unsigned char alpha);
    virtual void Draw(ICanvas* canvas, const XPoint& point, unsigned long flags, SAniContext* ctx, unsigned char alpha,
                      float scale, WPixel colour);
    // A derived view can override this to stand differently; Create uses it for the first action,
    // and ChangeModule uses it in the editor.
    virtual void SetStandAction() { SetCurrentAction(CA_STAND_PEACE, ALM_LOOP, 1.0f); }
    virtual XRect GetLocalBoundingBox(enCreatureAction action, enCreatureDir dir, long frame);

    // --- IMapItemView
    unsigned long GetLayerValue() override { return IsDeaded() ? 35 : m_layerValue; }
    // Both occupant queries depend on m_occupies, so a creature that takes no room answers 0 here
    // and null below.
    unsigned long GetOccupantValue() override { return m_occupies ? 0x2000 : 0; }
    const OccupantTileDiamond* GetOccupantInfo() const override { return m_occupies ? m_occupant.get() : nullptr; }
    // The cast is unchecked, so the context must really be an SCreateCreatureViewContext. Null
    // stays null and makes the other Create return false.
    bool Create(SMapItemViewCreateContext* context) override {
        return Create(static_cast<SCreateCreatureViewContext*>(context));
    }
    void OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    bool HitTest(const XPoint& world) override;
    bool SetSelected(bool selected) override;
    bool IsVisible() override;
    void OnDrawTopmostObject(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    void OnDrawGrdAttachObj(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    XRect GetLocalBoundingBox() override;
    std::string GetResID() override { return m_resId; }
    // The caller receives a shared pointer and so keeps the view alive while using it.
    boost::shared_ptr<ICreatureView> LockCreatureView() override { return GetSharedPtr(); }
    bool OnEnterViewport(bool enter) override;
    boost::shared_ptr<IResource> RequestRes() override;

    // --- own operations
    boost::shared_ptr<ICreatureView> GetSharedPtr();
    boost::shared_ptr<CreatureView> GetCreatureViewSharedPtr();
    boost::shared_ptr<AniGroup> RequestRes(enCreaturePart part);
    using AnchorRenderEntity<ICreatureView>::RefreshConfig;
    // When given, parts must point to CP_COUNT strings. An empty string keeps the record's own
    // part, and the array is read only while a shape is worn.
    bool RefreshConfig(std::string* parts);
    int GetCreatureHeight();
    int GetCreatureHalfHeight() const;
    const CreatureTypeConfig* GetCreatuerTypeConfig() const { return m_type; }
    bool IsActionEnable(enCreatureAction action);
    // Death is read from the current action and has no flag of its own, so any other action ends
    // it. It lowers the layer value from the constructor's 100 to 35 and makes GetCreatureHeight
    // use the half height.
    bool IsDeaded() const { return m_current != nullptr && m_current->GetCreatureAction() == CA_DIE; }
    void StopMove() { m_move.StopMove(); }
    void RemoveAlpha(long alpha, bool smooth) { m_alpha.RemoveAlpha(alpha, smooth); }
    int GetCreatureAlpha() const { return m_alpha.GetCurrentAlpha(); }
    bool StartStatueEffect(enCreatureAction action, long frame) { return m_statue.Start(action, frame); }
    void StopStatueEffect() { m_statue.Stop(); }
    // While this is true, SetDirection ignores its call.
    bool IsInStatueStatus() const { return m_statue.IsInStatueStatus(); }
    // Requests are counted per kind: after three changes and two restores the count is 1, so the
    // kind is still in force. Calls should come in pairs.
    void ChangePalette(enPaletteType kind);
    void RestorePalette(enPaletteType kind);
    int GetPaletteCount(enPaletteType kind) const;
    void SetHeadWndAlpha(int alpha);
    // Paints the head window centred on the point, its bottom edge on it.
    void DrawHeadWnd(ICanvas* canvas, XPoint& point);
    // Attack attachments end with the action: each shows its last frame and ends on its next step.
    void StopAllAttackAttach();
    void OnAttachMagicObjectPlayOver(boost::shared_ptr<AttachMagicObject> magic);
    // Attaches a started magic that plays once; true when the id made one.
    bool AttachMagic(std::string id);
    // A head animation in its default look.
    void AddFlowText();
    // Deletes a head animation at the end of its life; false when it is not this view's.
    bool OnHeadAniDestroy(HeadAniObject* ani);
    // A reference to the live list: an effect that ends removes itself, so take a copy before a
    // walk that may end one.
    const std::list<boost::shared_ptr<AttachMagicObject>>& GetAttachList() const { return m_attached; }
    const std::list<boost::shared_ptr<AttachMagicObject>>& GetAttackAttachList() const { return m_attackAttached; }
    const std::vector<HeadAniObject*>& GetHeadAniList() const { return m_headAnis; }
    size_t GetHeadAniQueueSize() const { return m_headAniQueue.size(); }
    float GetScale() const { return m_scale; }
    XPoint GetAnchor() const { return m_anchor; }
    int GetHiddenCount() const { return m_hiddenCount; }
    AlphaController& Alpha() { return m_alpha; }
    MoveController& Walker() { return m_move; }
    RotateController& Rotator() { return m_rotate; }
    ChangeLocController& ChangeLoc() { return m_changeLoc; }
    // The index is not checked; the action must lie from 0 to CA_COUNT - 1.
    CreatureActionState& ActionState(enCreatureAction action) { return m_states[action]; }

protected:
    void DrawBody(ICanvas* canvas, const XPoint& origin, unsigned long flags);
    // The attached magic of one draw order, from both lists.
    void DrawAttached(ICanvas* canvas, const XPoint& origin, unsigned long flags, int order);
    // For views that choose their facing themselves.
    void StoreDirection(enCreatureDir dir) { m_direction = dir; }

private:
    // Indexes m_states without a range test, so the check in SetCurrentAction has to come first.
    void SwitchAction(enCreatureAction action, float factor);
    // Needed when the whole look changes, because RequestRes keeps a slot that is already filled.
    void DropParts();
    XPoint Origin(const XPoint& point) const;
    XRect ComputeLocalBoundingBox(enCreatureAction action, enCreatureDir dir, long frame, bool* valid);
    // The action's block of the box cache, made on its first use.
    ActionBoxes& BoxBlock(enCreatureAction action);
    WPixel PartColour(int part) const;
    void DrawParts(ICanvas* canvas, int x, int y, int action, int frame, bool clampFrame, const XDrawCxt& base,
                   const WPixel* colour);

    // SetDirection keeps this from 0 to 7, the range of the first index of ActionBoxes.
    enCreatureDir m_direction;
    // The key for the look table. ChangeShape sets it to the shape's id and RestoreShape takes it
    // back from the saved look.
    std::string m_resId;
    // An empty slot means not loaded yet, dropped, or failed to load; RequestRes tries to fill it.
    boost::shared_ptr<AniGroup> m_parts[CP_COUNT];
    // Borrowed from the display manager and not freed here; null until RefreshConfig first
    // succeeds.
    const CreatureTypeConfig* m_type;
    CreatureViewConfig m_look;
    // Holds the look to return to while a shape is worn, and takes the part and colour changes
    // made in that time.
    CreatureViewConfig m_originLook;
    PicResourceEx m_shadow;
    float m_shadowScale;
    std::string m_shapeResId;
    // Counts of open requests per palette kind, not colours; RestorePalette does not let one fall
    // below 0.
    int32_t m_palette[PT_COUNT];
    bool m_selected;
    boost::shared_ptr<ISoundObject> m_actionSound;
    // Only actions in use have a block; the current action's is made when it starts, so
    // look-ups in the draw passes never allocate.
    std::unique_ptr<ActionBoxes[]> m_boxCache[CA_COUNT];
    ChangeLocController m_changeLoc;
    RotateController m_rotate;
    AlphaController m_alpha;
    MoveController m_move;
    StatueController m_statue;
    ModelSakeController m_shake;
    ShadowController m_afterImages;
    BlowUpHurtController m_hurtFlashes;
    std::list<boost::shared_ptr<AttachMagicObject>> m_attached;
    // May share effects with m_attached, so an effect that ends is removed from both.
    std::list<boost::shared_ptr<AttachMagicObject>> m_attackAttached;
    // Owns its objects through plain pointers: they are deleted in RemoveAllHeadAni or
    // OnHeadAniDestroy.
    std::vector<HeadAniObject*> m_headAnis;
    // Those of m_headAnis still waiting for their start, oldest first; it owns nothing.
    std::list<HeadAniObject*> m_headAniQueue;
    // One state per action, indexed by the action's value.
    CreatureActionState m_states[CA_COUNT];
    CreatureActionState* m_current;
    CreatureActionState* m_last;
    // Open hide requests; the creature can be visible only at 0.
    int32_t m_hiddenCount;
    boost::shared_ptr<XWindow> m_headWnd;
    XPoint m_boundingOffset;
    XPoint m_headWndOffset;
};
