#pragma once
// The one table of script callbacks the core raises, and one typed raiser per callback.
// A raiser looks its row up in the table, builds the argument tuple from the row's format
// and calls through the script host. With no script host, or a key without a row in the
// function table, a raiser does nothing. Marks are full-width ints; texts reach the
// scripts as str decoded from UTF-8 with "surrogateescape"; packet data as bytes.
// A raiser called on another thread than the script thread is queued and runs in
// RunQueued() on the script thread.
#include <cstddef>
#include <string>

#include "IScript.h"

namespace ScriptCallbacks {

enum enCallForm {
    eByKey,     // a key of the function table
    eByFile,    // a module file and a function name
    eByObject,  // a method of a script object
};

// One row: key (or method name), call form and the tuple format. Format letters:
// i int, l long, m mark, s text, y# bytes; an empty format is a call without arguments.
struct CallbackRow {
    const char* key;
    enCallForm form;
    const char* format;
};

// The row of a key (the callback's name), or null.
const CallbackRow* FindRow(const char* key);
// Every row, in table order; `count` receives their number.
const CallbackRow* Rows(size_t* count);

// Runs the calls queued from other threads; called on the script thread.
void RunQueued();
// Calls from other threads wait in order, all of them, for the script thread. Only a
// runaway raiser reaches this bound (far above any platform's rate between two frames):
// a call beyond is dropped with an error line, and the next run of the queue traces how
// many were dropped.
const size_t kMaxQueuedCalls = 65536;
size_t QueuedCount();
// Drops the calls still waiting (at the client's release, before the script host goes).
void ClearQueued();

// --- by key
void GPLogInActivate();
void UpdateFinishInitGame();
void Pause();
void Resume();
void PerFrameCallPy();
void HttpRecv(const char* response);
void OnGameExit();
void ConnectOK();
void ConnectError();
void OnCloseConnect();
// The script's description of a packet; empty when the script answers no text.
std::string OnParsePack(const char* data, size_t length);
void AppBuyProductResult(const char* report, int state, const char* text1, const char* text2);
void SocialShareSucess(const char* result);
void FaceBook_LoginResult(int success, const char* text);
void FaceBook_FriendList(const char* text);
void FaceBook_CancelLoginIn();
void FaceBook_LoginOut();
void FaceBook_UserInfo(const char* text);
void Google_InAppBillingFailure();
void Google_InAppBillingPayload(const char* a, const char* b, const char* c);
void Google_InAppBillingConsumeFinished(const char* a, const char* b, const char* c);
void NotifySDKMessage(const char* a, const char* b, const char* c);
void BeginLoadMap(const void* world);
void EndLoadMap();
void OnBackKeyDown();
void OnMouseDownObject(const void* item, int kind, int tileX, int tileY);
void OnClickObject(const void* item, int kind, int tileX, int tileY);
void OnMouseMoveObject(const void* item, int kind, int tileX, int tileY, int x, int y);
void HttpDownloadFileProgress(const char* taskId, int state, int progress);
void OnObjKeyFrame(const void* creature, int action, int keyFrame);
void OnObjAniEnd(const void* creature, int action);
void OnFlyEffectEventPos(const void* effect, const char* name);
void OnFlyEffectEnd(const void* effect, const char* name);
void OnHeroArrive(const void* creature);
void OnActionComplete(const void* creature, const char* animation);
void OnClickLinkItem(const char* userData);
void OnFrmRectChanged();

// --- by module file ("module" + ".py") and function
void OnNetPacket(const char* module, const char* function, const char* data, size_t length);
void OnModuleTimer(const char* module, const char* function, int param, int tickLow);

// --- on a script object (a form's Python object, or a class timer's object)
void OnClassTimer(PyObjectPtr instance, const char* method, int param, long tickLow);
void OnCreate(PyObjectPtr instance);
void OnShow(PyObjectPtr instance);
void OnClose(PyObjectPtr instance);
void OnChildMessage(PyObjectPtr instance, int code, const void* child, const char* name, int userData, int p1,
                    int p2);
void OnWndEffect(PyObjectPtr instance);
void ChatEditGetFocus(PyObjectPtr instance, const void* edit, const char* name);
void ChatEditLoseFocus(PyObjectPtr instance, const void* edit, const char* name);
void ListBox_OnClickSelectItem(PyObjectPtr instance, const void* listBox, const char* name);
void ListBox_ScalEffectEnd(PyObjectPtr instance, const void* listBox, const char* name);
void ScrollDistance_MoveEnd(PyObjectPtr instance, const void* bitmap, const char* name);
void StaticBitmap_FlyEnd(PyObjectPtr instance, const void* bitmap, const char* name);
void OnDrag(PyObjectPtr instance, const void* srcBox, int src1, int src2, int src3, const void* dstBox, int dst1,
            int dst2, int dst3, int flag1, int flag2);
void FlyWnd_FlyEnd(PyObjectPtr instance, const void* wnd, const char* name);
void OnFormModelAniEnd(PyObjectPtr instance, const char* modelName, int action);
// The same event's argument tuple, for windows that pass it on through their script event.
PyObjectPtr OnFormModelAniEndArgs(const char* modelName, int action);

}  // namespace ScriptCallbacks
