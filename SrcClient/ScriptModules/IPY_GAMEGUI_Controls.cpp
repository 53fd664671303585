// Combo boxes, trees, progress and slide bars, item slots and the chat line edit.
#include <string>

#include "GuiRefusals.h"
#include "IPY_GAMEGUI.h"
#include "XComboBox.h"
#include "XItemViewBox.h"
#include "XLineEdit.h"
#include "XProgressBar.h"
#include "XSlideBar.h"
#include "XTree.h"

namespace {

// Connects script calls to combo boxes, trees, progress and slide bars, item slots and the chat
// line edit. A mark is resolved to the expected class by a typed helper, mostly through this
// template, and the operation runs only if that gives a window. Values are converted on the way:
// null texts become empty, integers become enums or colours, and tree handles pass through Node
// and Handle. TreeView_GetNodeText and ChatEdit_GetChatInfo share one string buffer, so the
// pointer from one must be copied before either is called again.
template <class T>
T* Control(intptr_t mark, const char* op, const char* className) {
    return GuiRefusals::WindowAs<T>(mark, op, GuiMark::WndMark, className, "");
}

// These wrappers keep each control type and the class name shown in its refusal together in one
// place.
XComboBox* Combo(intptr_t mark, const char* op) { return Control<XComboBox>(mark, op, "XComboBox"); }
XTree* Tree(intptr_t mark, const char* op) { return Control<XTree>(mark, op, "XTree"); }
XProgressBar* Progress(intptr_t mark, const char* op) { return Control<XProgressBar>(mark, op, "XProgressBar"); }
XSlideBar* Slide(intptr_t mark, const char* op) { return Control<XSlideBar>(mark, op, "XSlideBar"); }
XLineEdit* ChatEdit(intptr_t mark, const char* op) { return Control<XLineEdit>(mark, op, "XLineEdit"); }

// Item slots have their own mark text, pyBtnMark, so they bypass Control, which is fixed to
// WndMark.
XItemViewBox* ItemBox(intptr_t mark, const char* op) {
    return GuiRefusals::WindowAs<XItemViewBox>(mark, op, GuiMark::pyBtnMark, " XItemViewBox/pythonbutton", "");
}

std::string Text(const char* s) { return s ? s : ""; }

// A picture holder of the path, requested at once; an empty path stays empty.
PicResourceEx Requested(const char* path) {
    PicResourceEx pic(Text(path));
    // The test is on the converted path, so null and "" both skip the request and return an empty
    // holder.
    if (!pic.path.empty()) pic.NeedRequest(true, false);
    return pic;
}

// Node handles travel as the tree's own words: -1 is the root, 0 no node.
unsigned long Node(intptr_t handle) { return (unsigned long)(uintptr_t)handle; }
// Going through uintptr_t avoids sign extension. Where unsigned long is 32 bits and intptr_t is
// 64, the root word 0xFFFFFFFF comes out as 4294967295 rather than -1; Node turns either number
// back into the same word.
intptr_t Handle(unsigned long node) { return (intptr_t)(uintptr_t)node; }

// A real node of the tree (not the root); null for any other handle.
TreeNodeItemData* RealNode(XTree* tree, intptr_t handle) {
    // The comparison is made on the converted word, so both numeric spellings of the root match.
    // The root is answered here without asking the tree for its item data.
    if (Node(handle) == XTree::kRoot) return nullptr;
    return tree->GetTreeNodeItemData(Node(handle));
}

// Texts handed back to the script, copied out before the next call.
std::string g_returned;

}  // namespace

// ---- Combo boxes ----

void IPY_GAMEGUI::ComboBox_DelAllItem(intptr_t mark) {
    if (XComboBox* c = Combo(mark, "ComboBox_DelAllItem")) c->RemoveAll();
}

// Null text still adds an entry, with an empty string as its text.
void IPY_GAMEGUI::ComboBox_InsertNode(intptr_t mark, const char* text) {
    if (XComboBox* c = Combo(mark, "ComboBox_InsertNode")) c->AddItem(Text(text));
}

// A refused mark gives 0, which is also the value for selected index 0, so the result alone does
// not prove a selection.
int IPY_GAMEGUI::ComboBox_GetSelectId(intptr_t mark) {
    XComboBox* c = Combo(mark, "ComboBox_GetSelectId");
    return c ? int(c->GetSelectedIndex()) : 0;
}

// The index is not checked here; negative and too large values go to the combo box as they are.
void IPY_GAMEGUI::ComboBox_SelectNode(intptr_t mark, int index) {
    if (XComboBox* c = Combo(mark, "ComboBox_SelectNode")) c->SetSelectedIndex(index);
}

// ---- Trees ----

void IPY_GAMEGUI::TreeView_DelAllItem(intptr_t mark) {
    if (XTree* t = Tree(mark, "TreeView_DelAllItem")) t->RemoveAll();
}

// The unnamed int before data is accepted from the script but ignored. The result is the new
// node's handle, or 0 for a refused mark or a failed insert, and can serve as the parent of a
// later insert.
intptr_t IPY_GAMEGUI::TreeView_InsertNodeEx(intptr_t mark, intptr_t parent, const char* text, int, int data,
                                            bool expandable, int colour, const char* icon) {
    XTree* t = Tree(mark, "TreeView_InsertNodeEx");
    if (!t) return 0;
    // data passes through uint32_t so that a negative number is not widened with its sign: -1 is
    // stored as 4294967295, and TreeView_GetNodeData narrows it back to -1. The icon is requested
    // before the node is added, and a null icon gives an empty holder.
    const unsigned long node = t->AddItem(Node(parent), Text(text), (unsigned long)(uint32_t)data, expandable,
                                          WPixel(uint32_t(colour)), Requested(icon));
    // A parent that is no node of this tree adds nothing; the tree answers that with the
    // root's handle, which must not reach the script as a parent for the next insert.
    return node == XTree::kRoot ? 0 : Handle(node);
}

// The handle goes to the tree without the RealNode filter, so the root's handle is passed on as
// well.
void IPY_GAMEGUI::TreeView_DeleteNode(intptr_t mark, intptr_t node) {
    if (XTree* t = Tree(mark, "TreeView_DeleteNode")) t->RemoveItem(Node(node));
}

int IPY_GAMEGUI::TreeView_GetChildNodeCount(intptr_t mark, intptr_t node) {
    XTree* t = Tree(mark, "TreeView_GetChildNodeCount");
    return t ? int(t->GetChildItemCount(Node(node))) : 0;
}

// Starts a walk over the children of a node, and TreeView_GetNextChildNode continues it from the
// handle returned here. A handle of 0 means no node and ends the walk; a refused mark gives 0 too.
intptr_t IPY_GAMEGUI::TreeView_GetFirstChildNode(intptr_t mark, intptr_t node) {
    XTree* t = Tree(mark, "TreeView_GetFirstChildNode");
    return t ? Handle(t->GetChildByIndex(Node(node), 0)) : 0;
}

intptr_t IPY_GAMEGUI::TreeView_GetNextChildNode(intptr_t mark, intptr_t node) {
    XTree* t = Tree(mark, "TreeView_GetNextChildNode");
    return t ? Handle(t->GetNextChildNode(Node(node))) : 0;
}

// Undoes the conversion made on insert by keeping the low 32 bits and reading them as signed, so
// 4294967295 becomes -1. Stored data of 0 looks the same as a refused mark.
int IPY_GAMEGUI::TreeView_GetNodeData(intptr_t mark, intptr_t node) {
    XTree* t = Tree(mark, "TreeView_GetNodeData");
    return t ? int(uint32_t(t->GetItemData(Node(node)))) : 0;
}

// Reads the same item data as TreeView_GetNodeData; only the operation name in a refusal differs.
int IPY_GAMEGUI::TreeView_GetParam(intptr_t mark, intptr_t node) {
    XTree* t = Tree(mark, "TreeView_GetParam");
    return t ? int(uint32_t(t->GetItemData(Node(node)))) : 0;
}

const char* IPY_GAMEGUI::TreeView_GetNodeText(intptr_t mark, intptr_t node) {
    XTree* t = Tree(mark, "TreeView_GetNodeText");
    if (!t) return nullptr;
    // The text is copied into the shared buffer so that the returned pointer outlives this call.
    // The next text call overwrites it: reading node A and then node B leaves A's pointer
    // unusable.
    g_returned = t->GetText(Node(node));
    return g_returned.c_str();
}

intptr_t IPY_GAMEGUI::TreeView_GetSelectNode(intptr_t mark) {
    XTree* t = Tree(mark, "TreeView_GetSelectNode");
    TreeNodeItemData* cur = t ? t->GetCurSel() : nullptr;
    // The tree reports its selection as an item pointer, while the script works with handles, so
    // HandleOf converts it. No selection gives 0.
    return cur ? Handle(XTree::HandleOf(cur)) : 0;
}

// The root and unknown handles become null through RealNode, so SetCurSel is called with null for
// them. The trailing bool is ignored.
void IPY_GAMEGUI::TreeView_SetSelectNode(intptr_t mark, intptr_t node, bool) {
    if (XTree* t = Tree(mark, "TreeView_SetSelectNode")) t->SetCurSel(RealNode(t, node));
}

// Uses RealNode as well, so the root cannot be expanded by its handle. The last argument to the
// tree is fixed at false and is not open to the script.
void IPY_GAMEGUI::TreeView_ExpandNode(intptr_t mark, intptr_t node, bool expand) {
    if (XTree* t = Tree(mark, "TreeView_ExpandNode")) t->ExpandNode(RealNode(t, node), expand, false);
}

// ---- Progress and slide bars ----

void IPY_GAMEGUI::Progress_SetRange(intptr_t mark, int min, int max) {
    if (XProgressBar* p = Progress(mark, "Progress_SetRange")) p->SetRange(min, max);
}

void IPY_GAMEGUI::Progress_SetPos(intptr_t mark, int pos) {
    if (XProgressBar* p = Progress(mark, "Progress_SetPos")) p->SetPos(pos);
}

int IPY_GAMEGUI::Progress_GetPos(intptr_t mark) {
    XProgressBar* p = Progress(mark, "Progress_GetPos");
    // Keeps the low 32 bits of the bar's position and reads them as signed. A position of
    // 4294967301 would reach the script as 5, while -3 stays -3.
    return p ? int(uint32_t(uint64_t(p->GetPos()))) : 0;
}

void IPY_GAMEGUI::Progress_SetIsVertical(intptr_t mark, bool vertical) {
    if (XProgressBar* p = Progress(mark, "Progress_SetIsVertical")) p->SetVertical(vertical);
}

void IPY_GAMEGUI::Progress_SetReverseShow(intptr_t mark, bool reverse) {
    if (XProgressBar* p = Progress(mark, "Progress_SetReverseShow")) p->SetIsReverseShow(reverse);
}

void IPY_GAMEGUI::Progress_SetDigitalShow(intptr_t mark, bool show) {
    if (XProgressBar* p = Progress(mark, "Progress_SetDigitalShow")) p->SetDigitalShow(show);
}

void IPY_GAMEGUI::Progress_SetBarImage(intptr_t mark, const char* path) {
    // The picture is requested before the bar receives it. An empty path still replaces the bar's
    // bitmap with an empty holder.
    if (XProgressBar* p = Progress(mark, "Progress_SetBarImage")) p->SetBarBitmap(Requested(path));
}

// The third argument is fixed at false and is not open to the script.
void IPY_GAMEGUI::SlideBar_SetRange(intptr_t mark, int min, int max) {
    if (XSlideBar* s = Slide(mark, "SlideBar_SetRange")) s->SetRange(min, max, false);
}

void IPY_GAMEGUI::SlideBar_SetPos(intptr_t mark, int pos) {
    if (XSlideBar* s = Slide(mark, "SlideBar_SetPos")) s->SetPos(pos);
}

int IPY_GAMEGUI::SlideBar_GetPos(intptr_t mark) {
    XSlideBar* s = Slide(mark, "SlideBar_GetPos");
    return s ? s->GetPos() : 0;
}

// ---- Item slots ----

void IPY_GAMEGUI::InitPyBtnDrag(intptr_t mark, bool allowDrag, bool allowDock, int place, int type, int userData,
                                bool) {
    XItemViewBox* b = ItemBox(mark, "InitPyBtnDrag");
    if (!b) return;
    b->SetAllowDrag(allowDrag);
    b->SetAllowDock(allowDock);
    // Place and type are cast without a range check; GetPyBtnPlaceType and GetPyBtnObjType hand
    // them back as plain integers. The function's last bool is ignored.
    b->SetCurObjPlace(eDragObjPlace(place));
    b->SetCurObjType(eDragObjType(type));
    b->SetUserData(userData);
}

// Changes the two permissions alone and makes no call that sets the place, type or user data given
// to InitPyBtnDrag.
void IPY_GAMEGUI::SetPyBtnDrag(intptr_t mark, bool allowDrag, bool allowDock) {
    XItemViewBox* b = ItemBox(mark, "SetPyBtnDrag");
    if (!b) return;
    b->SetAllowDrag(allowDrag);
    b->SetAllowDock(allowDock);
}

// 0 is returned for a refused mark too, so it cannot be told apart from a place whose value is 0.
int IPY_GAMEGUI::GetPyBtnPlaceType(intptr_t mark) {
    XItemViewBox* b = ItemBox(mark, "GetPyBtnPlaceType");
    return b ? int(b->GetCurObjPlace()) : 0;
}

int IPY_GAMEGUI::GetPyBtnObjType(intptr_t mark) {
    XItemViewBox* b = ItemBox(mark, "GetPyBtnObjType");
    return b ? int(b->GetCurObjType()) : 0;
}

// Passes a plain path instead of a picture holder, so the early request made by Requested does not
// happen here.
void IPY_GAMEGUI::SetPyBtnImageEx(intptr_t mark, const char* path) {
    if (XItemViewBox* b = ItemBox(mark, "SetPyBtnImageEx")) b->SetBitmap(Text(path), nullptr);
}

// The colour goes over as the raw integer, unlike PyBtnAddMultiLineText, which builds a WPixel
// from it.
void IPY_GAMEGUI::SetPyBtnDrawText(intptr_t mark, int pos, int colour, const char* text, const char* font) {
    if (XItemViewBox* b = ItemBox(mark, "SetPyBtnDrawText")) b->SetDrawText(pos, colour, Text(text), Text(font));
}

void IPY_GAMEGUI::PyBtnAddMultiLineText(intptr_t mark, const tagIPYDrawTextInfo& info) {
    if (XItemViewBox* b = ItemBox(mark, "PyBtnAddMultiLineText"))
        b->AddMultiLineText(info.posX, info.posY, WPixel(uint32_t(info.color)), info.sText, info.font);
}

void IPY_GAMEGUI::PyBtnClearMultiLineText(intptr_t mark) {
    if (XItemViewBox* b = ItemBox(mark, "PyBtnClearMultiLineText")) b->ClearMultiLineText();
}

// The effect name given here is what PyBtn_RemoveEffect later uses to pick the effect; the id is
// not part of that call.
void IPY_GAMEGUI::SetPyBtnEffect(intptr_t mark, const char* effect, int id, int x, int y, float scale, int dir) {
    if (XItemViewBox* b = ItemBox(mark, "SetPyBtnEffect")) b->AddEffect(Text(effect), id, XPoint(x, y), scale, dir);
}

void IPY_GAMEGUI::PyBtn_RemoveEffect(intptr_t mark, const char* effect) {
    if (XItemViewBox* b = ItemBox(mark, "PyBtn_RemoveEffect")) b->RemoveEffect(Text(effect));
}

void IPY_GAMEGUI::PyBtnCloseAllEffect(intptr_t mark) {
    if (XItemViewBox* b = ItemBox(mark, "PyBtnCloseAllEffect")) b->RemoveAllEffect();
}

// ---- The chat line edit ----

void IPY_GAMEGUI::ChatEdit_InsertCustomInfo(intptr_t mark, const char* text, int colour, const char* userData) {
    // The argument order changes here: the script gives the colour before the user data, while
    // AddItem takes it last.
    if (XLineEdit* e = ChatEdit(mark, "ChatEdit_InsertCustomInfo"))
        e->AddItem(Text(text), Text(userData), WPixel(uint32_t(colour)));
}

void IPY_GAMEGUI::ChatEdit_InsertFace(intptr_t mark, const char* copyText, const char* path, int frames, float scale) {
    if (XLineEdit* e = ChatEdit(mark, "ChatEdit_InsertFace")) e->AddFaceItem(Text(copyText), Text(path), frames, scale);
}

void IPY_GAMEGUI::ChatEdit_Clear(intptr_t mark) {
    if (XLineEdit* e = ChatEdit(mark, "ChatEdit_Clear")) e->Clear();
}

const char* IPY_GAMEGUI::ChatEdit_GetChatInfo(intptr_t mark) {
    static const char* const op = "ChatEdit_GetChatInfo";
    // The window and class checks are made separately, not through ChatEdit, because their
    // failures give different results: null for a refused mark, and an empty string for a live
    // window of another class.
    XWindow* w = GuiRefusals::Window(mark, op, GuiMark::WndMark);
    if (!w) return nullptr;
    XLineEdit* e = GuiRefusals::As<XLineEdit>(w, op, "XLineEdit", "");
    if (!e) return "";
    // Uses the buffer shared with TreeView_GetNodeText, so the pointer holds this content only
    // until either function stores a new text.
    g_returned = e->GetContent();
    return g_returned.c_str();
}

// Input and item limits are separate settings of the control, and neither value is checked here.
void IPY_GAMEGUI::ChatEdit_SetInputLimitMax(intptr_t mark, int limit) {
    if (XLineEdit* e = ChatEdit(mark, "ChatEdit_SetInputLimitMax")) e->SetInputLimitMax(limit);
}

void IPY_GAMEGUI::ChatEdit_SetItemLimitMax(intptr_t mark, int limit) {
    if (XLineEdit* e = ChatEdit(mark, "ChatEdit_SetItemLimitMax")) e->SetItemLimitMax(limit);
}
