// The client's device and SDK services: what the library serves itself, the forwarders
// to the Java bridge and to the engine application's hooks, the screen shot, and the
// SDK results handed to the scripts.
#include <Python.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "AudioBridge.h"
#include "CEffectCanvasMgr.h"
#include "CWndEffect.h"
#include "Client.h"
#include "Engine/Director.h"
#include "Engine/RenderTexture.h"
#include "Engine/Sprite.h"
#include "Engine/Texture.h"
#include "EngineObjectPtr.h"
#include "FileSystem/IDeviceStorage.h"
#include "Helper.h"
#include "HttpMultiThreadDownloader.h"
#include "ICanvas.h"
#include "ITrace.h"
#include "Java/ApplicationHooks.h"
#include "MainLoopQueue.h"
#include "ScriptCallbacks.h"
#include "ScriptMark.h"
#include "ScriptThread.h"
#include "ScriptValue.h"
#include "Sound/ISoundEngine.h"
#include "XWindow.h"
#include "network/HttpRequestThread.h"

// Starts as false and is set through Client::SetShowFontStroke below. It sits outside the unnamed
// namespace, so other source files can reach it with an extern declaration under exactly this
// spelling.
bool g_showFontStoke = false;

namespace {

// The IO server's storage answers, from the Java side.
class JavaDeviceStorage : public IDeviceStorage {
public:
    // These answers are fetched from Helper on every call and nothing is kept here, so the object
    // has no state to refresh or to guard.
    std::string GetExtStorageDir() override { return Helper::GetExtStorageDir(); }
    long long GetExtStorageTotalSize() override { return Helper::GetExtStorageTotalSize(); }
    long long GetExtStorageAvailSize() override { return Helper::GetExtStorageAvailSize(); }
    std::string GetPackageName() override { return Helper::GetPackageName(); }
};

// Calls a script entry by key with three texts and answers its integer; `ok` tells
// whether an integer came back. On the script thread only.
long CallForInteger(const char* key, const char* a, const char* b, const char* c, bool* ok) {
    *ok = false;
    // Without a client or a script the answer is 0 with `ok` still false, and Python is not
    // touched at all.
    IScript* script = gp ? gp->GetScript() : nullptr;
    if (!script) return 0;
    // Taken before the first Python call and held until the function returns. `result` is declared
    // later, so it is destroyed first and drops its reference while this object still lives; keep
    // that order of declarations.
    ScriptGil gil;
    PyObject* tuple = PyTuple_New(3);
    if (!tuple) {
        // A Python error left pending would surface in some later, unrelated Python call, so each
        // failing path of this function that finds one clears it before returning.
        PyErr_Clear();
        return 0;
    }
    const char* texts[] = {a, b, c};
    for (Py_ssize_t k = 0; k < 3; ++k) {
        PyObject* item = ScriptValue::TextToPython(texts[k]);
        if (!item) {
            PyErr_Clear();
            // Releasing the tuple also releases the items already stored in it, and slots not yet
            // filled are null, which Python accepts. If the second text fails, the first item goes
            // with the tuple and slots 1 and 2 are skipped.
            Py_DECREF(tuple);
            return 0;
        }
        // The macro takes over the reference to the item, so the item must not be released here.
        // It also does not release what the slot held before, which is fine only because the tuple
        // is new.
        PyTuple_SET_ITEM(tuple, k, item);
    }
    // No release of the tuple follows: its one reference is left to the wrapper made here.
    // RegisterClassTimer passes false instead, for an object that still belongs to its caller.
    PyObjectPtr result = script->RunFuncByName(key, script->GetPythonObjectPtr(tuple, true));
    PyObject* object = result;
    // A missing result or one that is not an integer counts as no answer. Python's bool is a kind
    // of int, so a script that returns True passes this test and yields 1.
    if (!object || !PyLong_Check(object)) return 0;
    const long value = PyLong_AsLong(object);
    // The value -1 is both a legal answer and the error mark of PyLong_AsLong, and only the
    // pending exception tells them apart. A script answer of -1 is returned with `ok` true; 2**70
    // does not fit a long, raises OverflowError and ends as 0 with `ok` false.
    if (value == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return 0;
    }
    *ok = true;
    return value;
}

// The same call from any thread: another thread than the script thread hands it to the
// main loop and waits for the answer.
long AnswerOfScript(const char* key, const char* a, const char* b, const char* c) {
    // The flag is not passed on: a caller of AnswerOfScript gets 0 both for a script that answered
    // 0 and for a call that failed.
    bool ok = false;
    // The script thread must call directly. If it queued the call and waited, it would block the
    // very thread that has to run the queue, and the wait could end only by running out.
    if (IsScriptThread()) return CallForInteger(key, a, b, c, &ok);
    // The promise is shared because the waiting side may give up first. The queued call holds its
    // own reference, so a late set_value still writes into a living object, whose result nobody
    // reads.
    auto answer = std::make_shared<std::promise<long>>();
    std::future<long> future = answer->get_future();
    // The queued call may run after this function has returned, when the caller's pointers may be
    // gone, so it works on copies. Null texts become empty ones on this path, because a
    // std::string cannot be built from null.
    const std::string k(key), sa(a ? a : ""), sb(b ? b : ""), sc(c ? c : "");
    PostToMainLoop([answer, k, sa, sb, sc] {
        bool called = false;
        answer->set_value(CallForInteger(k.c_str(), sa.c_str(), sb.c_str(), sc.c_str(), &called));
    });
    // The wait is bounded so that a stalled main loop cannot hold the calling thread forever.
    // Running out of time does not withdraw the queued call: the script may still run later,
    // although the caller has already been given 0.
    if (future.wait_for(std::chrono::milliseconds(Client::kSdkAnswerWaitMs)) != std::future_status::ready) {
        if (g_pTrace) g_pTrace->TraceErrorLn("%s: no answer from the main loop in %d ms", k, Client::kSdkAnswerWaitMs);
        return 0;
    }
    try {
        return future.get();
    } catch (const std::future_error&) {
        return 0;  // dropped at the client's release
    }
}

}  // namespace

void InstallDeviceStorage() {
    // Built on the first call and kept until the process ends, so the pointer handed over stays
    // valid. Further calls install the same object again.
    static JavaDeviceStorage storage;
    SetDeviceStorage(&storage);
}

// --- served inside the library

void Client::HttpDownloaderInit(int maxTasks, int checkIntervalMs) {
    HttpMultiThreadDownloader::GetInstance()->Init(maxTasks, checkIntervalMs);
}

void Client::SentHttpDownloadFileRequest(const char* id, const char* url, const char* savePath, int timeout) {
    // Null texts are replaced by empty strings before they go on, so a caller may leave any of the
    // three out.
    HttpMultiThreadDownloader::GetInstance()->HttpBeginDownloadFile(id ? id : "", url ? url : "",
                                                                    savePath ? savePath : "", timeout);
}

void Client::CancelDownloadFile(const char* id) { HttpMultiThreadDownloader::GetInstance()->CancelDownloadFile(id); }

void Client::SentHttpRequest(const std::string& url, const std::string& fields, long timeoutSeconds) {
    HttpPostSentReq request;
    request.url = url;
    request.fields = fields;
    request.timeout = timeoutSeconds;
    // Nothing is returned to the caller here. IClientSystems::TakeHttpResponse reads responses
    // from this same HttpRequestThread instance.
    HttpRequestThread::GetInstance()->AddHttpRequest(request);
}

void Client::phoneShake() {
    // Vibration is a service of the sound engine, so without one the call does nothing. The three
    // preload and unload calls below skip a missing engine in the same way.
    if (ISoundEngine* sound = GetSoundEngine()) sound->vibrate();
}

void Client::PreloadBackgroundMusic(const std::string& file) {
    if (ISoundEngine* sound = GetSoundEngine()) sound->preloadBackgroundMusic(file);
}

void Client::PreloadSound(const std::string& file) {
    if (ISoundEngine* sound = GetSoundEngine()) sound->preloadEffect(file);
}

void Client::UnloadSound(const std::string& file) {
    if (ISoundEngine* sound = GetSoundEngine()) sound->unloadEffect(file);
}

void Client::SetShowFontStroke(bool on) { g_showFontStoke = on; }

int Client::GetNetStatus() { return GetNetWorkStatus(); }

// Works in two ways. A non-zero `window` is a mark that must resolve to a live XWindow, which is
// painted alone into a pooled canvas and saved. Zero means the whole frame, which is read back
// from the view's framebuffer, drawn upright into a render texture and saved from there. No result
// is returned: some failures are traced, others simply leave no file.
void Client::ScreenShot(const std::string& file, intptr_t window) {
    if (window != 0) {
        // The number is looked up rather than cast to a pointer, so a mark whose window has gone
        // gives null and ends in the trace below.
        XWindow* wnd = LookupMarkAs<XWindow>(window, "XWindow");
        if (!wnd) {
            if (g_pTrace) g_pTrace->TraceErrorLn("ScreenShot: %d is not a live window", static_cast<long long>(window));
            return;
        }
        CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
        const long index = pool->AllocCanUseCanvasIndex(wnd->GetWidth(), wnd->GetHeight());
        // The pool had no canvas for this size. No index was reserved, so there is nothing to give
        // back.
        if (index == -1) return;
        boost::shared_ptr<ICanvas> canvas = pool->GetCanvas(index, false);
        if (!canvas) {
            // The index was already reserved by the allocation above. Returning without this would
            // keep the slot out of use for later callers.
            pool->SetCanvasCanOtherUse(index, true);
            return;
        }
        // Stays true while the window paints itself and the file is written. There is no return
        // between here and the reset below; one added there would leave the flag set and the
        // canvas reserved.
        g_isScreenShot = true;
        canvas->BeginDraw(WPixel(0, 0, 0, 0));
        wnd->OnPaint(canvas.get(), 0, 0, false, false);
        canvas->EndDraw();
        if (!canvas->SaveToFile(file) && g_pTrace) g_pTrace->TraceErrorLn("ScreenShot: cannot write %s", file);
        // The canvas is given back only after the file has been written, because the next user of
        // the slot may draw over it.
        pool->SetCanvasCanOtherUse(index, true);
        g_isScreenShot = false;
        return;
    }
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const float w = view->getFrameSize().width, h = view->getFrameSize().height;
    // A frame smaller than one pixel in either direction has nothing to read, and the vector below
    // would give no usable buffer.
    if (w < 1 || h < 1) return;
    // Four bytes for each RGBA pixel: a frame of 1280 by 720 needs 3686400 bytes.
    std::vector<unsigned char> pixels(static_cast<unsigned>(w * h * 4));
    GLint bound = 0;
    // The framebuffer bound at this moment is remembered and bound again after the read, so
    // drawing that follows goes on into the same target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, view->framebuffer());
    // Rows must follow each other without padding to fit the buffer sized above. With an alignment
    // of 8, a row of 5 pixels would take 24 bytes instead of 20.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Blocks until the pixels have arrived, so the buffer is complete on return. OpenGL delivers
    // the bottom row first.
    glReadPixels(0, 0, int(w), int(h), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    EngineObjectPtr<engine::Texture> texture(engine::Texture::create());
    if (!texture->initWithData(pixels.data(), engine::PF_RGBA8888, unsigned(w), unsigned(h), engine::Size(w, h))) {
        if (g_pTrace) g_pTrace->TraceErrorLn("ScreenShot: the frame could not become a texture");
        return;
    }
    EngineObjectPtr<engine::Sprite> sprite(engine::Sprite::createWithTexture(texture.Get()));
    // Makes up for the bottom-first row order of glReadPixels.
    sprite->setFlipY(true);
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // With the anchor in its middle, the sprite has to sit at half the frame size to cover the
    // target exactly. For 1280 by 720 that is 640, 360, so it spans 0 to 1280 and 0 to 720.
    sprite->setPosition(w / 2, h / 2);
    EngineObjectPtr<engine::RenderTexture> target(engine::RenderTexture::create(int(w), int(h), engine::PF_RGBA8888));
    if (!target.Get()) return;
    // Drawing between begin and end lands in the render texture instead of on the screen, so the
    // visit must stay inside this pair and the save must come after it.
    target->begin();
    sprite->visit();
    target->end();
    pixels.clear();
    if (!target->saveToFile(file) && g_pTrace) g_pTrace->TraceErrorLn("ScreenShot: cannot write %s", file);
}

// --- the engine application's hooks

std::string Client::GetAppVersion() { return engine::app::getAppVersion(); }
void Client::InstallApp(const std::string& path) { Helper::installApp(path.c_str()); }
std::string Client::GetAppPackageName() { return Helper::GetPackageName(); }
std::string Client::GetAppPackageFile() { return engine::app::getApkPath(); }
std::string Client::GetDeviceID() { return engine::app::getDeviceID(); }
const char* Client::GetPhoneModel() {
    // Kept in a member because the method returns a bare pointer, and a local string would be gone
    // by then. The pointer holds until the next call replaces the text, so callers that need it
    // longer must copy it.
    m_phoneModel = engine::app::getMachineName();
    return m_phoneModel.c_str();
}
// This and the other Umeng forwarders pass their arguments to engine::app unchanged and in the
// same order, with no check of their own.
void Client::UmengGameAnalytics_SetUserLevel(const char* level) { engine::app::setUserLevel(level); }
void Client::UmengGameAnalytics_SetUserProperty(const char* p1, int p2, int p3, const char* p4) {
    engine::app::setUserProperty(p1, p2, p3, p4);
}
void Client::UmengGameAnalytics_PayCoin(float cash, int source, float coin) {
    engine::app::payCoin(cash, source, coin);
}
void Client::UmengGameAnalytics_PayItem(float cash, int source, const char* item, int number, float price) {
    engine::app::payItem(cash, source, item, number, price);
}
void Client::UmengGameAnalytics_BuyItem(const char* item, int number, float price) {
    engine::app::buyItem(item, number, price);
}
void Client::UmengGameAnalytics_Use(const char* item, int number, float price) {
    engine::app::useItem(item, number, price);
}
void Client::UmengGameAnalytics_BonusCoin(float coin, int source) { engine::app::bonusCoin(coin, source); }
void Client::UmengGameAnalytics_BonusItem(const char* item, int number, float price, int source) {
    engine::app::bonusItem(item, number, price, source);
}
void Client::UmengGameAnalytics_StartLevel(const char* level) { engine::app::startLevel(level); }
void Client::UmengGameAnalytics_FinishLevel(const char* level) { engine::app::finishLevel(level); }
void Client::UmengGameAnalytics_FailLevel(const char* level) { engine::app::failLevel(level); }
void Client::UmengEvent(const char* event) { engine::app::clickEvent(event); }
void Client::UmengEvent(const char* event, const char* label) { engine::app::clickEvent(event, label); }
void Client::OpenUrlMyWebView1(const char* url, bool flag, int x, int y, int w, int h) {
    engine::app::openWebView1(url, flag, x, y, w, h);
}
void Client::OpenUrlMyWebView2(const char* url, bool flag, int x, int y, int w, int h) {
    engine::app::openWebView2(url, flag, x, y, w, h);
}
void Client::OnClickBack() { engine::app::webViewBack(); }
void Client::OnClickClose() { engine::app::webViewClose(); }

// --- forwarders to the Java bridge

void Client::SetSocialShareContext(const char* text, const char* image, const char* wxUrl, int wxShareType,
                                   const char*, const char* title) {
    // Six parameters come in and five go out: the fifth is unnamed and dropped, and `title` moves
    // up into its place.
    Helper::SetSocialShareContext(text, image, wxUrl, wxShareType, title);
}
std::string Client::GetPasteboardContext() { return Helper::GetPasteboardContext(); }
void Client::SetPasteboardContext(const char* text) { Helper::SetPasteboardContext(text); }
const char* Client::GetOpenUDID() {
    // The member owns the text behind the returned pointer, as in GetPhoneModel, so a second call
    // may invalidate the pointer from the first.
    m_openUDID = Helper::GetOpenUDID();
    return m_openUDID.c_str();
}
void Client::FacebookRequestLoginIn() { Helper::FacebookRequestLoginIn(); }
void Client::FacebookRequestLoginOut() { Helper::FacebookRequestLoginOut(); }
void Client::FacebookRequestUserInfo() { Helper::GetFaceBookUserData(); }
void Client::FacebookRequestFriendList() { Helper::GetFaceBookFriendsInfo(); }
void Client::ChartBoostExitAPP() { Helper::ChartBoostExitAPP(); }
void Client::InAppBillinglaunchPurchaseFlow(const char* a, int n, const char* b) {
    Helper::InAppBillinglaunchPurchaseFlow(a, n, b);
}
void Client::MyCardMakeTransaction(const char* a, const char* b, const char* c) {
    Helper::MyCardMakeTransaction(a, b, c);
}
void Client::MyCardChangeRealm(const char* a, const char* b) { Helper::MyCardChangeRealm(a, b); }
void Client::MyCardChangeCharacter(const char* a, const char* b) { Helper::MyCardChangeCharacter(a, b); }
void Client::QQDoLogin() { Helper::QQDoLogin(); }
void Client::QQLoginOut() { Helper::QQLoginOut(); }
void Client::QQGetUseOtherInfo() { Helper::QQGetUseOtherInfo(); }
void Client::OpenTencentAppBar() { Helper::OpenTencentAppBar(); }
void Client::QQBuyCoinsWithNum(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                               const char* a6, const char* a7) {
    // The texts are told apart by position alone. As they all have one type, the compiler cannot
    // notice two that are swapped, so the order must match the one in Helper; this holds for the
    // other QQ payment calls too.
    Helper::QQBuyCoinsWithNum(a1, a2, a3, a4, a5, a6, a7);
}
void Client::QQRequestUserMoney(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                const char* a6, const char* a7, const char* a8) {
    Helper::QQRequestUserMoney(a1, a2, a3, a4, a5, a6, a7, a8);
}
void Client::QQUserCostMoney(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                             const char* a6, const char* a7, const char* a8, const char* a9) {
    Helper::QQUserCostMoney(a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
void Client::QQUserCancelPay(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                             const char* a6, const char* a7, const char* a8, const char* a9, const char* a10) {
    Helper::QQUserCancelPay(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
void Client::QQBuyItem(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5, const char* a6,
                       const char* a7, const char* a8, const char* a9, const char* a10) {
    Helper::QQBuyItem(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
void Client::TrackCustomKVEvent(const char* a, const char* b, const char* c) { Helper::TrackCustomKVEvent(a, b, c); }
void Client::TrackCustomEvent(const char* a, const char* b) { Helper::TrackCustomEvent(a, b); }
void Client::TrackCustomBeginEvent(const char* a, const char* b) { Helper::TrackCustomBeginEvent(a, b); }
void Client::TrackCustomEndEvent(const char* a, const char* b) { Helper::TrackCustomEndEvent(a, b); }
void Client::TrackUserLogin(const char* a, const char* b, const char* c) { Helper::TrackUserLogin(a, b, c); }
void Client::NDLogin() { Helper::NDLogin(); }
void Client::NDRecharge(const char* a, const char* b, const char* c, int n, const char* d, const char* e, int m,
                        const char* f) {
    // The two integers stand fourth and seventh among the texts, and the order is passed on as it
    // comes.
    Helper::NDRecharge(a, b, c, n, d, e, m, f);
}
void Client::MobileMMPay(const char* a, int n, const char* b) { Helper::MobileMMPay(a, n, b); }
void Client::BaiDuLogin() { Helper::BaiDuLogin(); }
void Client::BaiRecharge(int n, int m, const char* a, const char* b) { Helper::BaiRecharge(n, m, a, b); }
void Client::OrboLogin() { Helper::OrboLogin(); }
void Client::OrboSdkExit() { Helper::OrboSdkExit(); }
void Client::OrboRecharge(int n, const char* a, const char* b, const char* c, const char* d, const char* e) {
    Helper::OrboRecharge(n, a, b, c, d, e);
}
void Client::OrboLoginGameRole(const char* a, const char* b, const char* c, int n, const char* d) {
    Helper::OrboLoginGameRole(a, b, c, n, d);
}
void Client::QiHooLogin() { Helper::QiHooLogin(); }
void Client::QiHooRecharge(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                           const char* a6, const char* a7, const char* a8, const char* a9, const char* a10) {
    Helper::QiHooRecharge(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
void Client::SetQiHooLoginBackPic(const char* picture) { Helper::SetQiHooLoginBackPic(picture); }
void Client::QiHooDoSdkQuit() { Helper::QiHooDoSdkQuit(); }
void Client::QiHooSwitchAccount() { Helper::QiHooSwitchAccount(); }
void Client::QiHooGetRankFriend(const char* a, const char* b, const char* c, const char* d) {
    Helper::QiHooGetRankFriend(a, b, c, d);
}
void Client::QiHooGetGlobalRankList(const char* a, const char* b) { Helper::QiHooGetGlobalRankList(a, b); }
void Client::QiHooInviteFriendBySdk(const char* a) { Helper::QiHooInviteFriendBySdk(a); }
void Client::QiHooDisplayGameFriendRank() { Helper::QiHooDisplayGameFriendRank(); }
void Client::QiHooBBS() { Helper::QiHooBBS(); }
void Client::QiHooGetContactContent(const char* a, const char* b) { Helper::QiHooGetContactContent(a, b); }
void Client::QiHooUploadScore(const char* a, const char* b) { Helper::QiHooUploadScore(a, b); }
void Client::WanDouLogin() { Helper::WanDouLogin(); }
void Client::WandouLoginOut() { Helper::WandouLoginOut(); }
void Client::WandouPay(const char* a, int n, const char* b) { Helper::WandouPay(a, n, b); }
void Client::WandouCheckIsLogin() { Helper::WandouCheckIsLogin(); }
void Client::GetWanDouCurrentPlayerInfo() { Helper::GetWanDouCurrentPlayerInfo(); }
void Client::MILogin() { Helper::MILogin(); }
void Client::MIPay(int n, const char* a, const char* b, const char* c, const char* d, const char* e) {
    Helper::MIPay(n, a, b, c, d, e);
}

// --- SDK results (the raisers queue calls made on other threads to the main loop)

void Client::IAPTransactionState(const char* a, int state, const char* b, const char* c) {
    // The scope object must keep its name and stand before the raise: an unnamed temporary would
    // be destroyed at its own semicolon, before the script is called.
    CallScope call(this);
    ScriptCallbacks::AppBuyProductResult(a, state, b, c);
}
void Client::SocialShareSucess(const char* text) { ScriptCallbacks::SocialShareSucess(text); }
// The flag reaches the script side as the integer 1 or 0.
void Client::FaceBook_LoginResult(bool ok, const char* text) { ScriptCallbacks::FaceBook_LoginResult(ok ? 1 : 0, text); }
void Client::FaceBook_FriendList(const char* text) { ScriptCallbacks::FaceBook_FriendList(text); }
void Client::FaceBook_UserInfo(const char* text) { ScriptCallbacks::FaceBook_UserInfo(text); }
void Client::FaceBook_CancelLoginIn() { ScriptCallbacks::FaceBook_CancelLoginIn(); }
void Client::FaceBook_LoginOut() { ScriptCallbacks::FaceBook_LoginOut(); }
void Client::InAppBillingFailure() { ScriptCallbacks::Google_InAppBillingFailure(); }
int Client::InAppBillingPayload(const char* a, const char* b, const char* c) {
    // Answers at once when there is no script. Otherwise a call from another thread would wait for
    // the main loop only to be given the same 0.
    if (!GetScript()) return 0;
    // This result needs an answer, so unlike the raisers around it the call waits for the script.
    // A 0 may also mean that the call failed or ran out of time.
    return int(AnswerOfScript("Google_InAppBillingPayload", a, b, c));
}
bool Client::InAppBillingConsumeFinished(const char* a, const char* b, const char* c) {
    if (!GetScript()) return false;
    // Any non-zero integer counts as yes, -1 included. False also covers a failed call and a wait
    // that ran out, after which the script may still handle the purchase.
    return AnswerOfScript("Google_InAppBillingConsumeFinished", a, b, c) != 0;
}
void Client::NotifySDKMessage(const char* a, const char* b, const char* c) { ScriptCallbacks::NotifySDKMessage(a, b, c); }
