/*
 * Gives Python scripts their calls for building and steering the game's interface. A script
 * receives a mark as a plain integer, for example from CreateNewWnd or GetWndMark, and hands it
 * back as the first argument of later calls, so no native window class appears in a signature.
 * Creature models have no mark in these signatures: they are addressed by the form's mark together
 * with a name.
 */
#pragma once
// The script interface class of module _IPY_GAMEGUI: forms, windows and controls,
// addressed by window marks. No state of its own; every operation looks its mark up
// among the live windows and traces the refusal of GuiRefusals.h otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "IpyStructs.h"

#ifndef SWIG
// Repeats the declaration Python's own headers make, so this header needs no Python.h and a source
// that includes both still sees one type. SWIG skips the block because it handles PyObject
// pointers by itself.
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
    // With SWIG's stock handling, a returned PyObject pointer goes to the script as a new
    // reference, so the body has to hand over a count of its own.
    PyObject* GetFormPyInstance(intptr_t form);
    bool IsFormCreate(intptr_t form);
    void ShowForm(intptr_t form);
    void CloseForm(intptr_t form);
    bool IsFormShow(intptr_t form);
    void SetFormPos(intptr_t form, int x, int y);
    IpyPos GetFormPos(intptr_t form);
    // Form and parent are both plain integers, so swapped arguments compile without a word; keep
    // the form first.
    intptr_t CreateNewWnd(intptr_t form, intptr_t parent, const char* typeName, const char* wndName);
    intptr_t TransformWnd(intptr_t form, const char* typeName, const char* wndName);
    intptr_t GetWndMark(intptr_t form, const char* wndName);
    std::string GetWndGroupPos(intptr_t form, const char* names);
    // The text is returned as a bare pointer and must outlive the return until the wrapper has
    // copied it, so a body cannot hand out the buffer of a local string. GetWndGroupPos returns a
    // std::string and has no such limit.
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
    // The reference window comes first and the other window second; the compiler cannot tell the
    // two marks apart.
    void AlignWindow(intptr_t reference, intptr_t wnd, int align);
    void SetWndTransparent(intptr_t wnd, bool transparent);
    void SetWndParent(intptr_t wnd, intptr_t parent);
    intptr_t GetWndParent(intptr_t wnd);
    bool IsWndActive(intptr_t wnd);
    void SetWndActive(intptr_t wnd);
    // Left out, the flag means on here and in SetWndOnBottom, the reverse of the mouse callback
    // switches below.
    void SetWndOnTop(intptr_t form, bool on = true);
    void SetWndOnBottom(intptr_t form, bool on = true);
    void SetCapture(intptr_t wnd);
    void ReleaseCapture(intptr_t wnd);
    // The flag defaults to false, so a call with the mark alone passes off; a script that wants
    // the callbacks has to pass true.
    void SetWndMouseMoveCallPy(intptr_t wnd, bool on = false);
    void SetWndMouseDownCallPy(intptr_t wnd, bool on = false);
    void SetIsOpenShadeEffect(intptr_t wnd, bool on);
    void SetImpactRect(intptr_t wnd, const IpyRect& rect, int color = 255);

    // ---- Background pictures and window flights (IPY_GAMEGUI_Windows.cpp) ----
    void SetWndBkImage(intptr_t wnd, const char* path, float scaleX = 1.0f, float scaleY = 1.0f, bool gray = false,
                       float rotation = 0.0f);
    // The third argument is a bool where SetWndBkImage takes a float scale. A true passed to the
    // wrong one of the two converts silently, to 1.0f there.
    void SetWndBkImageEx(intptr_t wnd, const char* path, bool autoScale = false, bool gray = false);
    void SetWndBkImageRotation(intptr_t wnd, float rotation = 0.0f, float speed = 0.0f);
    void SetWndBkImageShake(intptr_t wnd, int x = 0, int y = 0, int duration = 0);
    void SetWndTextFlash(intptr_t wnd, const char* first, const char* second, int a, int b, int c, int d);
    // Both positions are non-const references, so a C++ caller needs named IpyPos objects and
    // cannot pass temporaries, unlike the rectangle of SetImpactRect.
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
    // Scripts call the method by this exact spelling, so renaming it breaks them.
    void ChangFormModelPartRes(intptr_t form, const char* name, int part, const char* resource);
    // The scale defaults to -1.0f and not to the 1.0f of CreateFormModel, so leaving it out is a
    // different call from passing 1.0f.
    void AddFormModelEffect(intptr_t form, const char* name, const char* effect, int id = 1, float scale = -1.0f,
                            int dir = 0);
    // Takes the effect's text and not the id given to AddFormModelEffect.
    void RemoveFormModelEffect(intptr_t form, const char* name, const char* effect);
    void RemoveFormModelAllEffect(intptr_t form, const char* name);

    // ---- Buttons, edits and rich text ----

    // ---- List boxes ----

    // ---- Combo boxes, trees, bars, item boxes and chat edit ----
};
