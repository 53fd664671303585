#pragma once
// The script interface class of module _IPY_GAMEGUI: forms, windows and controls,
// addressed by window marks. No state of its own; every operation looks its mark up
// among the live windows and traces the refusal of GuiRefusals.h otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "IpyStructs.h"

#ifndef SWIG
struct _object;
typedef _object PyObject;
#endif

class IPY_GAMEGUI {
public:
    IPY_GAMEGUI() {}
    ~IPY_GAMEGUI() {}

    // ---- Forms (IPY_GAMEGUI_Forms.cpp) ----
    intptr_t NewGameForm(const char* name, PyObject* instance = NULL);
    void CreateGameForm(intptr_t form, const char* formName);
    void DeleteGameForm(intptr_t form);
    PyObject* GetFormPyInstance(intptr_t form);
    bool IsFormCreate(intptr_t form);
    void ShowForm(intptr_t form);
    void CloseForm(intptr_t form);
    bool IsFormShow(intptr_t form);
    void SetFormPos(intptr_t form, int x, int y);
    IpyPos GetFormPos(intptr_t form);
    intptr_t CreateNewWnd(intptr_t form, intptr_t parent, const char* typeName, const char* wndName);
    intptr_t TransformWnd(intptr_t form, const char* typeName, const char* wndName);
    intptr_t GetWndMark(intptr_t form, const char* wndName);
    std::string GetWndGroupPos(intptr_t form, const char* names);
    const char* GetIniData(const char* formName, const char* key);

    // ---- Windows of any kind (IPY_GAMEGUI_Windows.cpp) ----
    void SetWndShow(intptr_t wnd, bool show);
    bool GetWndShow(intptr_t wnd);
    void SetWndEnable(intptr_t wnd, bool enable);
    bool GetWndEnable(intptr_t wnd);
    void SetWndText(intptr_t wnd, const char* text);
    const char* GetWndText(intptr_t wnd);
    void SetWndFont(intptr_t wnd, const char* fontName);
    int GetWndFontSize(intptr_t wnd);
    void SetWndData(intptr_t wnd, int data);
    int GetWndData(intptr_t wnd);
    const char* GetWndName(intptr_t wnd);
    const char* GetWndResPath(intptr_t wnd);
    const char* GetClassName(intptr_t wnd);
    int GetWndWidth(intptr_t wnd);
    int GetWndHeight(intptr_t wnd);
    int GetWndPosX(intptr_t wnd);
    int GetWndPosY(intptr_t wnd);
    void SetWndPos(intptr_t wnd, int x, int y);
    void SetWndRect(intptr_t wnd, int left, int top, int right, int bottom);
    void SetWndColor(intptr_t wnd, int color);
    void SetAlpha(intptr_t wnd, int alpha);
    void SetWndAlign(intptr_t wnd, int align);
    void AlignWindow(intptr_t reference, intptr_t wnd, int align);
    void SetWndTransparent(intptr_t wnd, bool transparent);
    void SetWndParent(intptr_t wnd, intptr_t parent);
    intptr_t GetWndParent(intptr_t wnd);
    bool IsWndActive(intptr_t wnd);
    void SetWndActive(intptr_t wnd);
    void SetWndOnTop(intptr_t form, bool on = true);
    void SetWndOnBottom(intptr_t form, bool on = true);
    void SetCapture(intptr_t wnd);
    void ReleaseCapture(intptr_t wnd);
    void SetWndMouseMoveCallPy(intptr_t wnd, bool on = false);
    void SetWndMouseDownCallPy(intptr_t wnd, bool on = false);
    void SetIsOpenShadeEffect(intptr_t wnd, bool on);
    void SetImpactRect(intptr_t wnd, const IpyRect& rect, int color = 255);

    // ---- Background pictures and window flights (IPY_GAMEGUI_Windows.cpp) ----
    void SetWndBkImage(intptr_t wnd, const char* path, float scaleX = 1.0f, float scaleY = 1.0f, bool gray = false,
                       float rotation = 0.0f);
    void SetWndBkImageEx(intptr_t wnd, const char* path, bool autoScale = false, bool gray = false);
    void SetWndBkImageRotation(intptr_t wnd, float rotation = 0.0f, float speed = 0.0f);
    void SetWndBkImageShake(intptr_t wnd, int x = 0, int y = 0, int duration = 0);
    void SetWndTextFlash(intptr_t wnd, const char* first, const char* second, int a, int b, int c, int d);
    void SetWndFlyTo(intptr_t wnd, IpyPos& start, IpyPos& end, float speed);
    void SetWndFlySpeed(intptr_t wnd, float speed);

    // ---- The whole interface (IPY_GAMEGUI_Forms.cpp) ----
    void ShowAndHideAllVisibleWnd();
    IpyPos GetMouseXY();
    void CancelAllDragOperate();
    void SetDrawRectangle(bool on);
    void RegNetMsg(int head, const char* module, const char* function, bool flag);

    // ---- Static bitmap images (IPY_GAMEGUI_Bitmaps.cpp) ----
    void SetWndImageEffect(intptr_t wnd, const std::vector<tagFlyWndPoint>& points);
    void SetImageStartXPos(intptr_t wnd, int pos);
    void SetImageStartYPos(intptr_t wnd, int pos);
    void SetIsShowImageCenter(intptr_t wnd, bool center);
    void SetWndImageScrollSpeedX(intptr_t wnd, float speed = 0.0f);
    void SetWndImageScrollSpeedY(intptr_t wnd, float speed = 0.0f);
    void MoveScrollXDistance(intptr_t wnd, float speed, float distance);
    void MoveScrollYDistance(intptr_t wnd, float speed, float distance);
    float GetScrollXDistance(intptr_t wnd);
    float GetScrollYDistance(intptr_t wnd);
    void SetWndImageBmpGroup(intptr_t wnd, const char* chars, const char* folder, int align = 0);

    // ---- Creature models on forms (IPY_GAMEGUI_Bitmaps.cpp) ----
    void CreateFormModel(intptr_t form, const char* name, const char* creature, int x, int y, float scale = 1.0f);
    void DeleteFormModel(intptr_t form, const char* name);
    void SetFormModelAnimation(intptr_t form, const char* name, int action, bool loop = true);
    void SetFormModelDir(intptr_t form, const char* name, int dir = 4);
    void SetFormModelPos(intptr_t form, const char* name, int x, int y);
    void ChangeFormModelPartColor(intptr_t form, const char* name, int part, int red, int green, int blue);
    void ChangFormModelPartRes(intptr_t form, const char* name, int part, const char* resource);
    void AddFormModelEffect(intptr_t form, const char* name, const char* effect, int id = 1, float scale = -1.0f,
                            int dir = 0);
    void RemoveFormModelEffect(intptr_t form, const char* name, const char* effect);
    void RemoveFormModelAllEffect(intptr_t form, const char* name);

    // ---- Buttons, edits and rich text (IPY_GAMEGUI_Buttons.cpp) ----
    void EnableBtnLongClick(intptr_t wnd, bool enable = false);
    void SetBtnFlash(intptr_t wnd, bool flash = false);
    void SetWndCheck(intptr_t form, const char* childName, bool on);
    void SetWndCheckEx(intptr_t wnd, bool on);
    bool GetWndCheck(intptr_t form, const char* childName);
    bool GetWndCheckEx(intptr_t wnd);
    void SetRichEditText(intptr_t wnd, const char* text);
    void XmlLabel_SetHtml(intptr_t wnd, const char* text);
    void AddRichEditText(intptr_t wnd, const char* text);
    void ClearRichEdit(intptr_t wnd);
    void RichEditGoTop(intptr_t wnd);
    int GetRichEditTextMaxWidth(intptr_t wnd);
    void SetRichEditCanClickTrough(intptr_t wnd, bool through);
    void EnableRichEditClickPenetrateNormalArea(intptr_t wnd, bool enable);
    void SetRichEditAutoScroll(intptr_t wnd, bool autoScroll);
    void XmlLabel_SetLevelDistance(intptr_t wnd, int margin);
    void XmlLabel_SetVerticalDistancee(intptr_t wnd, int margin);
    void XEdit_SetDigitOnly(intptr_t wnd, bool digits = false);
    void XEdit_SetPassword(intptr_t wnd, bool masked = false);
    void XEdit_SetMultiLine(intptr_t wnd, bool multi = false);
    void NumEdit_SetLimit(intptr_t wnd, int length);
    void SetEditMaxLen(intptr_t edit, int length);
    void SetEditFocus(intptr_t edit);

    // ---- List boxes (IPY_GAMEGUI_ListBox.cpp) ----
    void ListBox_SetRow(intptr_t wnd, int rows, int lineHeight);
    void ListBox_SetCol(intptr_t wnd, int cols, int width);
    void ListBox_InsertItem(intptr_t wnd, int row);
    void ListBox_DelAllItem(intptr_t wnd);
    void ListBox_DelItemContext(intptr_t wnd, int row, int col);
    int ListBox_GetItemRowCount(intptr_t wnd);
    int ListBox_GetItemColCount(intptr_t wnd);
    void ListBox_AddItemText(intptr_t wnd, int row, int col, const tagIPYDrawTextInfo& info);
    void ListBox_DeleteItemText(intptr_t wnd, int row, int col, const char* text);
    void ListBox_DeleteItemAllText(intptr_t wnd, int row, int col);
    void ListBox_AddItemBmp(intptr_t wnd, int row, int col, const tagIPYDrawBmpInfo& info);
    void ListBox_DeleteItemBmp(intptr_t wnd, int row, int col, const char* path);
    void ListBox_AddItemWnd(intptr_t wnd, int row, int col, intptr_t child, int dx, int dy);
    void ListBox_DeleteItemWnd(intptr_t wnd, int row, int col, const char* name);
    void ListBox_SetItemWndPos(intptr_t wnd, int row, int col, const char* name, int dx, int dy);
    void ListBox_SetItemUserData(intptr_t wnd, int row, int col, int value);
    int ListBox_GetItemUserData(intptr_t wnd, int row, int col);
    void ListBox_AddItemModel(intptr_t wnd, int row, int col, const char* name, const char* resource, int x, int y,
                              float scale = 1.0f);
    void ListBox_DeleteItemModel(intptr_t wnd, int row, int col, const char* name);
    void ListBox_SetItemModelAction(intptr_t wnd, int row, int col, const char* name, int action, bool silent = true);
    void ListBox_SetItemModelDir(intptr_t wnd, int row, int col, const char* name, int dir = 4);
    void ListBox_SetItemModelPos(intptr_t wnd, int row, int col, const char* name, int x, int y);
    void ListBox_ChangeItemModelPartColor(intptr_t wnd, int row, int col, const char* name, int part, int red,
                                          int green, int blue);
    void ListBox_ChangItemModelPartRes(intptr_t wnd, int row, int col, const char* name, int part,
                                       const char* resource);
    virtual void ListBox_AddItemModelEffect(intptr_t wnd, int row, int col, const char* name, const char* effect,
                                            int id = 1, float scale = -1.0f, int dir = 0);
    virtual void ListBox_RemoveItemModelEffect(intptr_t wnd, int row, int col, const char* name, const char* effect);
    virtual void ListBox_RemoveItemModelAllEffect(intptr_t wnd, int row, int col, const char* name);
    void ListBox_SelectItem(intptr_t wnd, int row, int col);
    int ListBox_GetSelectItemRow(intptr_t wnd);
    int ListBox_GetSelectItemCol(intptr_t wnd);
    void ListBox_SetSelectMode(intptr_t wnd, int mode = 0, bool flag = true);
    void ListBox_SetDrawSelectBox(intptr_t wnd, bool draw = true);
    void ListBox_DrawItemRect(intptr_t wnd, bool draw = false);
    void ListBox_ItemOffest(intptr_t wnd, int x = 0, int y = 0);
    void ListBox_SetScrollOffset(intptr_t wnd, int a = 0, int b = 0, int c = 0, int d = 0);
    void ListBox_SetScrollFocusTo(intptr_t wnd, int row, int col);
    int ListBox_GetHScrollPos(intptr_t wnd);
    void ListBox_SetHScrollPos(intptr_t wnd, int pos);
    int ListBox_GetVScrollPos(intptr_t wnd);
    void ListBox_SetVScrollPos(intptr_t wnd, int pos);
    void ListBox_StartEffect(intptr_t wnd, int x, int y, float target = 0.3f, float step = 0.05f);
    void ListBox_StopEffect(intptr_t wnd);

    // ---- Combo boxes, trees, bars, item boxes and chat edit (IPY_GAMEGUI_Controls.cpp) ----
    void ComboBox_DelAllItem(intptr_t wnd);
    void ComboBox_InsertNode(intptr_t wnd, const char* text);
    int ComboBox_GetSelectId(intptr_t wnd);
    void ComboBox_SelectNode(intptr_t wnd, int index);
    void TreeView_DelAllItem(intptr_t wnd);
    intptr_t TreeView_InsertNodeEx(intptr_t wnd, intptr_t parent, const char* text, int ignored, int data,
                                   bool expandable = true, int colour = 255, const char* icon = "");
    void TreeView_DeleteNode(intptr_t wnd, intptr_t node);
    int TreeView_GetChildNodeCount(intptr_t wnd, intptr_t node);
    intptr_t TreeView_GetFirstChildNode(intptr_t wnd, intptr_t node);
    intptr_t TreeView_GetNextChildNode(intptr_t wnd, intptr_t node);
    int TreeView_GetNodeData(intptr_t wnd, intptr_t node);
    int TreeView_GetParam(intptr_t wnd, intptr_t node);
    const char* TreeView_GetNodeText(intptr_t wnd, intptr_t node);
    intptr_t TreeView_GetSelectNode(intptr_t wnd);
    void TreeView_SetSelectNode(intptr_t wnd, intptr_t node, bool ignored);
    void TreeView_ExpandNode(intptr_t wnd, intptr_t node, bool expand);
    void Progress_SetRange(intptr_t wnd, int min, int max);
    void Progress_SetPos(intptr_t wnd, int pos);
    int Progress_GetPos(intptr_t wnd);
    void Progress_SetIsVertical(intptr_t wnd, bool vertical = false);
    void Progress_SetReverseShow(intptr_t wnd, bool reverse = false);
    void Progress_SetDigitalShow(intptr_t wnd, bool show = true);
    void Progress_SetBarImage(intptr_t wnd, const char* path);
    void SlideBar_SetRange(intptr_t wnd, int min, int max);
    void SlideBar_SetPos(intptr_t wnd, int pos);
    int SlideBar_GetPos(intptr_t wnd);
    void InitPyBtnDrag(intptr_t wnd, bool allowDrag, bool allowDock, int place, int type, int userData, bool ignored);
    void SetPyBtnDrag(intptr_t wnd, bool allowDrag, bool allowDock);
    int GetPyBtnPlaceType(intptr_t wnd);
    int GetPyBtnObjType(intptr_t wnd);
    void SetPyBtnImageEx(intptr_t wnd, const char* path);
    void SetPyBtnDrawText(intptr_t wnd, int pos, int colour, const char* text, const char* font);
    void PyBtnAddMultiLineText(intptr_t wnd, const tagIPYDrawTextInfo& info);
    void PyBtnClearMultiLineText(intptr_t wnd);
    void SetPyBtnEffect(intptr_t wnd, const char* effect, int id = -1, int x = 0, int y = 0, float scale = -1.0f,
                        int dir = 0);
    void PyBtn_RemoveEffect(intptr_t wnd, const char* effect);
    void PyBtnCloseAllEffect(intptr_t wnd);
    void ChatEdit_InsertCustomInfo(intptr_t wnd, const char* text, int colour, const char* userData);
    void ChatEdit_InsertFace(intptr_t wnd, const char* copyText, const char* path, int frames, float scale = 1.0f);
    void ChatEdit_Clear(intptr_t wnd);
    const char* ChatEdit_GetChatInfo(intptr_t wnd);
    void ChatEdit_SetInputLimitMax(intptr_t wnd, int limit);
    void ChatEdit_SetItemLimitMax(intptr_t wnd, int limit);
};
