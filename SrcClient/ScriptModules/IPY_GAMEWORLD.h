/*
 * Gives scripts one flat set of calls into the client, most of them plain declarations with a few
 * answered inline. SWIG reads this header as well: the guard near the end hides PreloadEffectOnce
 * from it, while gErrorStr stays visible as a module variable. A signature here is therefore also
 * the script-side signature, so changing a parameter, a default value or the order of overloads
 * changes what scripts may call. The class holds no data, so nothing is carried from one call to
 * the next through the object itself.
 */
#pragma once
// The script interface class of module _IPY_GAMEWORLD: screen, device, sound, preloading,
// fades, HTTP requests and downloads, and the SDK forwarders. No state of its own.
#include <set>
#include <string>

#include "IpyStructs.h"

// Has no data members, so two instances behave alike and creating or destroying one has no effect
// on the client. State that a call changes lives elsewhere.
class IPY_GAMEWORLD {
public:
    IPY_GAMEWORLD() {}
    // Virtual because the class has virtual operations: deleting a derived object through an
    // IPY_GAMEWORLD pointer would otherwise be undefined behaviour.
    virtual ~IPY_GAMEWORLD() {}

    // The SDK requests held in the class's table of virtual operations.
    virtual void NDLogin();
    // The parameters are unnamed and mostly neighbouring strings, so their position is the whole
    // contract: two swapped strings still compile. These operations are virtual, so adding,
    // removing or moving one changes the table layout, and all code that includes this header must
    // then be rebuilt together.
    virtual void NDRecharge(const char*, const char*, const char*, int, const char*, const char*, int, const char*);
    virtual void MobileMMPay(const char*, int, const char*);
    virtual void SetMuchTouchOpen(bool on);
    virtual void BaiDuLogin();
    virtual void BaiRecharge(int, int, const char*, const char*);
    virtual void OrboLogin();
    virtual void OrboSdkExit();
    virtual void OrboRecharge(int, const char*, const char*, const char*, const char*, const char*);
    virtual void OrboLoginGameRole(const char*, const char*, const char*, int, const char*);
    virtual void QiHooLogin();
    virtual void QiHooRecharge(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*);
    virtual void SetQiHooLoginBackPic(const char*);
    virtual void QiHooDoSdkQuit();
    virtual void QiHooSwitchAccount();
    virtual void QiHooGetRankFriend(const char*, const char*, const char*, const char*);
    virtual void QiHooGetGlobalRankList(const char*, const char*);
    virtual void QiHooInviteFriendBySdk(const char*);
    virtual void QiHooDisplayGameFriendRank();
    virtual void QiHooBBS();
    virtual void QiHooGetContactContent(const char*, const char*);
    virtual void QiHooUploadScore(const char*, const char*);
    virtual void WanDouLogin();
    virtual void WandouLoginOut();
    virtual void WandouPay(const char*, int, const char*);
    virtual void WandouCheckIsLogin();
    virtual void GetWanDouCurrentPlayerInfo();
    virtual void MILogin();
    virtual void MIPay(int, const char*, const char*, const char*, const char*, const char*);

    // Screen, device and queries.
    int GetScreenWidth();
    int GetScreenHeight();
    IpyPos GetScreenVisibleOrigin();
    float GetViewScal();
    // Answered at compile time, together with the two below. The three must agree: scripts that
    // branch on the platform take the phone and Android paths here, and a build that changed just
    // one of them would send them down two paths or none.
    bool IsPhoneVersion() { return true; }
    bool IsAndroid() { return true; }
    bool IsIOS() { return false; }
    // Returned as a bare pointer, as are the other const char* queries, so the text has to outlive
    // the call; a local buffer would not do. GetOpenUDID returns a std::string by value and has no
    // such condition.
    const char* GetPhoneModel();
    const char* GetAppVersion();
    const char* GetDeviceID();
    std::string GetOpenUDID();
    int GetNetStatus();
    int GetKeyboardHeight();
    const char* GetPasteboardContext();
    void SetPasteboardContext(const char* text);
    IpyPos GetEmptyTile(int x, int y, int rings);
    void phoneShake();
    void ScreenShot(const char* file, intptr_t value = 0);
    void OpenUrl(const char* url);
    void OpenUrlMyWebView1(const char* url, bool b, int x, int y, int w, int h);
    void OpenUrlMyWebView2(const char* url, bool b, int x, int y, int w, int h);
    void ExitGame();

    // Sound.
    bool PlaySound(const char* name, int x, int y, bool loop = false, int value = 0);
    void SetSoundOnOff(bool on);
    void PlayBackgroundSound(const char* name);
    void SetBackgroundSoundPause(bool pause);
    void PreloadBackgroundMusic(const char* file);
    void PreloadSound(const char* file);
    void UnloadSound(const char* file);

    // World, display and resources.
    void SetWorldSlowDownTimers(int count);
    void SetAnimationInterval(int framesPerSecond);
    void SetPerFrameCallPY(bool on);
    // The refusal table has a text of its own for this call, OR_FADE_WINDOW, for a window that is
    // not found; it is filled with the window's mark.
    void AddScreenEffectShowWnd(const tagScreenEffectFadeInfo& info);
    void RemoveScreenEffect();
    // Called without an argument this switches on, as do SetAutoKeyboard and SetShowFontStroke.
    // SetPerFrameCallPY, SetKeyboardEnable and SetAutoGarbageCollect have no default, so a script
    // has to pass the value.
    void SetDrawTerrian(bool on = true);
    void SetViewMoveUp(int value);
    void SetKeyboardEnable(bool on);
    void SetAutoKeyboard(bool on = true);
    void SetShowFontStroke(bool on = true);
    void SetAutoGarbageCollect(bool on);
    void ForceCleanUpResource();
    void PreloadPic(const char* path);
    void PreloadEffect(const char* name);
    void PreloadPart(const char* resId);

    // HTTP and downloads; the answers come back on the main loop.
    void SentHttpRequest(const char* url, const char* fields, int timeoutSeconds = 30);
    // Without arguments this means at most 4 tasks and a check interval of 1000 ms.
    void HttpDownloaderInit(int maxTasks = 4, int checkIntervalMs = 1000);
    void SentHttpDownloadFileRequest(const char* id, const char* url, const char* savePath, int timeout = 20);
    // Takes nothing but the id, so the id given to SentHttpDownloadFileRequest must tell downloads
    // apart: two that share one id could not be cancelled separately through this call.
    void CancelDownloadFile(const char* id);

    // App-store, login, payment, sharing and analytics.
    void EnableIOSGameCenter(bool on);
    void SubmitLeaderboardNumberToIOSGameCenter(const char* board, int value);
    void ShowIOSGameCenterLeaderBoard(const char* board);
    void iosAppBuyProduct(const char* product);
    void IAPSetIsNeedServerCheck(bool on);
    void SentSocialShareContext(const tagIPYSocialShareContext& context);
    void SetIosLocalNotification(const tagIPYLocalNotification& notification);
    void CancelIosAllLocalNotification();
    void UmengGameAnalytics_SetUserLevel(const char*);
    void UmengGameAnalytics_StartLevel(const char*);
    void UmengGameAnalytics_FinishLevel(const char*);
    void UmengGameAnalytics_FailLevel(const char*);
    void UmengGameAnalytics_SetUserProperty(const char*, int, int, const char*);
    void UmengGameAnalytics_PayCoin(float, int, float);
    void UmengGameAnalytics_PayItem(float, int, const char*, int, float);
    void UmengGameAnalytics_BuyItem(const char*, int, float);
    // Takes its arguments and drops them. The empty body keeps the call available to scripts, and
    // nothing is reported for it.
    void UmengGameAnalytics_Use(const char*, int, float) {}
    void UmengGameAnalytics_BonusCoin(float, int);
    void UmengGameAnalytics_BonusItem(const char*, int, float, int);
    // The longer form first: the wrong-argument text lists the forms in this order.
    void UmengEvent(const char* event, const char* label);
    void UmengEvent(const char* event);
    void OnClickBack();
    void OnClickClose();
    void FacebookRequestLoginIn();
    void FacebookRequestLoginOut();
    void FacebookRequestUserInfo();
    void FacebookRequestFriendList();
    void ChartBoostExitAPP();
    void setTesselAppIDAndAppKey(const char*, const char*);
    void showTesselWebAdvertisement();
    void InAppBillinglaunchPurchaseFlow(const char*, int, const char*);
    void MyCardMakeTransaction(const char*, const char*, const char*);
    void MyCardChangeRealm(const char*, const char*);
    void MyCardChangeCharacter(const char*, const char*);
    void QQDoLogin();
    void QQLoginOut();
    void QQGetUseOtherInfo();
    void OpenTencentAppBar();
    // This call and the four after it take 7, 8, 9, 10 and 10 strings in a row. The compiler can
    // check no more than the count, so compare the order with the caller when changing one.
    void QQBuyCoinsWithNum(const char*, const char*, const char*, const char*, const char*, const char*, const char*);
    void QQRequestUserMoney(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*);
    void QQUserCostMoney(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*);
    void QQUserCancelPay(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*);
    void QQBuyItem(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                   const char*, const char*, const char*);
    void TrackCustomKVEvent(const char*, const char*, const char*);
    void TrackUserLogin(const char*, const char*, const char*);
    void TrackCustomEvent(const char*, const char*);
    void TrackCustomBeginEvent(const char*, const char*);
    void TrackCustomEndEvent(const char*, const char*);
};

#ifndef SWIG
// Preloads an effect and the effects its configuration lists; `visited` holds the names
// already done, so tables that list each other end.
void PreloadEffectOnce(const std::string& name, std::set<std::string>& visited);
#endif

// A text the scripts read and write through the module's cvar object.
extern std::string gErrorStr;
