/*
 * Connects the start-up state machine to the real client. Enter builds a StartupState with this
 * object as its host, Update drives it once per frame, and the state calls back here for pictures,
 * fonts, the canvas, window geometry and the update steps. Work it posts runs on m_worker's
 * thread, so the step functions at the end of the file are called from there as well as from the
 * main thread. Leave must end that thread before the state is released.
 */
#include "ClientStartup.h"

#include "Client.h"
#include "IClientGlobal.h"
#include "FileSystem/IIoServer.h"
#include "IRenderSystem.h"
#include "UpdateUtility.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "TTick.h"
#include "font/XFontMgr.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

ClientStartup::ClientStartup() = default;

ClientStartup::~ClientStartup() { Leave(); }

bool ClientStartup::Enter() {
    // A second Enter replaces the earlier state, whose destructor takes down its box and pictures.
    m_state.reset(new StartupState(this, UpdateUtility::GetInstance()));
    return m_state->Enter();
}

void ClientStartup::Update() {
    if (m_state) m_state->Update();
}

void ClientStartup::Leave() {
    // The update work has ended when the screen is left after its finish; at shutdown the
    // work still queued is dropped and the running one is waited for.
    UpdateUtility* updater = UpdateUtility::GetInstance();
    // An exit during the update ends its transfer at once and answers its questions No, so
    // the thread ends promptly; the updater is usable again afterwards.
    const bool cancel = m_worker.IsBusy();
    if (cancel) updater->CancelTransfers(true);
    // The state's own Leave already stops the worker through StopWork; the Stop after it covers
    // the case where there is no state.
    if (m_state) m_state->Leave();
    m_worker.Stop();
    // Lifted only after the worker has been joined; earlier, a transfer still winding down could
    // go on.
    if (cancel) updater->CancelTransfers(false);
    // Last, because posted jobs hold a plain pointer to the state.
    m_state.reset();
}

uint64_t ClientStartup::Now() { return static_cast<uint64_t>(XGetTickCount().ToInt64()); }

boost::shared_ptr<PicResource> ClientStartup::RequestPic(const std::string& path, bool sync, bool* missing) {
    IIoServer* io = gp ? gp->GetIoServer() : nullptr;
    // Sets the flag but does not clear it, so the caller has to start it at false. Without a file
    // server nothing is reported as missing.
    if (missing && io && !io->ExistFileX(path, true)) *missing = true;
    ResourceMgr* mgr = ResourceMgr::GetInstance();
    if (!mgr) return {};
    ResourceLoadThread* loader = sync ? ResourceLoadThread::GetInstance() : nullptr;
    // The loader's mode is shared, so the previous value is put back after this one request
    // instead of simply switching synchronous loading off.
    const bool previous = loader ? loader->GetLoadMode() : false;
    if (loader) loader->SetSyncLoadMode(true);
    boost::shared_ptr<PicResource> pic = mgr->RequestPic(path, true);
    if (loader) loader->SetSyncLoadMode(previous);
    return pic;
}

boost::shared_ptr<ITTFont> ClientStartup::GetFont(const char* name) {
    XFontMgr* fonts = XFontMgr::GetInstance();
    return fonts ? fonts->GetFont(name) : boost::shared_ptr<ITTFont>();
}

ICanvas* ClientStartup::GetCanvas() { return g_pGlobal ? g_pGlobal->GetCanvas() : nullptr; }

XWindow* ClientStartup::GetDesktop() {
    WndSystem* wnd = WndSystem::GetInstance();
    return wnd ? wnd->GetGameDesktop() : nullptr;
}

XPoint ClientStartup::GetVisibleOrigin() {
    IRenderSystem* rs = GetRenderSystem();
    // Without a render system the origin is (0, 0), so layout code can go on calculating.
    return rs ? rs->GetScreenVisibleOrigin() : XPoint(0, 0);
}

XSize ClientStartup::GetVisibleSize() {
    IRenderSystem* rs = GetRenderSystem();
    return rs ? rs->GetScreenVisibleSize() : XSize();
}

void ClientStartup::Exit() {
    if (Client::HasInstance()) Client::GetInstance()->Exit();
}

void ClientStartup::FinishStartup() {
    if (Client::HasInstance()) Client::GetInstance()->UpdateAndInitFinish();
}

void ClientStartup::DoSelfUpdate() { UpdateUtility::GetInstance()->DoSelfUpdate(); }
bool ClientStartup::CreateUpdater() { return UpdateUtility::GetInstance()->Create(); }
bool ClientStartup::CheckSelfUpdate() { return UpdateUtility::GetInstance()->CheckSelfUpdate(); }
bool ClientStartup::RunUpdateFlow() { return UpdateUtility::GetInstance()->DoUpdateThread(); }
bool ClientStartup::LoadAppCfg() { return UpdateUtility::GetInstance()->LoadAppCfg(); }

// False without a client, which BeginUpdate treats like a failed stage 2: the start-up is not
// marked as finished.
bool ClientStartup::RunStage2() { return Client::HasInstance() && Client::GetInstance()->RunStage2(); }
