#pragma once
// The application object: starts the client in two stages, runs the per-frame main loop,
// owns the server link with its receive queue and the script timers, and serves the
// shell's service interface through gp and g_pGlobal.
#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ClientNetLink.h"
#include "ClientSystems.h"
#include "ClientWorld.h"
#include "ControllerMode3.h"
#include "Engine/BladeTrail.h"
#include "EngineObjectPtr.h"
#include "IClientGlobal.h"
#include "IScript.h"
#include "ISystemEventeHandler.h"
#include "ITimeAxis.h"
#include "IWndSystemServiceProvider.h"
#include "MapItem/MapItemTypes.h"
#include "XNetBuffer.h"

class IRenderSystem;

// Owns the service hub.
class BasicServiceHelper {
public:
    ~BasicServiceHelper() { Close(); }
    bool Create(IClientSystems* systems);
    void Close();
    IBasicService* GetBasicService() { return m_hub; }

private:
    IBasicService* m_hub = nullptr;
};

// Owns the script host.
class ScriptHelper {
public:
    ~ScriptHelper() { Close(); }
    bool Create(IClientSystems* systems, const std::string& scriptDir);
    void Close();
    IScript* Get() { return m_script; }

private:
    IScript* m_script = nullptr;
};

// Owns the display manager.
class DisplayMgrHelper {
public:
    ~DisplayMgrHelper() { Close(); }
    bool Create(IClientSystems* systems);
    void Close();
    IDisplayMgr* operator->() { return m_mgr; }
    IDisplayMgr* Get() { return m_mgr; }

private:
    IClientSystems* m_systems = nullptr;
    IDisplayMgr* m_mgr = nullptr;
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
class Client : public ISystemEventeHandler,
               public IDisplayMode,
               public IClientGlobal,
               public IAppNetworkLink,
               public IWndSystemServiceProvider,
               public ITimerSink {
public:
    struct tagPyTimerInfo {
        long id = 0;
        std::string name;
        long interval = 500;
        std::string module;
        PyObjectPtr instance;
        std::string function;
        int parameter = 0;
        int count = -1;
        bool flag = false;
        int kind = 0;  // 0 none, 1 module function, 2 instance method
    };
    struct tagNetRecvInfo {
        short head = 0;
        XBufferPtr message;
    };
    struct tagPythonNetEvent {
        std::string module;
        std::string function;
        bool flag = false;
    };

    // The one client, made on the first call (again after a release).
    static Client* GetInstance();
    // Whether the one client exists now.
    static bool HasInstance();
    // Hands an SDK message from Java (any thread) to the one client; false, and nothing
    // is built, when there is none. A release waits until a message under way is queued.
    static bool DeliverSDKMessage(const char* a, const char* b, const char* c);
    // The seam every later instance is built with; null gives the real services. Set
    // before the first GetInstance.
    static void SetSystems(IClientSystems* systems);

    // Lifecycle.
    bool OnLaunch();
    bool CreateStage1(const char* version);
    bool CreateStage2();
    // Runs stage 2; on failure the exit runs on the main thread: at once when called
    // there, else at the next frame. Answers whether stage 2 stands.
    bool RunStage2();
    void UpdateAndInitFinish() override;
    void pause();
    void resume();
    void SetActive(bool active);
    void OnEnterBackground();
    void OnEnterForeground();
    void OnSizeChange(int width, int height);
    void ChangeScene(const std::string& mapFile, const XPoint& tile, const std::string& enviId, long value,
                     bool flag) override;
    virtual void MainLoop();
    void OnCheck();
    // Asked for inside a call into the client (a frame, an input event, an app hook), the
    // exit is taken at once and carried out when that call returns: what is left of it
    // does nothing, and no caller returns into a released client.
    void Exit() override;
    // Exit with a process status; a non-zero status prints the reason on stderr.
    void ExitWith(int status, const std::string& reason);
    // Whether an exit has been asked for.
    bool IsExiting() const { return m_exiting; }

    // Receive queue bounds: bytes of queued messages (default 64 MiB) and their number
    // (default 16,384, about four and a half minutes of frames at one message a frame).
    void SetRecvQueueLimit(size_t bytes) { m_recvLimit = bytes; }
    void SetRecvQueueMaxMessages(size_t count) { m_recvMaxMessages = count; }
    size_t GetRecvQueueBytes() const { return m_recvBytes; }
    size_t GetRecvQueueLength() const { return m_recvQueue.size(); }
    // Script timers kept by id and by name (leftovers show here).
    size_t GetTimerRecordCount() const { return m_timersById.size() + m_timersByName.size(); }
    // The id of the named script timer; -1 when the name is unknown.
    long GetTimerId(const std::string& name) const {
        auto it = m_timersByName.find(name);
        return it == m_timersByName.end() ? -1 : it->second.id;
    }

    // --- IRenderServiceProvider
    IIoServer* GetIoServer() override { return m_ioServer; }
    IScriptUpdateManager* GetScriptManager() override;
    boost::shared_ptr<ICreatureView> GetHero() override { return m_hero; }
    IMapView* GetMapView() override;
    ITimeAxis* GetTimeAxis() override;
    ITTFont* GetTTFont() override { return m_defFont.get(); }
    ITTFont* GetTTFontWithOutline() override { return m_outlineFont.get(); }
    ISoundEngine* GetSoundEngine() override;
    ITrace* GetTrace() override;
    IEventServer* GetEventServer() override;
    IDisplayMgr* GetDisplayMgr() override { return m_displayMgr.Get(); }
    bool IsEditorMode() override { return false; }
    IDisplayMode* GetDisplayMode() override { return this; }
    IBasicService* GetBasicService() override { return m_hub; }
    IScript* GetScript() override { return m_script.Get(); }
    bool RegisterPythonNetEvent(long head, char* module, char* function, bool flag) override;
    bool RegisterPyTimer(const char* name, int intervalMs, const char* module, const char* function, int param,
                         int count, bool flag) override;
    bool RegisterClassTimer(const char* name, int intervalMs, PyObject* instance, const char* method, int param,
                            int count, bool flag) override;
    bool DeleteTimer(const char* name) override;
    bool Connect(const char* host, long port) override;
    void CloseConnect() override;
    // Closes and drops the held socket; one whose frames still wait keeps being polled.
    void DropSocket();
    bool Send(const char* data, long length) override;
    void SetAnimationInterval(long framesPerSecond) override { m_animationInterval = framesPerSecond; }
    long GetAnimationInterval() override { return m_animationInterval; }
    void SetPerFrameCallPY(bool on) override { m_perFrameCall = on; }
    void EnableIOSGameCenter(bool on) override { m_gameCenter = on; }
    void SubmitLeaderboardNumberToIOSGameCenter(const char*, long long) override {}
    void ShowIOSGameCenterLeaderBoard(const char*) override {}
    void iosAppBuyProduct(const char*) override {}
    void IAPSetIsNeedServerCheck(bool on) override { m_serverCheck = on; }
    bool IsMultiTouchOpen() const { return m_multiTouch; }
    bool IAPGetIsNeedServerCheck() const { return m_serverCheck; }

    // --- device and SDK services (ClientServices.cpp)
    void HttpDownloaderInit(int maxTasks, int checkIntervalMs) override;
    void SentHttpDownloadFileRequest(const char* id, const char* url, const char* savePath, int timeout) override;
    void CancelDownloadFile(const char* id) override;
    void SetSocialShareContext(const char* text, const char* image, const char* wxUrl, int wxShareType,
                               const char* shareToSnsNames, const char* title) override;
    void SentHttpRequest(const std::string& url, const std::string& fields, long timeoutSeconds) override;
    std::string GetPasteboardContext() override;
    void SetPasteboardContext(const char* text) override;
    std::string GetAppVersion() override;
    std::string GetDeviceID() override;
    void phoneShake() override;
    void ScreenShot(const std::string& file, intptr_t window) override;
    void PreloadBackgroundMusic(const std::string& file) override;
    void PreloadSound(const std::string& file) override;
    void UnloadSound(const std::string& file) override;
    void SetShowFontStroke(bool on) override;
    int GetNetStatus() override;
    const char* GetPhoneModel() override;
    int GetKeyboardHeight() override { return 0; }
    void UmengGameAnalytics_SetUserLevel(const char* level) override;
    void UmengGameAnalytics_SetUserProperty(const char* p1, int p2, int p3, const char* p4) override;
    void UmengGameAnalytics_PayCoin(float cash, int source, float coin) override;
    void UmengGameAnalytics_PayItem(float cash, int source, const char* item, int number, float price) override;
    void UmengGameAnalytics_BuyItem(const char* item, int number, float price) override;
    void UmengGameAnalytics_Use(const char* item, int number, float price) override;
    void UmengGameAnalytics_BonusCoin(float coin, int source) override;
    void UmengGameAnalytics_BonusItem(const char* item, int number, float price, int source) override;
    void UmengGameAnalytics_StartLevel(const char* level) override;
    void UmengGameAnalytics_FinishLevel(const char* level) override;
    void UmengGameAnalytics_FailLevel(const char* level) override;
    void UmengEvent(const char* event) override;
    void UmengEvent(const char* event, const char* label) override;
    const char* GetOpenUDID() override;
    void OpenUrlMyWebView1(const char* url, bool flag, int x, int y, int w, int h) override;
    void OpenUrlMyWebView2(const char* url, bool flag, int x, int y, int w, int h) override;
    void OnClickBack() override;
    void OnClickClose() override;
    void FacebookRequestLoginIn() override;
    void FacebookRequestLoginOut() override;
    void FacebookRequestUserInfo() override;
    void FacebookRequestFriendList() override;
    void ChartBoostExitAPP() override;
    void InAppBillinglaunchPurchaseFlow(const char* a, int n, const char* b) override;
    void MyCardMakeTransaction(const char* a, const char* b, const char* c) override;
    void MyCardChangeRealm(const char* a, const char* b) override;
    void MyCardChangeCharacter(const char* a, const char* b) override;
    void QQDoLogin() override;
    void QQLoginOut() override;
    void QQGetUseOtherInfo() override;
    void OpenTencentAppBar() override;
    void QQBuyCoinsWithNum(const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*) override;
    void QQRequestUserMoney(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*) override;
    void QQUserCostMoney(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*) override;
    void QQUserCancelPay(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*) override;
    void QQBuyItem(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                   const char*, const char*, const char*) override;
    void TrackCustomKVEvent(const char* a, const char* b, const char* c) override;
    void TrackCustomEvent(const char* a, const char* b) override;
    void TrackCustomBeginEvent(const char* a, const char* b) override;
    void TrackCustomEndEvent(const char* a, const char* b) override;
    void TrackUserLogin(const char* a, const char* b, const char* c) override;
    void NDLogin() override;
    void NDRecharge(const char* a, const char* b, const char* c, int n, const char* d, const char* e, int m,
                    const char* f) override;
    void MobileMMPay(const char* a, int n, const char* b) override;
    void BaiDuLogin() override;
    void BaiRecharge(int n, int m, const char* a, const char* b) override;
    void OrboLogin() override;
    void OrboSdkExit() override;
    void OrboRecharge(int n, const char* a, const char* b, const char* c, const char* d, const char* e) override;
    void OrboLoginGameRole(const char* a, const char* b, const char* c, int n, const char* d) override;
    void QiHooLogin() override;
    void QiHooRecharge(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                       const char*, const char*, const char*) override;
    void SetQiHooLoginBackPic(const char* picture) override;
    void QiHooDoSdkQuit() override;
    void QiHooSwitchAccount() override;
    void QiHooGetRankFriend(const char* a, const char* b, const char* c, const char* d) override;
    void QiHooGetGlobalRankList(const char* a, const char* b) override;
    void QiHooInviteFriendBySdk(const char* a) override;
    void QiHooDisplayGameFriendRank() override;
    void QiHooBBS() override;
    void QiHooGetContactContent(const char* a, const char* b) override;
    void QiHooUploadScore(const char* a, const char* b) override;
    void WanDouLogin() override;
    void WandouLoginOut() override;
    void WandouPay(const char* a, int n, const char* b) override;
    void WandouCheckIsLogin() override;
    void GetWanDouCurrentPlayerInfo() override;
    void MILogin() override;
    void MIPay(int n, const char* a, const char* b, const char* c, const char* d, const char* e) override;
    void addSkipBackupAttribute() {}

    // SDK results, handed to the scripts by key. Called on another thread than the
    // script thread they are queued to the main loop; the two with an answer then wait
    // for it (at most kSdkAnswerWaitMs, else they answer 0 or false).
    void IAPTransactionState(const char* a, int state, const char* b, const char* c);
    void SocialShareSucess(const char* text);
    void FaceBook_LoginResult(bool ok, const char* text);
    void FaceBook_FriendList(const char* text);
    void FaceBook_UserInfo(const char* text);
    void FaceBook_CancelLoginIn();
    void FaceBook_LoginOut();
    virtual void InAppBillingFailure();
    virtual int InAppBillingPayload(const char* a, const char* b, const char* c);
    virtual bool InAppBillingConsumeFinished(const char* a, const char* b, const char* c);
    virtual void NotifySDKMessage(const char* a, const char* b, const char* c);
    static constexpr int kSdkAnswerWaitMs = 5000;

    // --- IClientGlobal
    void SetHero(boost::shared_ptr<ICreatureView> hero) override { m_hero = hero; }
    ICanvas* GetCanvas() override { return m_canvas; }
    IAppNetworkLink* GetAppNL() override { return m_curLink; }
    IKeywordFilter* GetKeywordFilter() override { return nullptr; }
    const char* GetGameVer() override { return m_gameVersion.c_str(); }
    bool IsConnected() override { return m_curLink != &m_emptyLink; }
    enGameInitState GetCurStage() override { return m_stage; }
    // The updater's device services; the installed package file is not known here yet.
    void InstallApp(const std::string& path) override;
    std::string GetAppPackageName() override;
    std::string GetAppPackageFile() override;
    void SetCurStage(enGameInitState stage) { m_stage = stage; }

    // --- IDisplayMode
    int GetDisplayWidth() const override;
    int GetDisplayHeight() const override;
    int GetMaxDisplayWidth() override;
    int GetMaxDisplayHeight() override;

    // --- IAppNetworkLink
    void OnRecv(const char* data, int length) override;
    // A long message is read straight into the buffer it is queued in.
    char* RecvStorage(int length) override;
    void OnRecvStored(char* data, int length) override;
    void OnCloseConnect() override;
    void OnConnectOK() override;
    void OnConnectError(unsigned long reserved, int errorCode) override;
    // Hands at most one queued message to its handlers.
    void ProcNetRecvPack();

    // --- ITimerSink
    void OnTimer(unsigned long id) override;

    // --- map items (ClientItems.cpp)
    void Add(boost::shared_ptr<IMapItemView> item);
    boost::shared_ptr<IMapItemView> Find(long id, enThing_Class thingClass) override;
    boost::shared_ptr<ICreatureView> GetCreatureView(long id, enThing_Class thingClass) override;
    boost::shared_ptr<ICreatureView> GetActor(long id) override;
    boost::shared_ptr<ICreatureView> GetMonster(long id) override;
    boost::shared_ptr<IArticleView> GetStaticModel(long id) override;
    void DestroyThing(long id, enThing_Class thingClass) override;
    void SetThingTop(long id, enThing_Class thingClass) override;
    void RemoveThingTop(long id, enThing_Class thingClass) override;
    boost::shared_ptr<ICreatureView> BuildHeroModel(int id, const std::string& resId, const XPoint& tile,
                                                    const std::string& headForm) override;
    boost::shared_ptr<IMapItemView> CreateObjModel(enThing_Class thingClass, int id, const std::string& resId,
                                                   const XPoint& tile, const std::string& headForm) override;
    size_t GetItemCount(enThing_Class thingClass) const;

    // --- world and camera (ClientWorld.cpp holds the two)
    IClientWorld* GetClientWorld() override { return &m_world; }
    ClientWorld& GetWorld() { return m_world; }
    CameraControl& GetCamera() { return m_camera; }
    bool SetCameraFollowCreature(long id, long speed) override { return m_camera.SetCameraFollowCreature(id, speed); }
    bool SetCameraMoveToPos(const XPoint& tile, long speed) override {
        return m_camera.SetCameraMoveToPos(tile, speed);
    }

    // --- input (ClientInput.cpp)
    void OnSystemEvent(seSystemEvent* event) override;
    void OnSystemEvent(seSystemEvent* event, int a, int b) override;
    const char* getContentText() override;
    virtual bool CheckCanTriggerMouseClick(seSystemEvent* event);
    bool GetCursorPointTile(XPoint& tile);
    void setMuchTouchOpen(bool on) override { m_multiTouch = on; }
    ControllerMode3* GetController() { return m_controller.get(); }

    // --- swipe trails (ClientInput.cpp)
    bool CreateBlade(const std::string& texture, long stroke, long opacity, long red, long green,
                     long blue) override;
    EngineObjectPtr<engine::BladeTrail> GetCurrentBlade();
    void SwitchBlade(bool on) override;
    void SetBladeInfo(int red, int green, int blue, int alpha, int stroke) override;
    void SwitchAutoCallPyMouseMsg(bool on) override;
    const std::vector<EngineObjectPtr<engine::BladeTrail>>& GetBlades() const { return m_blades; }

protected:
    Client();
    ~Client() override;

private:
    // Marks a call into the client from outside on the main thread; the outermost one
    // carries out an exit asked for meanwhile when it ends.
    class CallScope {
    public:
        explicit CallScope(Client* client);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        Client* m_client;
        bool m_counted;
    };
    void FinishExit(int status, const std::string& reason);
    void Release();
    bool RegisterTimer(tagPyTimerInfo record, const char* desc);
    void KillScriptTimer(long id);

    IClientSystems* m_systems;
    IRenderSystem* m_renderSystem = nullptr;
    std::thread::id m_mainThread;
    std::atomic<bool> m_stage2Failed{false};

    IIoServer* m_ioServer = nullptr;
    std::string m_gameVersion;
    boost::shared_ptr<ICreatureView> m_hero;
    ICanvas* m_canvas = nullptr;
    DisplayMgrHelper m_displayMgr;
    ScriptHelper m_script;
    IAppNetworkLink* m_curLink;
    boost::shared_ptr<ITTFont> m_defFont;
    boost::shared_ptr<ITTFont> m_outlineFont;
    EmptyNetworkLink m_emptyLink;
    BasicServiceHelper m_hubHolder;
    IBasicService* m_hub = nullptr;
    IClientSocketPtr m_socket;
    // A socket closed while frames still wait to go out: polled until its close has run.
    IClientSocketPtr m_closingSocket;
    bool m_linkFailed = false;  // the held socket reported a failed connect
    bool m_active = false;
    bool m_gameCenter = false;
    bool m_multiTouch = false;
    bool m_exiting = false;
    // Main thread: calls into the client under way, and an exit waiting for their end.
    int m_callDepth = 0;
    bool m_exitPending = false;
    int m_exitStatus = 0;
    std::string m_exitReason;
    enGameInitState m_stage = eGameInit_Constructed;
    std::unordered_map<long, tagPyTimerInfo> m_timersById;
    std::unordered_map<std::string, tagPyTimerInfo> m_timersByName;
    long m_nextTimerId = 100;
    std::unordered_map<short, std::vector<tagPythonNetEvent>> m_netHandlers;
    std::list<tagNetRecvInfo> m_recvQueue;
    size_t m_recvBytes = 0;
    size_t m_recvLimit = size_t(64) << 20;
    size_t m_recvMaxMessages = 16384;
    XBufferPtr m_recvPending;  // the long message being read, not queued yet
    // False (and the link closed with a trace) when a message of `length` bytes is over a bound.
    bool RecvQueueTakes(size_t length);
    void QueueRecv(const XBufferPtr& message);
    long m_animationInterval = 60;
    bool m_perFrameCall = false;
    bool m_serverCheck = true;
    std::string m_openUDID;
    std::string m_phoneModel;
    long long m_lastProfilerLog = -1;

    // Map items, world, camera, controller and swipe trails.
    void DrawBlades();
    boost::shared_ptr<IMapItemView> __CreateCreatureMode(enThing_Class thingClass, int id, const std::string& resId,
                                                         const XPoint& tile, const std::string& headForm);
    boost::shared_ptr<IMapItemView> __CreateStaticMode(enThing_Class thingClass, int id, const std::string& resId,
                                                       const XPoint& tile, const std::string& headForm);
    boost::shared_ptr<IMapItemView> __CreateTransport(enThing_Class thingClass, int id, const std::string& resId,
                                                      const XPoint& tile, const std::string& headForm);
    ClientWorld m_world;
    CameraControl m_camera;
    std::unique_ptr<ControllerMode3> m_controller;
    std::vector<EngineObjectPtr<engine::BladeTrail>> m_blades;
    long long m_lastBladeTick = -1;
    std::unordered_map<long, boost::shared_ptr<IMapItemView>> m_items[gotMax];
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The director's per-frame hook.
void __mainloop();
// Gives the IO server the device's storage answers from the Java side (stage 1).
void InstallDeviceStorage();
// Text rendered into textures gets a stroke while set (SetShowFontStroke).
extern bool g_showFontStoke;
Client* InstanceClient();
