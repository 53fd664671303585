/*
 * Carries script requests to the global shell gp and to the engine parts behind it: display, map
 * view, sound, client world, render system, resources and desktop. Each step tests its target for
 * null, so a request made before the target exists is dropped, and a query then gives 0, false,
 * empty text or a default position. Most of the logic of its own lies in the window fade and the
 * effect and part preloading; the rest is largely forwarding. A few text getters keep their last
 * answer in a static string.
 */
#include "IPY_GAMEWORLD.h"

#include "Display/DisplayConfig.h"
#include "IClientGlobal.h"
#include "IClientWorld.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "IRenderSystem.h"
#include "ITimeAxis.h"
#include "ObjRefusals.h"
#include "ScreenEffect/ScreenEffect.h"
#include "Sound/ISoundEngine.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XWindow.h"
#include "memory/HeapMgr.h"
#include "resource/ResourceMgr.h"

namespace {

// Turns a null text into an empty one, since building a std::string from a null pointer is
// undefined. Methods that do not use it hand the pointer on as it came, null included.
const char* Text(const char* text) { return text ? text : ""; }

// Null both when the shell is missing and when it has no display yet, so callers need just one
// test.
IDisplayMgr* Display() { return gp ? gp->GetDisplayMgr() : nullptr; }
IMapView* MapView() { return gp ? gp->GetMapView() : nullptr; }
// Comes from the window system and not from gp, so the keyboard switches that use it do not depend
// on the shell.
XDesktop* Desktop() { return WndSystem::GetInstance()->GetGameDesktop(); }

}  // namespace

// --- SDK requests of the virtual table

void IPY_GAMEWORLD::NDLogin() {
    // Dropped without a trace when gp is null. The same holds for the SDK requests below, and as
    // they return nothing, a script cannot tell a dropped request from one that was sent.
    if (gp) gp->NDLogin();
}
// The texts go on unchanged and in the same order. Several neighbours share one type, so the
// compiler will not notice two that are swapped.
void IPY_GAMEWORLD::NDRecharge(const char* a, const char* b, const char* c, int d, const char* e, const char* f, int g,
                               const char* h) {
    if (gp) gp->NDRecharge(a, b, c, d, e, f, g, h);
}
void IPY_GAMEWORLD::MobileMMPay(const char* a, int b, const char* c) {
    if (gp) gp->MobileMMPay(a, b, c);
}
void IPY_GAMEWORLD::SetMuchTouchOpen(bool on) {
    if (gp) gp->setMuchTouchOpen(on);
}
void IPY_GAMEWORLD::BaiDuLogin() {
    if (gp) gp->BaiDuLogin();
}
void IPY_GAMEWORLD::BaiRecharge(int a, int b, const char* c, const char* d) {
    if (gp) gp->BaiRecharge(a, b, c, d);
}
void IPY_GAMEWORLD::OrboLogin() {
    if (gp) gp->OrboLogin();
}
void IPY_GAMEWORLD::OrboSdkExit() {
    if (gp) gp->OrboSdkExit();
}
void IPY_GAMEWORLD::OrboRecharge(int a, const char* b, const char* c, const char* d, const char* e, const char* f) {
    if (gp) gp->OrboRecharge(a, b, c, d, e, f);
}
void IPY_GAMEWORLD::OrboLoginGameRole(const char* a, const char* b, const char* c, int d, const char* e) {
    if (gp) gp->OrboLoginGameRole(a, b, c, d, e);
}
void IPY_GAMEWORLD::QiHooLogin() {
    if (gp) gp->QiHooLogin();
}
// Ten texts of the same type, so their position is all that tells them apart. Keep the order
// identical in the declaration, here and in the shell.
void IPY_GAMEWORLD::QiHooRecharge(const char* a, const char* b, const char* c, const char* d, const char* e,
                                  const char* f, const char* g, const char* h, const char* i, const char* j) {
    if (gp) gp->QiHooRecharge(a, b, c, d, e, f, g, h, i, j);
}
void IPY_GAMEWORLD::SetQiHooLoginBackPic(const char* a) {
    if (gp) gp->SetQiHooLoginBackPic(a);
}
void IPY_GAMEWORLD::QiHooDoSdkQuit() {
    if (gp) gp->QiHooDoSdkQuit();
}
void IPY_GAMEWORLD::QiHooSwitchAccount() {
    if (gp) gp->QiHooSwitchAccount();
}
void IPY_GAMEWORLD::QiHooGetRankFriend(const char* a, const char* b, const char* c, const char* d) {
    if (gp) gp->QiHooGetRankFriend(a, b, c, d);
}
void IPY_GAMEWORLD::QiHooGetGlobalRankList(const char* a, const char* b) {
    if (gp) gp->QiHooGetGlobalRankList(a, b);
}
void IPY_GAMEWORLD::QiHooInviteFriendBySdk(const char* a) {
    if (gp) gp->QiHooInviteFriendBySdk(a);
}
void IPY_GAMEWORLD::QiHooDisplayGameFriendRank() {
    if (gp) gp->QiHooDisplayGameFriendRank();
}
void IPY_GAMEWORLD::QiHooBBS() {
    if (gp) gp->QiHooBBS();
}
void IPY_GAMEWORLD::QiHooGetContactContent(const char* a, const char* b) {
    if (gp) gp->QiHooGetContactContent(a, b);
}
void IPY_GAMEWORLD::QiHooUploadScore(const char* a, const char* b) {
    if (gp) gp->QiHooUploadScore(a, b);
}
void IPY_GAMEWORLD::WanDouLogin() {
    if (gp) gp->WanDouLogin();
}
void IPY_GAMEWORLD::WandouLoginOut() {
    if (gp) gp->WandouLoginOut();
}
void IPY_GAMEWORLD::WandouPay(const char* a, int b, const char* c) {
    if (gp) gp->WandouPay(a, b, c);
}
void IPY_GAMEWORLD::WandouCheckIsLogin() {
    if (gp) gp->WandouCheckIsLogin();
}
void IPY_GAMEWORLD::GetWanDouCurrentPlayerInfo() {
    if (gp) gp->GetWanDouCurrentPlayerInfo();
}
void IPY_GAMEWORLD::MILogin() {
    if (gp) gp->MILogin();
}
void IPY_GAMEWORLD::MIPay(int a, const char* b, const char* c, const char* d, const char* e, const char* f) {
    if (gp) gp->MIPay(a, b, c, d, e, f);
}

// --- screen, device and queries

int IPY_GAMEWORLD::GetScreenWidth() {
    // The size comes from the render system and not from gp. It is 0 while there is no renderer,
    // so a caller must test it before dividing by it.
    IRenderSystem* render = GetRenderSystem();
    return render ? render->GetScreenVisibleSize().width : 0;
}

int IPY_GAMEWORLD::GetScreenHeight() {
    IRenderSystem* render = GetRenderSystem();
    return render ? render->GetScreenVisibleSize().height : 0;
}

IpyPos IPY_GAMEWORLD::GetScreenVisibleOrigin() {
    IpyPos pos;
    if (IRenderSystem* render = GetRenderSystem()) {
        const XPoint origin = render->GetScreenVisibleOrigin();
        pos.PosX = origin.x;
        pos.PosY = origin.y;
    }
    return pos;
}

float IPY_GAMEWORLD::GetViewScal() {
    IRenderSystem* render = GetRenderSystem();
    // 0 stands for a missing renderer, not for a real scale, and must not be used as a divisor.
    return render ? render->GetScal() : 0.0f;
}

const char* IPY_GAMEWORLD::GetPhoneModel() {
    // The static string keeps the text alive after the return. The pointer is good until the next
    // call of this same method, which overwrites the text; the other getters have their own
    // strings and do not disturb it. Copy the text if it is needed longer, and do not call this
    // from two threads at once.
    static std::string text;
    text = gp ? Text(gp->GetPhoneModel()) : "";
    return text.c_str();
}

const char* IPY_GAMEWORLD::GetAppVersion() {
    static std::string text;
    text = gp ? gp->GetAppVersion() : std::string();
    return text.c_str();
}

const char* IPY_GAMEWORLD::GetDeviceID() {
    static std::string text;
    text = gp ? gp->GetDeviceID() : std::string();
    return text.c_str();
}

// Returned by value, so the caller has its own copy and no static string is needed, unlike in the
// getters around it.
std::string IPY_GAMEWORLD::GetOpenUDID() { return gp ? Text(gp->GetOpenUDID()) : ""; }

// A result of 0 also covers a missing shell, so it cannot be told from a status of 0 reported by
// the shell.
int IPY_GAMEWORLD::GetNetStatus() { return gp ? gp->GetNetStatus() : 0; }

int IPY_GAMEWORLD::GetKeyboardHeight() { return gp ? gp->GetKeyboardHeight() : 0; }

const char* IPY_GAMEWORLD::GetPasteboardContext() {
    // A static string again, so a pointer taken earlier does not keep the old clipboard text once
    // this is called a second time.
    static std::string text;
    text = gp ? gp->GetPasteboardContext() : std::string();
    return text.c_str();
}

void IPY_GAMEWORLD::SetPasteboardContext(const char* text) {
    if (gp) gp->SetPasteboardContext(text);
}

IpyPos IPY_GAMEWORLD::GetEmptyTile(int x, int y, int rings) {
    IpyPos pos;
    IMapView* view = MapView();
    // At least one ring is required because the search below is given the range from 1 to rings.
    // With rings 3 it gets 1 and 3; with rings 0 the method returns the default position and the
    // view is not asked.
    if (view == nullptr || rings < 1) return pos;
    XPoint found;
    // Only found is read afterwards, so the returned tile is whatever the view left there; the
    // script gets no separate sign that the search succeeded.
    view->GetEmptyTile(found, XPoint(x, y), 1, rings);
    pos.PosX = found.x;
    pos.PosY = found.y;
    return pos;
}

void IPY_GAMEWORLD::phoneShake() {
    if (gp) gp->phoneShake();
}

void IPY_GAMEWORLD::ScreenShot(const char* file, intptr_t value) {
    if (gp) gp->ScreenShot(Text(file), value);
}

void IPY_GAMEWORLD::OpenUrl(const char* url) {
    // A null address becomes an empty text here, while the two web view methods below pass their
    // address on untouched.
    if (gp) gp->OpenUrl(Text(url));
}

void IPY_GAMEWORLD::OpenUrlMyWebView1(const char* url, bool b, int x, int y, int w, int h) {
    if (gp) gp->OpenUrlMyWebView1(url, b, x, y, w, h);
}

void IPY_GAMEWORLD::OpenUrlMyWebView2(const char* url, bool b, int x, int y, int w, int h) {
    if (gp) gp->OpenUrlMyWebView2(url, b, x, y, w, h);
}

void IPY_GAMEWORLD::ExitGame() {
    if (gp) gp->Exit();
}

// --- sound

bool IPY_GAMEWORLD::PlaySound(const char* name, int x, int y, bool loop, int value) {
    ISoundEngine* sound = gp ? gp->GetSoundEngine() : nullptr;
    // True only if the engine hands back a sound object. A missing engine and a sound that did not
    // start both give false.
    return sound && sound->PlayXSound(Text(name), XPoint(x, y), loop, value) != nullptr;
}

void IPY_GAMEWORLD::SetSoundOnOff(bool on) {
    if (ISoundEngine* sound = gp ? gp->GetSoundEngine() : nullptr) sound->Enable(on);
}

void IPY_GAMEWORLD::PlayBackgroundSound(const char* name) {
    // Background music is run by the client world and not by the sound engine that PlaySound uses,
    // so it needs the world to exist. A null name arrives there as empty text.
    if (IClientWorld* world = gp ? gp->GetClientWorld() : nullptr) world->SetBackgoundMusic(Text(name));
}

void IPY_GAMEWORLD::SetBackgroundSoundPause(bool pause) {
    if (IClientWorld* world = gp ? gp->GetClientWorld() : nullptr) world->SetBackgoundSoundPause(pause);
}

void IPY_GAMEWORLD::PreloadBackgroundMusic(const char* file) {
    if (gp) gp->PreloadBackgroundMusic(Text(file));
}

void IPY_GAMEWORLD::PreloadSound(const char* file) {
    if (gp) gp->PreloadSound(Text(file));
}

void IPY_GAMEWORLD::UnloadSound(const char* file) {
    if (gp) gp->UnloadSound(Text(file));
}

// --- world, display and resources

void IPY_GAMEWORLD::SetWorldSlowDownTimers(int count) {
    // The time axis is a global of its own, tested separately from gp.
    if (g_pTimeAxis) g_pTimeAxis->SetNeedSlowDownTimers(count);
}

void IPY_GAMEWORLD::SetAnimationInterval(int framesPerSecond) {
    if (gp) gp->SetAnimationInterval(framesPerSecond);
}

void IPY_GAMEWORLD::SetPerFrameCallPY(bool on) {
    if (gp) gp->SetPerFrameCallPY(on);
}

void IPY_GAMEWORLD::AddScreenEffectShowWnd(const tagScreenEffectFadeInfo& info) {
    IDisplayMgr* display = Display();
    if (display == nullptr) return;
    IScreenEffectMgr* effects = display->GetScreenEffectMgr();
    // The old fade goes before the new one is checked. A call that then fails for want of a
    // desktop or a valid window therefore still clears the fade that was showing.
    if (effects) effects->RemoveEffect(enScreenEffectGroup(1));
    if (Desktop() == nullptr) return;
    ScreenEffectFadeContext context;
    context.fromAlpha = info.fFadeBegin;
    context.toAlpha = info.fFadeEnd;
    context.lifetime = info.nLastTime;
    // The cast keeps the bit pattern of a negative 32-bit colour: -1 becomes 0xFFFFFFFF.
    context.colour = WPixel(uint32_t(info.fadeColor));
    context.shaderKind = info.shape;
    // Unknown and stale window marks are refused like 0.
    XWindow* window = ObjRefusals::Window(info.wndMark);
    if (window == nullptr) {
        ObjRefusals::TraceNumber(OR_FADE_WINDOW, static_cast<long long>(info.wndMark));
        return;
    }
    XRect rect;
    window->GetWindowRect(&rect);
    // The offset moves the whole rectangle and the padding widens it on both sides. With left 100,
    // right 300, xoffset 10 and padding 5, the edges become 105 and 315, so the width grows from
    // 200 to 210. Top and bottom follow the same rule with yoffset, and a negative padding shrinks
    // the area.
    rect.left += info.xoffset - info.padding;
    rect.right += info.xoffset + info.padding;
    rect.top += info.yoffset - info.padding;
    rect.bottom += info.yoffset + info.padding;
    context.window = rect;
    // The effect joins the same group that was cleared above and that RemoveScreenEffect clears,
    // so the group number must stay the same in all three places. The manager is tested again
    // because a null one does not end the method earlier.
    if (effects) effects->AddEffect(SET_FADE_SHADER, &context, enScreenEffectGroup(1), true);
}

void IPY_GAMEWORLD::RemoveScreenEffect() {
    IDisplayMgr* display = Display();
    if (IScreenEffectMgr* effects = display ? display->GetScreenEffectMgr() : nullptr)
        effects->RemoveEffect(enScreenEffectGroup(1));
}

void IPY_GAMEWORLD::SetDrawTerrian(bool on) {
    if (IMapView* view = MapView()) view->SetDrawTerrian(on);
}

void IPY_GAMEWORLD::SetViewMoveUp(int value) {
    if (gp) gp->SetViewMoveUp(value);
}

void IPY_GAMEWORLD::SetKeyboardEnable(bool on) {
    if (XDesktop* desktop = Desktop()) desktop->SetIMEEnable(on);
}

void IPY_GAMEWORLD::SetAutoKeyboard(bool on) {
    if (XDesktop* desktop = Desktop()) desktop->SetAutoKeyboard(on);
}

void IPY_GAMEWORLD::SetShowFontStroke(bool on) {
    if (gp) gp->SetShowFontStroke(on);
}

void IPY_GAMEWORLD::SetAutoGarbageCollect(bool on) {
    if (ResourceMgr* res = ResourceMgr::GetInstance()) res->SetAutoGarbageCollect(on);
}

void IPY_GAMEWORLD::ForceCleanUpResource() {
    // Resources are collected first, so whatever that pass releases is already released when the
    // heap check runs. Each manager is tested separately, and a missing one does not stop the
    // other.
    if (ResourceMgr* res = ResourceMgr::GetInstance()) res->CollectGarbage(true);
    if (HeapMgr* heap = HeapMgr::GetInstance()) heap->CheckDelete();
}

void IPY_GAMEWORLD::PreloadPic(const char* path) {
    if (ResourceMgr* res = ResourceMgr::GetInstance()) res->RequestPic(Text(path), false);
}

void PreloadEffectOnce(const std::string& name, std::set<std::string>& visited) {
    // Marks the name before anything is requested, which ends cycles. If A ends in B and B ends in
    // A, the walk takes A, then B, then finds A already in the set and returns. It also skips an
    // effect listed twice.
    if (!visited.insert(name).second) return;
    IDisplayMgr* display = Display();
    if (display == nullptr) return;
    // Requested before the configuration is looked up, so an effect without one is still loaded;
    // only its particles and follow-up effects are left out.
    display->RequestEffect(name, false);
    MagicObjectConfig* config = display->GetMagicConfig(name);
    if (config == nullptr) return;
    // Copies: a request may reload the tables the configuration lives in.
    const std::vector<SParticleFile> particles = config->particles;
    const std::vector<std::string> further = config->endEffects;
    // Without a resource manager the particle pictures are skipped, but the follow-up effects
    // below are still walked.
    if (ResourceMgr* res = ResourceMgr::GetInstance())
        for (const SParticleFile& particle : particles) res->RequestParticlePicWitnPlist(particle.fileName);
    // next refers into the local copy, so it stays valid during the recursion. The set is passed
    // by reference and shared by the whole walk.
    for (const std::string& next : further) PreloadEffectOnce(next, visited);
}

void IPY_GAMEWORLD::PreloadEffect(const char* name) {
    // A fresh set for each call: it prevents repeats within one walk, and a later call for the
    // same effect walks the chain again.
    std::set<std::string> visited;
    PreloadEffectOnce(Text(name), visited);
}

void IPY_GAMEWORLD::PreloadPart(const char* resId) {
    IDisplayMgr* display = Display();
    CreatureViewConfig* config = display ? display->GetCreaturveViewConfig(Text(resId)) : nullptr;
    if (config == nullptr) return;
    std::string parts[4];
    // The four ids are copied out before the first request, so config is not read again once
    // loading has begun. Keep this as two loops for that reason, as with the copies in
    // PreloadEffectOnce.
    for (int k = 0; k < 4; ++k) parts[k] = config->parts[k].resId;
    // display needs no test here, because config can be non-null only if display was. Empty ids
    // are not filtered out and are requested like the others.
    for (const std::string& part : parts) display->RequestAniGroup(part);
}

// --- HTTP and downloads

void IPY_GAMEWORLD::SentHttpRequest(const char* url, const char* fields, int timeoutSeconds) {
    // Null address or fields become empty text, while the download request below hands its
    // pointers on as they came.
    if (gp) gp->SentHttpRequest(Text(url), Text(fields), timeoutSeconds);
}

void IPY_GAMEWORLD::HttpDownloaderInit(int maxTasks, int checkIntervalMs) {
    if (gp) gp->HttpDownloaderInit(maxTasks, checkIntervalMs);
}

void IPY_GAMEWORLD::SentHttpDownloadFileRequest(const char* id, const char* url, const char* savePath, int timeout) {
    // The id is chosen by the script, and CancelDownloadFile takes an id as its only handle, so
    // keep it for as long as the download may have to be cancelled.
    if (gp) gp->SentHttpDownloadFileRequest(id, url, savePath, timeout);
}

void IPY_GAMEWORLD::CancelDownloadFile(const char* id) {
    if (gp) gp->CancelDownloadFile(id);
}

// --- app-store, login, payment, sharing and analytics

void IPY_GAMEWORLD::EnableIOSGameCenter(bool on) {
    if (gp) gp->EnableIOSGameCenter(on);
}
void IPY_GAMEWORLD::SubmitLeaderboardNumberToIOSGameCenter(const char* board, int value) {
    // Widened from int to long long, which cannot lose anything; scores from the script are still
    // limited to the range of int.
    if (gp) gp->SubmitLeaderboardNumberToIOSGameCenter(board, static_cast<long long>(value));
}
void IPY_GAMEWORLD::ShowIOSGameCenterLeaderBoard(const char* board) {
    if (gp) gp->ShowIOSGameCenterLeaderBoard(board);
}
void IPY_GAMEWORLD::iosAppBuyProduct(const char* product) {
    if (gp) gp->iosAppBuyProduct(product);
}
void IPY_GAMEWORLD::IAPSetIsNeedServerCheck(bool on) {
    if (gp) gp->IAPSetIsNeedServerCheck(on);
}
void IPY_GAMEWORLD::SentSocialShareContext(const tagIPYSocialShareContext& c) {
    if (gp)
        gp->SetSocialShareContext(c.text.c_str(), c.image.c_str(), c.wxUrl.c_str(), c.wxShareType,
                                  c.shareToSnsNames.c_str(), c.title.c_str());
}
void IPY_GAMEWORLD::SetIosLocalNotification(const tagIPYLocalNotification& n) {
    // Unlike the share request above, the structure goes on whole, so a new field in it needs no
    // change here.
    if (gp) gp->SetIosLocalNotification(n);
}
void IPY_GAMEWORLD::CancelIosAllLocalNotification() {
    if (gp) gp->CancelIosAllLocalNotification();
}
void IPY_GAMEWORLD::UmengGameAnalytics_SetUserLevel(const char* a) {
    if (gp) gp->UmengGameAnalytics_SetUserLevel(a);
}
void IPY_GAMEWORLD::UmengGameAnalytics_StartLevel(const char* a) {
    if (gp) gp->UmengGameAnalytics_StartLevel(a);
}
void IPY_GAMEWORLD::UmengGameAnalytics_FinishLevel(const char* a) {
    if (gp) gp->UmengGameAnalytics_FinishLevel(a);
}
void IPY_GAMEWORLD::UmengGameAnalytics_FailLevel(const char* a) {
    if (gp) gp->UmengGameAnalytics_FailLevel(a);
}
void IPY_GAMEWORLD::UmengGameAnalytics_SetUserProperty(const char* a, int b, int c, const char* d) {
    if (gp) gp->UmengGameAnalytics_SetUserProperty(a, b, c, d);
}
// The numbers go on by position. For a C++ caller a fraction given for the int in the middle is
// cut off, so 2.5 arrives as 2.
void IPY_GAMEWORLD::UmengGameAnalytics_PayCoin(float a, int b, float c) {
    if (gp) gp->UmengGameAnalytics_PayCoin(a, b, c);
}
void IPY_GAMEWORLD::UmengGameAnalytics_PayItem(float a, int b, const char* c, int d, float e) {
    if (gp) gp->UmengGameAnalytics_PayItem(a, b, c, d, e);
}
void IPY_GAMEWORLD::UmengGameAnalytics_BuyItem(const char* a, int b, float c) {
    if (gp) gp->UmengGameAnalytics_BuyItem(a, b, c);
}
void IPY_GAMEWORLD::UmengGameAnalytics_BonusCoin(float a, int b) {
    if (gp) gp->UmengGameAnalytics_BonusCoin(a, b);
}
void IPY_GAMEWORLD::UmengGameAnalytics_BonusItem(const char* a, int b, float c, int d) {
    if (gp) gp->UmengGameAnalytics_BonusItem(a, b, c, d);
}
void IPY_GAMEWORLD::UmengEvent(const char* event) {
    if (gp) gp->UmengEvent(event);
}
// An overload and not a default argument: without a label the shell's own one-argument form is
// called, and no empty label is made up.
void IPY_GAMEWORLD::UmengEvent(const char* event, const char* label) {
    if (gp) gp->UmengEvent(event, label);
}
void IPY_GAMEWORLD::OnClickBack() {
    if (gp) gp->OnClickBack();
}
void IPY_GAMEWORLD::OnClickClose() {
    if (gp) gp->OnClickClose();
}
// Only starts the request. Nothing is returned here, so a script must not expect to be logged in
// when the call comes back.
void IPY_GAMEWORLD::FacebookRequestLoginIn() {
    if (gp) gp->FacebookRequestLoginIn();
}
void IPY_GAMEWORLD::FacebookRequestLoginOut() {
    if (gp) gp->FacebookRequestLoginOut();
}
void IPY_GAMEWORLD::FacebookRequestUserInfo() {
    if (gp) gp->FacebookRequestUserInfo();
}
void IPY_GAMEWORLD::FacebookRequestFriendList() {
    if (gp) gp->FacebookRequestFriendList();
}
void IPY_GAMEWORLD::ChartBoostExitAPP() {
    if (gp) gp->ChartBoostExitAPP();
}
void IPY_GAMEWORLD::setTesselAppIDAndAppKey(const char* a, const char* b) {
    if (gp) gp->setTesselAppIDAndAppKey(a, b);
}
void IPY_GAMEWORLD::showTesselWebAdvertisement() {
    if (gp) gp->showTesselWebAdvertisement();
}
void IPY_GAMEWORLD::InAppBillinglaunchPurchaseFlow(const char* a, int b, const char* c) {
    if (gp) gp->InAppBillinglaunchPurchaseFlow(a, b, c);
}
void IPY_GAMEWORLD::MyCardMakeTransaction(const char* a, const char* b, const char* c) {
    if (gp) gp->MyCardMakeTransaction(a, b, c);
}
void IPY_GAMEWORLD::MyCardChangeRealm(const char* a, const char* b) {
    if (gp) gp->MyCardChangeRealm(a, b);
}
void IPY_GAMEWORLD::MyCardChangeCharacter(const char* a, const char* b) {
    if (gp) gp->MyCardChangeCharacter(a, b);
}
void IPY_GAMEWORLD::QQDoLogin() {
    if (gp) gp->QQDoLogin();
}
void IPY_GAMEWORLD::QQLoginOut() {
    if (gp) gp->QQLoginOut();
}
void IPY_GAMEWORLD::QQGetUseOtherInfo() {
    if (gp) gp->QQGetUseOtherInfo();
}
void IPY_GAMEWORLD::OpenTencentAppBar() {
    if (gp) gp->OpenTencentAppBar();
}
// This and the next four requests take seven, eight, nine, ten and ten texts. Their leading
// arguments look alike to the compiler, so check the count and order against the shell when
// changing one.
void IPY_GAMEWORLD::QQBuyCoinsWithNum(const char* a, const char* b, const char* c, const char* d, const char* e,
                                      const char* f, const char* g) {
    if (gp) gp->QQBuyCoinsWithNum(a, b, c, d, e, f, g);
}
void IPY_GAMEWORLD::QQRequestUserMoney(const char* a, const char* b, const char* c, const char* d, const char* e,
                                       const char* f, const char* g, const char* h) {
    if (gp) gp->QQRequestUserMoney(a, b, c, d, e, f, g, h);
}
void IPY_GAMEWORLD::QQUserCostMoney(const char* a, const char* b, const char* c, const char* d, const char* e,
                                    const char* f, const char* g, const char* h, const char* i) {
    if (gp) gp->QQUserCostMoney(a, b, c, d, e, f, g, h, i);
}
void IPY_GAMEWORLD::QQUserCancelPay(const char* a, const char* b, const char* c, const char* d, const char* e,
                                    const char* f, const char* g, const char* h, const char* i, const char* j) {
    if (gp) gp->QQUserCancelPay(a, b, c, d, e, f, g, h, i, j);
}
void IPY_GAMEWORLD::QQBuyItem(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                              const char* g, const char* h, const char* i, const char* j) {
    if (gp) gp->QQBuyItem(a, b, c, d, e, f, g, h, i, j);
}
void IPY_GAMEWORLD::TrackCustomKVEvent(const char* a, const char* b, const char* c) {
    if (gp) gp->TrackCustomKVEvent(a, b, c);
}
void IPY_GAMEWORLD::TrackUserLogin(const char* a, const char* b, const char* c) {
    if (gp) gp->TrackUserLogin(a, b, c);
}
void IPY_GAMEWORLD::TrackCustomEvent(const char* a, const char* b) {
    if (gp) gp->TrackCustomEvent(a, b);
}
// Nothing is remembered here about an event that has begun. Pairing it with TrackCustomEndEvent,
// and giving matching texts to both, is up to the script.
void IPY_GAMEWORLD::TrackCustomBeginEvent(const char* a, const char* b) {
    if (gp) gp->TrackCustomBeginEvent(a, b);
}
void IPY_GAMEWORLD::TrackCustomEndEvent(const char* a, const char* b) {
    if (gp) gp->TrackCustomEndEvent(a, b);
}
