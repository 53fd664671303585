/*
 * Keeps the state of one draggable item slot: the type and place of its object, the types and
 * places it takes in a drop, its texts and its running effects. Owning code fills these through
 * the setters, and an optional listener can be attached for pointer events, which carry the slot
 * and a sub-id. Texts, filters and effects belong to each slot, while the two static slot lists
 * are shared by the whole class. Subclasses extend the slot through empty virtual hooks.
 */
#pragma once
// The item slot: a push button showing an object's picture, nine texts at fixed places
// and free texts, whose object can be dragged onto another slot. A drop is reported to
// the form's script as "OnDrag" with both slots' descriptions; the script decides.
#include <set>
#include <string>
#include <vector>

#include "XAniPlayer.h"
#include "XButton.h"
#include "XListBox.h"
#include "tagDragObj.h"

// The values run from 0 without gaps because they index m_posTexts: BPT_CENTRE is 0 and
// BPT_CENTRE_BOTTOM is 8, which makes BPT_COUNT 9, the size of the array. A new place goes before
// BPT_COUNT, and the range SetDrawText accepts has to stay in step.
enum enBtnPoseType {
    BPT_CENTRE = 0,
    BPT_LEFT_TOP,
    BPT_RIGHT_TOP,
    BPT_RIGHT_BOTTOM,
    BPT_LEFT_BOTTOM,
    BPT_LEFT_MIDDLE,
    BPT_RIGHT_MIDDLE,
    BPT_CENTRE_TOP,
    BPT_CENTRE_BOTTOM,
    BPT_COUNT
};

class XItemViewBox;

class IViewBoxMouseListener {
public:
    virtual int OnMouseDown(XItemViewBox* box, unsigned long button, unsigned long flags, XPoint pt, int subId) = 0;
    virtual int OnMouseMove(XItemViewBox* box, unsigned long button, unsigned long flags, XPoint pt, int subId) = 0;
    virtual int OnMouseUp(XItemViewBox* box, unsigned long button, unsigned long flags, XPoint pt, int subId) = 0;
    virtual void OnMouseEnter(XItemViewBox* box, int subId) = 0;
    virtual void OnMouseExit(XItemViewBox* box, int subId) = 0;
    virtual int OnMouseDBClick(XItemViewBox* box, unsigned long button, unsigned long flags, XPoint pt, int subId) = 0;
    virtual int OnMouseLongClick(XItemViewBox* box, int subId) = 0;

protected:
    // Protected and not virtual, so a listener cannot be deleted through this interface; whoever
    // made it destroys it as its own type.
    ~IViewBoxMouseListener() {}
};

class XItemViewBox : public WButton {
public:
    XItemViewBox();
    explicit XItemViewBox(XWindow* parent);
    ~XItemViewBox() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool Create(XWindow* parent, int id) override;
    bool RefreshConfig(IResObject* obj) override;
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseDBClick(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    int OnMouseLongClick() override;
    int OnMouseDragClick() override;

    // Hooks for subclasses; the slot itself does nothing in them.
    virtual void UnsubscribeOBServer() {}
    virtual void SubscribeOBServer() {}
    virtual void SetMaskTime(unsigned long, unsigned long) {}
    virtual void OnDrawTop(ICanvas*) {}

    // Keeps a bare pointer and takes no ownership. The listener has to outlive the slot or be
    // taken off with null, which ListenerTakesPart reads as no listener.
    void SetMouseListener(IViewBoxMouseListener* l) { m_listener = l; }
    IViewBoxMouseListener* GetMouseListener() const { return m_listener; }
    void SetSubID(int id) { m_subId = id; }
    int GetSubID() const { return m_subId; }
    void SetCurObjType(eDragObjType t) { m_objType = t; }
    eDragObjType GetCurObjType() const { return m_objType; }
    void SetCurObjPlace(eDragObjPlace p) { m_objPlace = p; }
    eDragObjPlace GetCurObjPlace() const { return m_objPlace; }
    void SetAllowDock(bool on) { m_allowDock = on; }
    bool IsAllowDockDef() const { return m_allowDock; }
    void SetAllowDrag(bool on);
    bool IsAllowDrag() const { return m_allowDrag; }
    // Replaces the whole set with a copy, so types allowed by an earlier call are gone unless they
    // are passed again.
    void SetAllowDockType(const std::set<eDragObjType>& s) { m_dockTypes = s; }
    void SetAllowDockPlace(const std::set<eDragObjPlace>& s) { m_dockPlaces = s; }
    bool GetParentScrolls() const { return m_parentScrolls; }
    XItemViewBox* GetDropTarget() const { return m_dropTarget; }

    // Refuses a position outside 0 to 8 with a trace line.
    bool SetDrawText(int pos, int colour, const std::string& text, const std::string& font);
    // The index goes straight to the array, so the caller must pass 0 to 8. The reference points
    // into the slot and shows later changes of that text.
    const tagDrawTextInfo& GetDrawText(int pos) const { return m_posTexts[pos]; }
    void AddMultiLineText(int x, int y, WPixel colour, const std::string& text, const std::string& font);
    // Drops the free texts alone; the nine placed texts stay as they are.
    void ClearMultiLineText() { m_freeTexts.clear(); }
    // Effects drawn over the slot, centred on it.
    bool AddEffect(const std::string& name, long playCount, const XPoint& offset, float scale, int direction) {
        return m_effects.AddEffect(name, playCount, offset, scale, direction);
    }
    bool RemoveEffect(const std::string& name) { return m_effects.RemoveEffect(name); }
    bool RemoveAllEffect() { return m_effects.RemoveAllEffect(); }
    const XAniPlayer& GetEffects() const { return m_effects; }

    bool IsDraging();
    static bool CancelAllDragOperate();
    static XItemViewBox* CussorPick();
    void EnterAdsorbMode();
    void EndAdsorbMode();
    void CancelAdsorbMode();
    void FilterBorthers();
    void RunPyOnDrag();

    // Both lists hold bare pointers and own nothing, so an entry may be used only while its slot
    // is alive.
    static std::vector<XItemViewBox*> s_vecBorthers;
    static std::vector<XItemViewBox*> s_vecValidBorthers;

private:
    void InitBox();
    // A hidden slot keeps its listener but counts as having none until it is visible again.
    bool ListenerTakesPart() const { return m_listener && IsVisible(); }
    void DrawOneText(ICanvas* canvas, const tagDrawTextInfo& t, XRect& clip);

    std::set<eDragObjType> m_dockTypes;
    std::set<eDragObjPlace> m_dockPlaces;
    eDragObjType m_objType = 0;
    eDragObjPlace m_objPlace = 0;
    bool m_allowDrag = false;
    bool m_allowDock = false;
    bool m_dragging = false;
    // Null while there is no target; not owned.
    XItemViewBox* m_dropTarget = nullptr;
    IViewBoxMouseListener* m_listener = nullptr;
    // Stays -1 until SetSubID gives the slot a number.
    int32_t m_subId = -1;
    bool m_parentScrolls = false;
    tagDrawTextInfo m_posTexts[BPT_COUNT];
    std::vector<tagDrawTextInfo> m_freeTexts;
    // Held by value, so the effects end with the slot.
    XAniPlayer m_effects;
};
