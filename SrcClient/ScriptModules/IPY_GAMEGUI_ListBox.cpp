// List boxes: rows, columns, cell contents and models, selection, scrolling and zoom.
#include "GuiRefusals.h"
#include "IPY_GAMEGUI.h"
#include "ITrace.h"
#include "ScriptMark.h"
#include "XListBox.h"

namespace {

// Turns a script's mark into its list box, and gives null when the mark is refused. The functions
// below test that null and then do nothing or return 0. The op text goes along to name the script
// function, so each caller passes its own name.
XListBox* List(intptr_t mark, const char* op) {
    return GuiRefusals::WindowAs<XListBox>(mark, op, GuiMark::WndMark, "XListBox", "");
}

// Building a std::string from a null pointer is undefined behaviour, so a null from the script
// becomes an empty string before any name, text or path goes further.
std::string Text(const char* s) { return s ? s : ""; }

// The most rows and columns a script may ask a list box for at once.
constexpr int kMaxListRows = 10000;
constexpr int kMaxListCols = 256;

// Only the upper end is limited: 10000 rows pass quietly, 12000 are traced and come back as 10000,
// and zero or a negative count comes back unchanged. The cut happens even when there is no trace
// object to report it.
int Bounded(const char* op, const char* what, int count, int bound) {
    if (count <= bound) return count;
    if (g_pTrace) g_pTrace->TraceErrorLn("Function %s: %d %s is past the bound %d, cut to it", op, count, what, bound);
    return bound;
}

}  // namespace

// Rebuilds the rows from nothing rather than resizing the list, so a script has to fill the cells
// again after calling this, even when the count stays the same.
void IPY_GAMEGUI::ListBox_SetRow(intptr_t mark, int rows, int lineHeight) {
    XListBox* l = List(mark, "ListBox_SetRow");
    if (!l) return;
    // The count is cut before the loop below uses it, so one script call can't ask for more than
    // kMaxListRows additions.
    rows = Bounded("ListBox_SetRow", "rows", rows, kMaxListRows);
    // Must come before the loop, which adds rows to whatever the list already holds: without it,
    // asking for 3 rows on a list of 5 would not leave 3.
    l->RemoveAll();
    l->SetLineHeight(lineHeight);
    // A count of zero or less never enters the loop, so the list stays empty after RemoveAll.
    for (int i = 0; i < rows; ++i) l->AddRow();
}

// Unlike ListBox_SetRow this does not clear the list first: it passes on the column count, cut to
// at most kMaxListCols, and then one width value with no column index.
void IPY_GAMEGUI::ListBox_SetCol(intptr_t mark, int cols, int width) {
    XListBox* l = List(mark, "ListBox_SetCol");
    if (!l) return;
    l->SetColCount(Bounded("ListBox_SetCol", "columns", cols, kMaxListCols));
    l->SetColWight(width);
}

// The row number is not checked here and reaches InsertRow as the script gave it. The row bound of
// ListBox_SetRow applies to that function's own count, not to rows inserted one by one.
void IPY_GAMEGUI::ListBox_InsertItem(intptr_t mark, int row) {
    if (XListBox* l = List(mark, "ListBox_InsertItem")) l->InsertRow(row);
}

void IPY_GAMEGUI::ListBox_DelAllItem(intptr_t mark) {
    if (XListBox* l = List(mark, "ListBox_DelAllItem")) l->RemoveAll();
}

void IPY_GAMEGUI::ListBox_DelItemContext(intptr_t mark, int row, int col) {
    if (XListBox* l = List(mark, "ListBox_DelItemContext")) l->ClearItemContext(row, col);
}

// A refused mark gives 0, the same answer as a list without rows, so a script can't tell the two
// apart by the result.
int IPY_GAMEGUI::ListBox_GetItemRowCount(intptr_t mark) {
    XListBox* l = List(mark, "ListBox_GetItemRowCount");
    return l ? int(l->GetRowCount()) : 0;
}

int IPY_GAMEGUI::ListBox_GetItemColCount(intptr_t mark) {
    XListBox* l = List(mark, "ListBox_GetItemColCount");
    return l ? int(l->GetColCount()) : 0;
}

// Copies the script's description field by field into the structure the list box draws from. A new
// field in tagIPYDrawTextInfo has no effect until it is copied here too.
void IPY_GAMEGUI::ListBox_AddItemText(intptr_t mark, int row, int col, const tagIPYDrawTextInfo& info) {
    XListBox* l = List(mark, "ListBox_AddItemText");
    if (!l) return;
    tagDrawTextInfo t;
    // The script's colour is a signed int holding a 32-bit pixel. The conversion keeps the bits,
    // so -1 becomes 0xFFFFFFFF and negative values are ordinary input.
    t.colour = WPixel(uint32_t(info.color));
    t.text = info.sText;
    t.x = info.posX;
    t.y = info.posY;
    t.fontName = info.font;
    t.align = info.align;
    l->AddItemText(row, col, t);
}

// The entry to remove is named by its text, not by an index or handle, so the script has to pass
// the text again.
void IPY_GAMEGUI::ListBox_DeleteItemText(intptr_t mark, int row, int col, const char* text) {
    if (XListBox* l = List(mark, "ListBox_DeleteItemText")) l->DeleteItemText(row, col, Text(text));
}

void IPY_GAMEGUI::ListBox_DeleteItemAllText(intptr_t mark, int row, int col) {
    if (XListBox* l = List(mark, "ListBox_DeleteItemAllText")) l->DeleteItemAllText(row, col);
}

// The position goes into the picture description itself, while scale, grey mode and rotation go
// into its nested drawing context.
void IPY_GAMEGUI::ListBox_AddItemBmp(intptr_t mark, int row, int col, const tagIPYDrawBmpInfo& info) {
    XListBox* l = List(mark, "ListBox_AddItemBmp");
    if (!l) return;
    tagDrawBmpInfo b;
    b.pic = PicResourceEx(info.bmpPath);
    b.x = info.posX;
    b.y = info.posY;
    b.cxt.scaleX = info.scalex;
    b.cxt.scaleY = info.scaley;
    b.cxt.grayMode = info.grayMode;
    b.cxt.rotation = info.rotation;
    l->AddItemBmp(row, col, b);
}

void IPY_GAMEGUI::ListBox_DeleteItemBmp(intptr_t mark, int row, int col, const char* path) {
    if (XListBox* l = List(mark, "ListBox_DeleteItemBmp")) l->DeleteItemBmp(row, col, Text(path));
}

// Works on two marks, the list's and the child's. The list is resolved first, so when both are bad
// only the list mark is dealt with and the child is never looked up.
void IPY_GAMEGUI::ListBox_AddItemWnd(intptr_t mark, int row, int col, intptr_t child, int dx, int dy) {
    static const char* const op = "ListBox_AddItemWnd";
    XListBox* l = List(mark, op);
    if (!l) return;
    // The child is any live window; an unknown or stale mark is refused like 0.
    XWindow* w = LookupMarkAs<XWindow>(child, "XWindow");
    if (w == nullptr) {
        // The refusal is traced under the name of the list operation, because the child mark is
        // only an argument of it. Nothing has been added to the cell at this point.
        GuiRefusals::TraceOp(op, GR_CHILD_ZERO);
        return;
    }
    tagDrawWndInfo info;
    info.wnd = w;
    info.dx = dx;
    info.dy = dy;
    l->AddItemWnd(row, col, info);
}

// A window goes into a cell by its mark but is taken out by its name, so the script needs the
// child's window name here. ListBox_SetItemWndPos finds it in the same way.
void IPY_GAMEGUI::ListBox_DeleteItemWnd(intptr_t mark, int row, int col, const char* name) {
    if (XListBox* l = List(mark, "ListBox_DeleteItemWnd")) l->DeleteItemWnd(row, col, Text(name));
}

void IPY_GAMEGUI::ListBox_SetItemWndPos(intptr_t mark, int row, int col, const char* name, int dx, int dy) {
    if (XListBox* l = List(mark, "ListBox_SetItemWndPos")) l->SetItemWndPos(row, col, Text(name), dx, dy);
}

void IPY_GAMEGUI::ListBox_SetItemUserData(intptr_t mark, int row, int col, int value) {
    if (XListBox* l = List(mark, "ListBox_SetItemUserData")) l->SetItemUserData(row, col, value);
}

// Returns 0 for a refused mark, which looks the same as a stored value of 0. Scripts that must
// notice the difference should store nonzero values.
int IPY_GAMEGUI::ListBox_GetItemUserData(intptr_t mark, int row, int col) {
    XListBox* l = List(mark, "ListBox_GetItemUserData");
    return l ? int(l->GetItemUserData(row, col)) : 0;
}

// The name given here, together with row and column, is how the other model functions address this
// model later. A null name becomes an empty one, here as well as in those calls, so the same input
// leads to the same key.
void IPY_GAMEGUI::ListBox_AddItemModel(intptr_t mark, int row, int col, const char* name, const char* resource, int x,
                                       int y, float scale) {
    if (XListBox* l = List(mark, "ListBox_AddItemModel"))
        l->AddItemModel(row, col, Text(name), Text(resource), XPoint(x, y), scale);
}

void IPY_GAMEGUI::ListBox_DeleteItemModel(intptr_t mark, int row, int col, const char* name) {
    if (XListBox* l = List(mark, "ListBox_DeleteItemModel")) l->DeleteItemMode(row, col, Text(name));
}

// The action number is cast to the enumeration without a range check, so its values must stay in
// step with the numbers scripts use. The direction and part numbers in the functions below are
// handled alike.
void IPY_GAMEGUI::ListBox_SetItemModelAction(intptr_t mark, int row, int col, const char* name, int action,
                                             bool silent) {
    if (XListBox* l = List(mark, "ListBox_SetItemModelAction"))
        l->SetItemModelAction(row, col, Text(name), enCreatureAction(action), silent);
}

void IPY_GAMEGUI::ListBox_SetItemModelDir(intptr_t mark, int row, int col, const char* name, int dir) {
    if (XListBox* l = List(mark, "ListBox_SetItemModelDir"))
        l->SetItemModelDir(row, col, Text(name), enCreatureDir(dir));
}

void IPY_GAMEGUI::ListBox_SetItemModelPos(intptr_t mark, int row, int col, const char* name, int x, int y) {
    if (XListBox* l = List(mark, "ListBox_SetItemModelPos")) l->SetItemModelPos(row, col, Text(name), XPoint(x, y));
}

void IPY_GAMEGUI::ListBox_ChangeItemModelPartColor(intptr_t mark, int row, int col, const char* name, int part,
                                                   int red, int green, int blue) {
    XListBox* l = List(mark, "ListBox_ChangeItemModelPartColor");
    if (!l) return;
    // Masking keeps the low eight bits and does not clamp: 255 stays 255, 256 becomes 0, 300
    // becomes 44 and -1 becomes 255.
    WPixel colour(red & 0xFF, green & 0xFF, blue & 0xFF);  // opaque
    l->ChangeItemModelPartColor(row, col, Text(name), enCreaturePart(part), colour);
}

void IPY_GAMEGUI::ListBox_ChangItemModelPartRes(intptr_t mark, int row, int col, const char* name, int part,
                                                const char* resource) {
    if (XListBox* l = List(mark, "ListBox_ChangItemModelPartRes"))
        l->ChangeItemModelPartRes(row, col, Text(name), enCreaturePart(part), Text(resource));
}

// The effect hangs on a named model in the cell, so two names are passed: first the model's, then
// the effect's. Keep that order, since both are plain strings and the compiler would not notice a
// swap.
void IPY_GAMEGUI::ListBox_AddItemModelEffect(intptr_t mark, int row, int col, const char* name, const char* effect,
                                             int id, float scale, int dir) {
    if (XListBox* l = List(mark, "ListBox_AddItemModelEffect"))
        l->AddItemModelEffect(row, col, Text(name), Text(effect), id, scale, dir);
}

// Removal goes by model name and effect name alone; the id, scale and direction given when the
// effect was added play no part in the call.
void IPY_GAMEGUI::ListBox_RemoveItemModelEffect(intptr_t mark, int row, int col, const char* name,
                                                const char* effect) {
    if (XListBox* l = List(mark, "ListBox_RemoveItemModelEffect"))
        l->RemoveItemModelEffect(row, col, Text(name), Text(effect));
}

void IPY_GAMEGUI::ListBox_RemoveItemModelAllEffect(intptr_t mark, int row, int col, const char* name) {
    if (XListBox* l = List(mark, "ListBox_RemoveItemModelAllEffect")) l->RemoveItemModelAllEffect(row, col, Text(name));
}

void IPY_GAMEGUI::ListBox_SelectItem(intptr_t mark, int row, int col) {
    if (XListBox* l = List(mark, "ListBox_SelectItem")) l->SetCurSel(row, col);
}

// The list box's own answer passes through unchanged. For a refused mark the result is 0, which
// reads like row 0, and ListBox_GetSelectItemCol does the same for the column.
int IPY_GAMEGUI::ListBox_GetSelectItemRow(intptr_t mark) {
    XListBox* l = List(mark, "ListBox_GetSelectItemRow");
    return l ? l->GetCurSelRow() : 0;
}

int IPY_GAMEGUI::ListBox_GetSelectItemCol(intptr_t mark) {
    XListBox* l = List(mark, "ListBox_GetSelectItemCol");
    return l ? l->GetCurSelCol() : 0;
}

void IPY_GAMEGUI::ListBox_SetSelectMode(intptr_t mark, int mode, bool flag) {
    if (XListBox* l = List(mark, "ListBox_SetSelectMode")) l->SetSelectMode(enSelectItemMode(mode), flag);
}

void IPY_GAMEGUI::ListBox_SetDrawSelectBox(intptr_t mark, bool draw) {
    if (XListBox* l = List(mark, "ListBox_SetDrawSelectBox")) l->SetDrawSelect(draw);
}

void IPY_GAMEGUI::ListBox_DrawItemRect(intptr_t mark, bool draw) {
    if (XListBox* l = List(mark, "ListBox_DrawItemRect")) l->SetDrawItemRect(draw);
}

void IPY_GAMEGUI::ListBox_ItemOffest(intptr_t mark, int x, int y) {
    if (XListBox* l = List(mark, "ListBox_ItemOffest")) l->SetOffest(x, y);
}

// The script's order is left, right, top, bottom, while XRect takes left, top, right, bottom, so
// the two middle values change places: 1, 2, 3, 4 becomes XRect(1, 3, 2, 4).
void IPY_GAMEGUI::ListBox_SetScrollOffset(intptr_t mark, int a, int b, int c, int d) {
    // The horizontal bar takes left and right, the vertical one top and bottom.
    if (XListBox* l = List(mark, "ListBox_SetScrollOffset")) l->SetScrollOffset(XRect(a, c, b, d));
}

// The last argument of the list box call is fixed to false, so scripts have no say in it.
void IPY_GAMEGUI::ListBox_SetScrollFocusTo(intptr_t mark, int row, int col) {
    if (XListBox* l = List(mark, "ListBox_SetScrollFocusTo")) l->SetScrollFocusTo(row, col, false);
}

// As with the other getters, 0 stands both for a real position of 0 and for a refused mark.
int IPY_GAMEGUI::ListBox_GetHScrollPos(intptr_t mark) {
    XListBox* l = List(mark, "ListBox_GetHScrollPos");
    return l ? int(l->GetHScroollPos()) : 0;
}

void IPY_GAMEGUI::ListBox_SetHScrollPos(intptr_t mark, int pos) {
    if (XListBox* l = List(mark, "ListBox_SetHScrollPos")) l->SetHScroollPos(pos);
}

int IPY_GAMEGUI::ListBox_GetVScrollPos(intptr_t mark) {
    XListBox* l = List(mark, "ListBox_GetVScrollPos");
    return l ? int(l->GetVScroollPos()) : 0;
}

void IPY_GAMEGUI::ListBox_SetVScrollPos(intptr_t mark, int pos) {
    if (XListBox* l = List(mark, "ListBox_SetVScrollPos")) l->SetVScroollPos(pos);
}

// The two coordinates are packed into one point; target and step go on unchecked.
// ListBox_StopEffect is the counterpart and needs only the mark, not the values given here.
void IPY_GAMEGUI::ListBox_StartEffect(intptr_t mark, int x, int y, float target, float step) {
    if (XListBox* l = List(mark, "ListBox_StartEffect")) l->StartEffect(XPoint(x, y), target, step);
}

void IPY_GAMEGUI::ListBox_StopEffect(intptr_t mark) {
    if (XListBox* l = List(mark, "ListBox_StopEffect")) l->StopEffect();
}
