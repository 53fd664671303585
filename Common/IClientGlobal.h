/*
 * Lets code outside the shell reach subsystems, map objects, timers, the network and platform
 * services through abstract classes alone. A call starts at one of the two global pointers and
 * either runs an operation directly or fetches a subsystem through a getter and goes on from
 * there. IClientGlobal extends IRenderServiceProvider with object lookup, connection state and the
 * start stage, while display size sits apart in IDisplayMode, handed out by GetDisplayMode. Pure
 * operations must be implemented before the shell's object can be created; the others may be left
 * alone. Because an unserved operation answers quietly, callers have to test pointers, flags and
 * strings before relying on them.
 */
#pragma once
// The shell's service interface: every service of the client reached by map, window
// and script code. The shell's application object is the only implementation; the
// global pointers gp and g_pGlobal both point at it while it lives.
// An operation the shell does not serve keeps its default body here: nothing, false,
// 0, null, an empty string, an empty text or an empty shared pointer.
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "IScript.h"
#include "XGeometry.h"

// Declarations are enough here, since these types appear only behind pointers and shared pointers.
// Code that calls into one of them has to include that type's own header.
class IIoServer;
class IScriptUpdateManager;
class ITimeAxis;
class ITrace;
class IEventServer;
class IBasicService;
class IKeywordFilter;
class ITTFont;
class ICanvas;
class IMapView;
class IDisplayMgr;
class ISoundEngine;
class ICreatureView;
class IMapItemView;
class IArticleView;
class IClientWorld;
class IAppNetworkLink;
// Passed by const reference only, so its layout is not needed until a caller fills one in.
struct tagIPYLocalNotification;

// Kind of a map item (0 none, 1 player, 2 NPC, 3 goods, 4 flying object); defined
// with the map items, with the same int underlying type.
enum enThing_Class : int;

// The shell's start stage: tests use "> 1" for running and "< 2" for still starting.
enum enGameInitState : int {
    // The order of the values carries meaning because stages are tested by range: 0 and 1 both
    // pass "< 2", and only 2 passes "> 1". A stage added between them would shift what those tests
    // accept.
    eGameInit_Constructed = 0,
    eGameInit_Starting = 1,
    eGameInit_Running = 2,
};

// Display size and full-screen control. Only the four size getters are required; an implementation
// that leaves the rest alone acts as a display that is windowed and cannot be resized.
class IDisplayMode {
public:
    virtual int GetDisplayWidth() const = 0;
    virtual int GetDisplayHeight() const = 0;
    virtual int GetMaxDisplayWidth() = 0;
    virtual int GetMaxDisplayHeight() = 0;
    // False means the size did not change, so a caller should read the size back through the
    // getters rather than assume the one it asked for.
    virtual bool ChangeDisplaySize(int, int) { return false; }
    virtual void SetFullScreen(bool, bool) {}
    virtual bool IsFullScreen() { return false; }
    virtual void NotifyDisplayChange(int, int) {}
    // The default list is empty, so a caller must not take its first element without checking.
    virtual std::vector<XSize> GetSupportedDisplaySize() { return std::vector<XSize>(); }
    // The default is 0 by 0, from XSize's constructor; test for it before dividing by it or laying
    // out with it.
    virtual XSize GetAdvisedDisplaySize() { return XSize(); }
    virtual void SetFixedDisplaySize() {}
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif

// The destructor is not virtual, which is why the warning about it is silenced above: never delete
// an object through this type or through IClientGlobal. Adding, removing or reordering virtual
// functions changes the call table, so everything that includes this header must be rebuilt
// together. The unused-parameter warning is off because the empty bodies keep their parameter
// names as documentation.
class IRenderServiceProvider {
public:
    virtual IIoServer* GetIoServer() = 0;
    virtual IScriptUpdateManager* GetScriptManager() = 0;
    // Returned as a shared pointer, so a caller that stores the result keeps the view alive after
    // the shell has let go of it. Test it before use, as it can be empty.
    virtual boost::shared_ptr<ICreatureView> GetHero() = 0;
    virtual IMapView* GetMapView() = 0;
    virtual ITimeAxis* GetTimeAxis() = 0;
    virtual ITTFont* GetTTFont() = 0;
    // Unlike the subsystem getters around it, this one has a default body, so null is a normal
    // answer and must be checked.
    virtual IClientWorld* GetClientWorld() { return nullptr; }
    virtual ITTFont* GetTTFontWithOutline() = 0;
    virtual ISoundEngine* GetSoundEngine() = 0;
    virtual ITrace* GetTrace() = 0;
    virtual IEventServer* GetEventServer() = 0;
    virtual IDisplayMgr* GetDisplayMgr() = 0;
    virtual bool IsEditorMode() = 0;
    virtual IDisplayMode* GetDisplayMode() = 0;
    virtual IBasicService* GetBasicService() = 0;
    virtual IScript* GetScript() = 0;
    virtual void Exit() {}
    // The two names are plain char*, so a string literal cannot be passed; the caller needs
    // writable character arrays.
    virtual bool RegisterPythonNetEvent(long head, char* module, char* function, bool flag) { return false; }
    virtual void ChangeScene(const std::string& mapFile, const XPoint& tile, const std::string& enviId, long value, bool flag) {}
    // Takes no thing class and answers the creature type, whereas CreateObjModel takes the class
    // and answers the more general map item. An empty pointer from either means that no model was
    // made.
    virtual boost::shared_ptr<ICreatureView> BuildHeroModel(int id, const std::string& resId, const XPoint& tile, const std::string& headForm) { return boost::shared_ptr<ICreatureView>(); }
    virtual boost::shared_ptr<IMapItemView> CreateObjModel(enThing_Class thingClass, int id, const std::string& resId, const XPoint& tile, const std::string& headForm) { return boost::shared_ptr<IMapItemView>(); }
    // The callback is given by module and function name, with the interval in milliseconds: 1000
    // is one call a second. DeleteTimer gets nothing but the name, so timers that exist together
    // need different names.
    virtual bool RegisterPyTimer(const char* name, int intervalMs, const char* module, const char* function, int param, int count, bool flag) { return false; }
    // Like RegisterPyTimer, but calls a method on an existing Python object. The instance is a
    // bare pointer rather than a PyObjectPtr, so passing it does not by itself hold a reference.
    virtual bool RegisterClassTimer(const char* name, int intervalMs, PyObject* instance, const char* method, int param, int count, bool flag) { return false; }
    virtual bool DeleteTimer(const char* name) { return false; }
    // The thing is named by id and class together, as in SetThingTop, RemoveThingTop and Find; an
    // id alone does not say which kind is meant.
    virtual void DestroyThing(long id, enThing_Class thingClass) {}
    virtual void SetThingTop(long id, enThing_Class thingClass) {}
    virtual void RemoveThingTop(long id, enThing_Class thingClass) {}
    virtual bool Connect(const char* host, long port) { return false; }
    virtual void CloseConnect() {}
    // The length travels beside the pointer, so binary data with zero bytes inside can be sent. It
    // must not exceed the bytes that data points at.
    virtual bool Send(const char* data, long length) { return false; }
    virtual bool SetCameraFollowCreature(long creatureId, long speed) { return false; }
    // The target is a map tile, not a pixel position.
    virtual bool SetCameraMoveToPos(const XPoint& tile, long speed) { return false; }
    virtual void HttpDownloaderInit(int maxTasks, int checkIntervalMs) {}
    // The id is the only handle on the download: CancelDownloadFile takes nothing else, so
    // downloads that overlap need different ids.
    virtual void SentHttpDownloadFileRequest(const char* id, const char* url, const char* savePath, int timeout) {}
    virtual void CancelDownloadFile(const char* id) {}
    virtual void UpdateAndInitFinish() {}
    virtual void SwitchAutoCallPyMouseMsg(bool on) {}
    virtual void SwitchBlade(bool on) {}
    // Stroke and opacity come before the colour here, while SetBladeInfo takes the colour first,
    // then alpha, then stroke. All of these are integers, so a call with the order mixed up still
    // compiles.
    virtual bool CreateBlade(const std::string& texture, long stroke, long opacity, long red, long green, long blue) { return false; }
    virtual void SetBladeInfo(int red, int green, int blue, int alpha, int stroke) {}
    // Despite the name, the value is a rate and not a duration: 30 asks for 30 frames a second,
    // about 33 ms each, and a larger number means shorter frames.
    virtual void SetAnimationInterval(long framesPerSecond) {}
    // The default is 0, so check it before dividing by it to get a frame time.
    virtual long GetAnimationInterval() { return 0; }
    virtual void SetPerFrameCallPY(bool on) {}
    virtual void EnableIOSGameCenter(bool on) {}
    // The value is long long because long has only 32 bits on some platforms, and scores above
    // 2147483647 would not fit there.
    virtual void SubmitLeaderboardNumberToIOSGameCenter(const char* board, long long value) {}
    virtual void ShowIOSGameCenterLeaderBoard(const char* board) {}
    virtual void iosAppBuyProduct(const char* product) {}
    virtual void IAPSetIsNeedServerCheck(bool on) {}
    virtual void SetSocialShareContext(const char* text, const char* image, const char* wxUrl, int wxShareType, const char* shareToSnsNames, const char* title) {}
    virtual void SentHttpRequest(const std::string& url, const std::string& fields, long timeoutSeconds) {}
    virtual void SetIosLocalNotification(const tagIPYLocalNotification& notification) {}
    virtual void CancelIosAllLocalNotification() {}
    virtual std::string GetPasteboardContext() { return std::string(); }
    virtual void SetPasteboardContext(const char* text) {}
    virtual void OpenUrl(const std::string& url) {}
    virtual std::string GetAppVersion() { return std::string(); }
    virtual std::string GetDeviceID() { return std::string(); }
    virtual void phoneShake() {}
    // The window mark at full width (0: the whole screen).
    virtual void ScreenShot(const std::string& file, intptr_t) {}
    virtual void PreloadBackgroundMusic(const std::string& file) {}
    virtual void PreloadSound(const std::string& file) {}
    virtual void UnloadSound(const std::string& file) {}
    virtual void SetViewMoveUp(int) {}
    virtual void SetShowFontStroke(bool on) {}
    virtual int GetNetStatus() { return 0; }
    // Returns a bare pointer, so an override must point at storage that outlives the call, such as
    // a member or a literal; the text of a local string would be gone on return. The same holds
    // for GetOpenUDID and GetGameVer.
    virtual const char* GetPhoneModel() { return ""; }
    virtual int GetKeyboardHeight() { return 0; }
    virtual void UmengGameAnalytics_SetUserLevel(const char* level) {}
    virtual void UmengGameAnalytics_SetUserProperty(const char*, int, int, const char*) {}
    // Amounts are float, which holds whole numbers exactly only up to 16777216; larger ones may be
    // rounded.
    virtual void UmengGameAnalytics_PayCoin(float, int, float) {}
    virtual void UmengGameAnalytics_PayItem(float, int, const char*, int, float) {}
    virtual void UmengGameAnalytics_BuyItem(const char*, int, float) {}
    virtual void UmengGameAnalytics_Use(const char*, int, float) {}
    virtual void UmengGameAnalytics_BonusCoin(float, int) {}
    virtual void UmengGameAnalytics_BonusItem(const char*, int, float, int) {}
    virtual void UmengGameAnalytics_StartLevel(const char* level) {}
    virtual void UmengGameAnalytics_FinishLevel(const char* level) {}
    virtual void UmengGameAnalytics_FailLevel(const char* level) {}
    // Overloaded with the two-argument form below. A class that overrides only one of them hides
    // the other from calls made through that class, though both stay reachable through this
    // interface.
    virtual void UmengEvent(const char* event) {}
    virtual void UmengEvent(const char* event, const char*) {}
    virtual const char* GetOpenUDID() { return ""; }
    virtual void OpenUrlMyWebView1(const char* url, bool, int, int, int, int) {}
    virtual void OpenUrlMyWebView2(const char* url, bool, int, int, int, int) {}
    virtual void OnClickBack() {}
    virtual void OnClickClose() {}
    virtual void FacebookRequestLoginIn() {}
    virtual void FacebookRequestLoginOut() {}
    virtual void FacebookRequestUserInfo() {}
    virtual void FacebookRequestFriendList() {}
    virtual void setTesselAppIDAndAppKey(const char*, const char*) {}
    virtual void showTesselWebAdvertisement() {}
    virtual void ChartBoostExitAPP() {}
    virtual void InAppBillinglaunchPurchaseFlow(const char*, int, const char*) {}
    virtual void MyCardMakeTransaction(const char*, const char*, const char*) {}
    virtual void MyCardChangeRealm(const char*, const char*) {}
    virtual void MyCardChangeCharacter(const char*, const char*) {}
    // The login calls return void, so the call itself tells a script neither whether the platform
    // is served nor whether the login succeeded.
    virtual void QQDoLogin() {}
    virtual void QQLoginOut() {}
    virtual void QQGetUseOtherInfo() {}
    virtual void OpenTencentAppBar() {}
    // Every parameter is a C string, here and in the QQ calls that follow, so the compiler catches
    // a missing argument but not two swapped ones.
    virtual void QQBuyCoinsWithNum(const char*, const char*, const char*, const char*, const char*, const char*, const char*) {}
    virtual void QQRequestUserMoney(const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*) {}
    virtual void QQUserCostMoney(const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*) {}
    virtual void QQUserCancelPay(const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*) {}
    virtual void QQBuyItem(const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*) {}
    virtual void TrackCustomKVEvent(const char*, const char*, const char*) {}
    virtual void TrackCustomEvent(const char*, const char*) {}
    virtual void TrackCustomBeginEvent(const char*, const char*) {}
    virtual void TrackCustomEndEvent(const char*, const char*) {}
    virtual void TrackUserLogin(const char*, const char*, const char*) {}
    virtual void NDLogin() {}
    virtual void NDRecharge(const char*, const char*, const char*, int, const char*, const char*, int, const char*) {}
    virtual void MobileMMPay(const char*, int, const char*) {}
    virtual void setMuchTouchOpen(bool on) {}
    virtual void BaiDuLogin() {}
    virtual void BaiRecharge(int, int, const char*, const char*) {}
    virtual void OrboLogin() {}
    virtual void OrboSdkExit() {}
    virtual void OrboRecharge(int, const char*, const char*, const char*, const char*, const char*) {}
    virtual void OrboLoginGameRole(const char*, const char*, const char*, int, const char*) {}
    virtual void QiHooLogin() {}
    virtual void QiHooRecharge(const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*, const char*) {}
    virtual void SetQiHooLoginBackPic(const char* picture) {}
    virtual void QiHooDoSdkQuit() {}
    virtual void QiHooSwitchAccount() {}
    virtual void QiHooGetRankFriend(const char*, const char*, const char*, const char*) {}
    virtual void QiHooGetGlobalRankList(const char*, const char*) {}
    virtual void QiHooInviteFriendBySdk(const char*) {}
    virtual void QiHooDisplayGameFriendRank() {}
    virtual void QiHooBBS() {}
    virtual void QiHooGetContactContent(const char*, const char*) {}
    virtual void QiHooUploadScore(const char*, const char*) {}
    virtual void WanDouLogin() {}
    virtual void WandouLoginOut() {}
    virtual void WandouPay(const char*, int, const char*) {}
    virtual void WandouCheckIsLogin() {}
    virtual void GetWanDouCurrentPlayerInfo() {}
    virtual void MILogin() {}
    virtual void MIPay(int, const char*, const char*, const char*, const char*, const char*) {}
};

// Converts implicitly to IRenderServiceProvider, so code that needs only the services can accept
// the base and stay independent of the lookups below.
class IClientGlobal : public IRenderServiceProvider {
public:
    // The write side of GetHero. It is declared here and not in the base, so code holding only the
    // service provider can read the hero but not replace it.
    virtual void SetHero(boost::shared_ptr<ICreatureView> hero) = 0;
    virtual ICanvas* GetCanvas() = 0;
    virtual IAppNetworkLink* GetAppNL() = 0;
    virtual IKeywordFilter* GetKeywordFilter() = 0;
    virtual const char* GetGameVer() = 0;
    virtual bool IsConnected() = 0;
    // The general lookup, answering the common map item type for any class. The lookups below
    // answer narrower types, and GetActor, GetMonster and GetStaticModel need no class because the
    // function implies it. Test the result before use.
    virtual boost::shared_ptr<IMapItemView> Find(long id, enThing_Class thingClass) = 0;
    virtual boost::shared_ptr<ICreatureView> GetCreatureView(long id, enThing_Class thingClass) = 0;
    virtual boost::shared_ptr<ICreatureView> GetActor(long id) = 0;
    virtual boost::shared_ptr<ICreatureView> GetMonster(long id) = 0;
    virtual boost::shared_ptr<IArticleView> GetStaticModel(long id) = 0;
    virtual enGameInitState GetCurStage() = 0;

    // The updater's device services, after the shell's own operations: hands a downloaded
    // app package to the platform's installer, and names the installed app package file
    // and the app's package name.
    virtual void InstallApp(const std::string& path) {}
    // The package file, as opposed to the package name below; by default both are empty, which a
    // caller must not use as a path.
    virtual std::string GetAppPackageFile() { return std::string(); }
    virtual std::string GetAppPackageName() { return std::string(); }
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Both point at the shell's IClientGlobal part while it lives, null otherwise.
extern IClientGlobal* gp;
// A second name for the same object, so code that sets or clears one pointer must do the same to
// the other.
extern IClientGlobal* g_pGlobal;
