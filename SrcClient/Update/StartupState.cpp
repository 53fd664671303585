/*
 * Runs the start-up screen from the company logo to the handover to the game. On the main thread
 * Update takes a copy of the updater's status each frame, acts on it and draws the logo or the
 * loading screen; when the logo has faded out, UpdateThread posts BeginUpdate to the worker. That
 * job walks through the update steps and stage 2 and reports back through the updater's status.
 * Answers from the message box return through OnMsgBoxClick, told apart by the number they carry.
 * Leave must have stopped the worker before this object goes away.
 */
#include "StartupState.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include <boost/make_shared.hpp>

#include "Crypt/Random.h"
#include "ICanvas.h"
#include "ITrace.h"
#include "ITTFont.h"
#include "UpdateSettings.h"
#include "UpdateUtility.h"
#include "XEdit.h"
#include "resource/PicResource.h"

namespace {

// The local resource version for which RequestRes asks about the large download.
const char* const kZeroVersion = "0.0.0.0";

struct UiText {
    const char* key;
    const char* def;
};
// GetString and the message box address these rows by number, so new rows belong at the end, and
// the literal 12 in GetString and BeginUpdate has to follow. The second column is the fallback
// passed to GetLanguage.
const UiText kUiTexts[12] = {
    {"LocalAppVer", "Local App Ver"},
    {"LocalResVer", "Local Res Ver"},
    {"NewAppVer", "New App Ver"},
    {"NewResVer", "New Res Ver"},
    {"UpdateInfo", "Detail Info"},
    {"Confirm", "OK"},
    {"Yes", "Yes"},
    {"No", "No"},
    {"LargeDown", "Please wait for downloading a large file"},
    {"InitGame", "init game, please wait a moment"},
    {"BeginDownLoad", "BeginDownLoad"},
    {"CancelDownLoad", "CancelDownLoad"},
};

// The fade takes the integer part of each step, so a step below 1 (or none) never ends.
float FadeStep(float speed, const char* key) {
    // Infinity and NaN are refused along with small values: 0.5 would turn alpha 0 into 0.5, cut
    // back to 0, and the fade would stand still.
    if (std::isfinite(speed) && speed >= 1.0f) return speed;
    if (g_pTrace)
        g_pTrace->TraceErrorLn("start-up config %s is %g (below 1 or missing): the logo fades by 1 a frame", key,
                               static_cast<double>(speed));
    return 1.0f;
}

// The integer part of v + step added in single precision, kept in [lo, hi] (a configured
// step may be any float).
int StepTrunc(int v, float step, int lo, int hi) {
    const float r = static_cast<float>(v) + step;
    // Written as a negation so that NaN also lands on lo. Both limits are tested before the cast,
    // because converting an out-of-range float to int is undefined. With 250, a step of 10 and a
    // limit of 255, the result is 255.
    if (!(r > lo)) return lo;
    if (r >= hi) return hi;
    return static_cast<int>(r);
}

}  // namespace

uint32_t IStartupHost::Random(uint32_t lo, uint32_t hi) { return RandomService::GetRandomNumber(lo, hi); }

// Jobs run one at a time in the order posted. The thread is created by the first job, and after
// Stop new jobs are dropped.
void UpdateWorker::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop) return;
    m_jobs.push_back(std::move(work));
    if (!m_thread.joinable()) m_thread = std::thread(&UpdateWorker::Run, this);
    m_cv.notify_one();
}

void UpdateWorker::Stop() {
    // A thread cannot join itself, so a Stop called from within a job marks the end and returns
    // without waiting.
    const bool own = m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
        m_cv.notify_all();
        const long waitMs = GetUpdateSettings().stopWaitMs;
        // The timed wait only decides whether a slow stop is traced. The join below has no limit,
        // so on return from another thread the running job has ended.
        if (!own && m_busy &&
            !m_idle.wait_for(lock, std::chrono::milliseconds(std::max(0L, waitMs)), [this] { return !m_busy; }) &&
            g_pTrace)
            g_pTrace->TraceErrorLn("start-up: the update work has not ended %d ms after the stop; waiting for it",
                                   static_cast<int>(waitMs));
    }
    if (m_thread.joinable() && !own) m_thread.join();
}

// Counts queued work as well as running work, so a job posted but not yet picked up also makes
// ClientStartup::Leave cancel the transfers.
bool UpdateWorker::IsBusy() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy || !m_jobs.empty();
}

void UpdateWorker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Tested before a job is taken, so a stop wins over whatever is queued.
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        // Run without the lock, so that Post, IsBusy and Stop are not blocked for the length of an
        // update.
        job();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_busy = false;
        // Wakes the timed wait in Stop.
        m_idle.notify_all();
    }
}

StartupState::StartupState(IStartupHost* host, UpdateUtility* updater) : m_host(host), m_updater(updater) {
    m_logoCxt.alpha = 0;
}

StartupState::~StartupState() { HideStartupUI(); }

std::string StartupState::GetString(int n) {
    if (n < 0 || n >= 12) return std::string();
    // BeginUpdate writes the texts on the worker thread while the main thread reads them, hence
    // the lock and the returned copy.
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_texts[n];
}

bool StartupState::Enter() {
    m_smallFont = m_host->GetFont("system14");
    m_largeFont = m_host->GetFont("system24");
    m_entered = true;
    if (!m_host->LoadAppCfg()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("load file startupRes gamecfg falied!");
        return false;
    }
    // Armed here and in BeginUpdate; Update uses it to let one more frame be drawn after the
    // finish.
    m_finish = true;
    m_logoShown = false;
    m_logoCxt.alpha = 0;
    m_logoHoldEnd = 0;
    m_effectFrame = m_firstEffectFrame = 0;
    // Read after LoadAppCfg has succeeded, since the fade speeds come from the configuration.
    const tagUpdateStatus cfg = m_updater->GetUpdateStatusContext();
    m_appearStep = FadeStep(cfg.CompanyLogoAppearSpeed, "CompanyLogoAppearSpeed");
    m_disappearStep = FadeStep(cfg.CompanyLogoDisAppearSpeed, "CompanyLogoDisAppearSpeed");
    // Puts RenderUI into its logo branch; the update work is not posted until that branch has
    // ended.
    m_updater->SetCurStatusAndMsg(UpdateStatus_Logo, 0, std::string());
    ShowStartupUI();
    return true;
}

void StartupState::Update() {
    if (!m_entered) return;
    // One copy serves the whole frame, so its decisions agree even if the worker changes the
    // status meanwhile.
    m_status = m_updater->GetUpdateStatusContext();
    switch (m_status.curStatus) {
    case UpdateStatus_Error:
        // Shown again when the box is hidden, carries another number or has another text. While
        // the same error is on show nothing is done, so the box is not rebuilt each frame. Number
        // 1 marks an error.
        if (m_msgBox && (!m_msgBox->IsVisible() || m_msgBox->GetCurData() != 1 ||
                         m_msgBox->GetCurMsg() != m_status.statusText))
            m_msgBox->ShowMsgBox(m_status.statusText, MiniMsgBox::Button_OK, 1);
        break;
    case UpdateStatus_Finished:
        // The first frame that sees the finish clears the flag and still draws; the next one
        // leaves.
        if (m_finish.exchange(false)) break;
        // Leave comes before FinishStartup so that the worker has ended when the client takes
        // over. The return then skips drawing, as the pictures are gone.
        Leave();
        m_host->FinishStartup();
        return;
    case UpdateStatus_InstallApp:
        m_host->DoSelfUpdate();
        m_host->Exit();  // the exit releases this state: nothing more is drawn
        return;
    case UpdateStatus_Exit:
        m_host->Exit();
        return;
    default:
        break;
    }
    RenderUI();
}

bool StartupState::Leave() {
    HideStartupUI();
    if (m_updater) m_updater->Release();
    // After the finish the thread has nothing left to run: it ends before the main
    // thread takes the scripts over.
    m_host->StopWork();
    m_entered = false;
    return true;
}

void StartupState::HideStartupUI() {
    if (m_msgBox) {
        // Detached from its parent before the pointer is released, so the parent does not go on
        // listing a destroyed window. The whole function can run again, from Leave and then the
        // destructor; the second run finds nothing to do.
        if (XWindow* parent = m_msgBox->GetParent()) parent->RemoveWindow(m_msgBox.get());
        m_msgBox.reset();
    }
    for (auto& pic : m_pics) pic.reset();
    for (auto& tip : m_tips) tip.pic.reset();
}

// A picture that is still null is requested again on the next call. Number 9, the logo, is loaded
// synchronously because it is the first thing on screen. The index is not checked, so callers pass
// valid numbers.
boost::shared_ptr<PicResource> StartupState::GetBitmap(int n) {
    if (!m_pics[n]) {
        bool missing = false;
        const std::string path = UpdateUtility::GetStartupImgPath(static_cast<char>(n));
        m_pics[n] = m_host->RequestPic(path, n == 9, &missing);
        // The insert has to stay ahead of the g_pTrace test: RequestRes reads this set to tell a
        // missing picture from one still loading, with or without a trace. It also limits the
        // message to one per picture.
        if (missing && m_missingTraced.insert(n).second && g_pTrace)
            g_pTrace->TraceErrorLn("start-up picture %s is missing: drawn without it", path.c_str());
    }
    return m_pics[n];
}

void StartupState::RequestRes() {
    bool ready = true;
    GetBitmap(9);
    // Requested but not waited for: the drawing code leaves out whichever of these has no bitmap
    // yet.
    for (int n : {0, 10, 11, 3}) GetBitmap(n);
    for (int n : {5, 6, 7, 8}) {
        // A picture that cannot load never holds the box back: without the box no error
        // would ever be shown.
        if (!GetBitmap(n) && !m_missingTraced.count(n)) ready = false;
    }
    RequestTips(&ready);
    if (!ready) return;
    if (!m_msgBox) {
        m_msgBox = boost::make_shared<MiniMsgBox>(this);
        // On failure the pointer is cleared, so the next frame tries again.
        if (!m_msgBox->Create(m_host->GetDesktop(), 0)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("start-up message box: create failed");
            m_msgBox.reset();
            return;
        }
        m_msgBox->XWindow::SetVisible(false);
    }
    // Asked once per state. The check for a visible error matters because ShowQuestion drops a
    // question while an error is shown, and the flag would then be spent with nothing asked.
    if (!m_largeDownAsked && m_status.isLoadRes && m_status.localResVersion == kZeroVersion && !ShowingError()) {
        m_largeDownAsked = true;
        ShowQuestion(GetString(8), MiniMsgBox::Button_YesNo, 0);
    }
}

void StartupState::RequestTips(bool* ready) {
    if (!m_tipsLoaded) {
        const std::string group = m_updater->GetUpdateStatusContext().TipsPicGroup;
        // Returns without marking the tips as loaded, so a group that is set later is still picked
        // up.
        if (group.empty()) return;
        std::string names;
        for (char c : group)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') names += c;
        size_t begin = 0;
        // Runs through the last name, which has no comma after it. For "a,b" of size 3, begin goes
        // 0, 2, 4 and the loop ends. Blanks are already removed, so "a, ,b" becomes "a,,b", and
        // the empty name is skipped.
        while (begin <= names.size()) {
            size_t end = names.find(',', begin);
            if (end == std::string::npos) end = names.size();
            const std::string name = names.substr(begin, end - begin);
            begin = end + 1;
            if (name.empty()) continue;
            if (m_tips.size() == kMaxTips) {
                if (g_pTrace)
                    g_pTrace->TraceErrorLn("start-up config TipsPicGroup names more than %d tips: the rest are left out",
                                           static_cast<int>(kMaxTips));
                break;
            }
            m_tips.emplace_back(name);
        }
        m_tipsLoaded = true;
    }
    for (size_t i = 0; i < m_tips.size(); ++i) {
        PicResourceEx& tip = m_tips[i];
        if (!tip.pic) {
            bool missing = false;
            tip.pic = m_host->RequestPic(tip.path, false, &missing);
            // As with the pictures, the insert comes before the trace test because the check below
            // depends on the set.
            if (missing && m_missingTips.insert(i).second && g_pTrace)
                g_pTrace->TraceErrorLn("start-up tip %s is missing: the other tips are shown", tip.path.c_str());
        }
        // Like the box's own pictures, a tip that cannot load does not hold the box back.
        if (!tip.pic && !m_missingTips.count(i)) *ready = false;
    }
}

bool StartupState::ShowingError() const {
    return m_msgBox && m_msgBox->IsVisible() && m_msgBox->GetCurData() == 1;
}

void StartupState::ShowQuestion(const std::string& text, MiniMsgBox::enButton buttons, long long data) {
    // An error on show is not replaced by a question.
    if (!m_msgBox || ShowingError()) return;
    // DrawLoading asks on every frame while the updater wants an answer, so an identical question
    // already on show is left alone.
    if (m_msgBox->IsVisible() && m_msgBox->GetCurData() == data && m_msgBox->GetCurMsg() == text) return;
    m_msgBox->ShowMsgBox(text, buttons, data);
}

void StartupState::DrawPic(ICanvas* canvas, int n, int x, int y, XDrawCxt* cxt) {
    // The local copy keeps the picture alive while its bare bitmap pointer is being drawn.
    boost::shared_ptr<PicResource> pic = m_pics[n];
    IBitmap* bmp = pic ? pic->GetBitmap().get() : nullptr;
    if (bmp) canvas->Draw(bmp, x, y, cxt);
}

void StartupState::RenderUI() {
    // Comes before the canvas check, so pictures and the box are prepared even when there is
    // nothing to draw on.
    RequestRes();
    ICanvas* canvas = m_host->GetCanvas();
    if (!canvas) return;
    const int W = canvas->GetWidth(), H = canvas->GetHeight();
    if (m_status.curStatus == UpdateStatus_Logo) {
        canvas->Clear(WPixel(255, 255, 255));
        if (m_pics[9] && m_pics[9]->GetBitmap()) {
            IBitmap* logo = m_pics[9]->GetBitmap().get();
            canvas->Draw(logo, (W - logo->GetWidth()) / 2, (H - logo->GetHeight()) / 2, &m_logoCxt);
        }
        const uint64_t now = m_host->Now();
        // Full brightness is held until this time; 0 means that the fade-in has not finished yet.
        if (m_logoHoldEnd != 0 && now < m_logoHoldEnd) return;
        if (m_logoShown) {
            m_logoCxt.alpha = StepTrunc(m_logoCxt.alpha, -m_disappearStep, 0, 255);
            if (m_logoCxt.alpha <= 0) {
                m_logoCxt.alpha = 0;
                // Changing the status takes the next frame out of this branch, so the logo's end
                // posts the update work once.
                m_updater->SetCurStatusAndMsg(UpdateStatus_LogoDone, 0, std::string());
                UpdateThread();
            }
        } else {
            // A step of 5 takes 51 frames from 0 to 255; the fade depends on the frame rate, not
            // on the clock.
            m_logoCxt.alpha = StepTrunc(m_logoCxt.alpha, m_appearStep, 0, 255);
            if (m_logoCxt.alpha > 254) {
                m_logoShown = true;
                m_logoCxt.alpha = 255;
                // A negative duration counts as 0, so the fade-out begins on the next frame.
                m_logoHoldEnd = now + static_cast<uint64_t>(std::max(0, m_status.CompanyLogoLastTime));
            }
        }
        return;
    }
    DrawLoading(canvas, m_status);
}

// Draws from back to front: background, logo, animation, tips, progress bar, message box. Moving a
// step changes what covers what.
void StartupState::DrawLoading(ICanvas* canvas, const tagUpdateStatus& s) {
    // Stays at -1 when this frame draws no bar.
    m_drawnProgress = -1;
    canvas->Clear(WPixel(0, 0, 0));
    if (m_pics[0] && m_pics[0]->GetBitmap()) canvas->DrawFullScreen(m_pics[0]->GetBitmap().get(), false, 0.0f);
    const XPoint o = m_host->GetVisibleOrigin();
    const XSize vs = m_host->GetVisibleSize();
    if (m_pics[3] && m_pics[3]->GetBitmap()) {
        const int lw = m_pics[3]->GetBitmap()->GetWidth();
        int x = o.x, y = o.y;
        // 0 aligns left, 1 centre and 2 right with a gap of 3: a logo 200 wide in a visible width
        // of 960 starts at 757 before the offset. Another value uses the visible origin and
        // ignores the offsets.
        switch (s.LogoPosAlign) {
        case 0: x = o.x + s.LogoPosOffsetX; y = o.y + s.LogoPosOffsetY; break;
        case 1: x = o.x + vs.width / 2 - lw / 2 + s.LogoPosOffsetX; y = o.y + s.LogoPosOffsetY; break;
        case 2: x = o.x + vs.width - lw - 3 + s.LogoPosOffsetX; y = o.y + s.LogoPosOffsetY; break;
        default: break;
        }
        DrawPic(canvas, 3, x, y, nullptr);
    }
    DrawEffect(canvas, s, o, vs);
    DrawTips(canvas, s, o, vs);
    if (s.ShowUpdateContext) {
        // Read again because the worker may have moved on since the frame's copy was taken; the
        // bar shows the newer progress and disappears if the status is no longer Progress.
        const tagUpdateStatus fresh = m_updater->GetUpdateStatusContext();
        IBitmap* fill = m_pics[5] ? m_pics[5]->GetBitmap().get() : nullptr;
        IBitmap* frame = m_pics[6] ? m_pics[6]->GetBitmap().get() : nullptr;
        if (fresh.isLoadRes && fill && frame && fresh.curStatus == UpdateStatus_Progress) {
            const int bx = std::max(0, (vs.width - frame->GetWidth()) / 2) + o.x;
            const int by = o.y + vs.height - frame->GetHeight() - s.ProgressOffsetY;
            canvas->Draw(frame, bx, by, nullptr);
            const unsigned long progress = std::min<unsigned long>(fresh.progress, 100);
            // A fill picture 400 wide at 37 percent is drawn 148 wide, cut off at the right and
            // not squeezed. Progress was capped at 100 above, so it cannot outgrow the picture.
            const float width = fill->GetWidth() * static_cast<float>(progress) / 100.0f;
            const int fx = bx + (frame->GetWidth() - fill->GetWidth()) / 2;
            const int fy = by + (frame->GetHeight() - fill->GetHeight()) / 2 + 1;
            canvas->Draw(fill, fx, fy, static_cast<int>(width), fill->GetHeight(), 0, 0, nullptr);
            m_drawnProgress = static_cast<int>(progress);
            if (m_smallFont) {
                const std::string text = std::to_string(progress) + "%";
                canvas->DrawString(m_smallFont.get(), static_cast<int>(fx + width),
                                   fy + (fill->GetHeight() - m_smallFont->GetHeight()) / 2, text.c_str(),
                                   WPixel(255, 255, 255), 255);
            }
        }
    }
    // Carries number 2, which leads OnMsgBoxClick to store the answer in the updater and withdraw
    // the request.
    if (s.showMsgBox)
        ShowQuestion(s.msgBoxText, s.msgBoxDownloadButtons ? MiniMsgBox::Button_Download : MiniMsgBox::Button_YesNo,
                     2);
    // Painted here by hand, after everything else, so that it lies on top.
    if (m_msgBox && m_msgBox->IsVisible()) m_msgBox->OnPaint(canvas, nullptr);
}

void StartupState::DrawEffect(ICanvas* canvas, const tagUpdateStatus& s, XPoint o, XSize vs) {
    // The first-run copy of the packaged data has an animation of its own.
    const bool first = s.startCopyData;
    const int n = first ? 11 : 10;
    const int frameX = first ? s.FirstStartGameEffectFrameX : s.LoadingEffectFrameX;
    const int frameY = first ? s.FirstStartGameEffectFrameY : s.LoadingEffectFrameY;
    const int frameTime = first ? s.FirstStartGameEffectFrameTime : s.LoadingEffectFrameTime;
    const int offX = first ? s.FirstStartGameEffectOffsetX : s.LoadingEffectOffsetX;
    const int offY = first ? s.FirstStartGameEffectOffsetY : s.LoadingEffectOffsetY;
    IBitmap* sheet = m_pics[n] ? m_pics[n]->GetBitmap().get() : nullptr;
    // Also protects the divisions by the frame counts below.
    if (!sheet || frameX <= 0 || frameY <= 0) return;
    // References, so that each animation keeps its own position and clock.
    int& frame = first ? m_firstEffectFrame : m_effectFrame;
    AnimClock& clock = first ? m_firstEffectClock : m_effectClock;
    // Widened before multiplying, because the product of two configured ints may not fit an int.
    const long long frames = static_cast<long long>(frameX) * frameY;
    const uint64_t now = m_host->Now();
    // The frame advances once more than frameTime has passed; a negative time advances it on each
    // draw.
    if (frameTime < 0 || static_cast<uint64_t>(frameTime) < clock.Since(now)) {
        frame = frame + 1 >= frames ? 0 : frame + 1;
        clock.tick = now;
    }
    const int fw = sheet->GetWidth() / frameX, fh = sheet->GetHeight() / frameY;
    // Frames run left to right, then down. In a sheet 4 frames wide, frame 6 is column 2 of row 1;
    // with frames of 100 by 80 it starts at (200, 80).
    const int sx = (frame % frameX) * fw, sy = (frame / frameX) * fh;
    canvas->Draw(sheet, o.x + vs.width - fw + offX, o.y + vs.height - fh + offY, fw, fh, sx, sy, nullptr);
}

// Null covers a number outside the list as well as a tip not loaded yet, so callers simply draw
// nothing.
IBitmap* StartupState::TipBitmap(long number) const {
    if (number < 0 || static_cast<size_t>(number) >= m_tips.size() || !m_tips[number].pic) return nullptr;
    return m_tips[number].pic->GetBitmap().get();
}

void StartupState::DrawTips(ICanvas* canvas, const tagUpdateStatus& s, XPoint o, XSize vs) {
    const size_t n = m_tips.size();
    if (n == 0) return;
    const uint64_t now = m_host->Now();
    // A negative interval changes the tip on each draw.
    if (s.TipsChangeInterval < 0 || static_cast<uint64_t>(s.TipsChangeInterval) < m_tipsClock.Since(now)) {
        // Every tip once per cycle, in random order.
        if (m_unshownTips.empty())
            for (size_t i = 0; i < n; ++i) m_unshownTips.push_back(static_cast<long>(i));
        const uint32_t r = m_host->Random(0, static_cast<uint32_t>(m_unshownTips.size() - 1));
        // Keeps the index inside the list whatever the host's random source returns. With 0, 1, 2
        // left and r = 1, tip 1 is shown and 0 and 2 remain. After a refill, the tip shown last
        // can come up again at once.
        const size_t at = std::min<size_t>(r, m_unshownTips.size() - 1);
        m_prevTip = m_curTip;
        m_curTip.number = m_unshownTips[at];
        m_unshownTips.erase(m_unshownTips.begin() + static_cast<std::ptrdiff_t>(at));
        IBitmap* pic = TipBitmap(m_curTip.number);
        // Starts a full picture width left of zero, or at -960 while the picture is not loaded.
        m_curTip.pos = XPoint(pic ? -pic->GetWidth() : -960, 0);
        m_curTip.alpha = 0;
        m_tipsClock.tick = now;
    }
    // The new tip slides in from the left and fades in; the old one slides on to the
    // right and fades out.
    if (IBitmap* pic = TipBitmap(m_curTip.number)) {
        const int target = o.x + (vs.width - pic->GetWidth()) / 2 + s.TipsPicOffsetX;
        m_curTip.pos.y = o.y + vs.height - pic->GetHeight() + s.TipsPicOffsetY;
        // Stops at the centred target. The wide limits merely keep the sum within an int for
        // extreme configured speeds.
        m_curTip.pos.x = std::min(StepTrunc(m_curTip.pos.x, s.TipsMoveSpeed, INT_MIN, INT_MAX), target);
        m_curTip.alpha = StepTrunc(m_curTip.alpha, s.TipsAlphaSpeed, 0, 255);
        XDrawCxt cxt;
        cxt.alpha = m_curTip.alpha;
        canvas->Draw(pic, m_curTip.pos.x, m_curTip.pos.y, &cxt);
    }
    if (IBitmap* pic = TipBitmap(m_prevTip.number)) {
        // Held at 2000, so an old tip does not travel on without end while it waits to be
        // replaced.
        m_prevTip.pos.x = std::min(StepTrunc(m_prevTip.pos.x, s.TipsMoveSpeed, INT_MIN, INT_MAX), 2000);
        m_prevTip.pos.y = o.y + vs.height - pic->GetHeight() + s.TipsPicOffsetY;
        m_prevTip.alpha = StepTrunc(m_prevTip.alpha, -s.TipsAlphaSpeed, 0, 255);
        XDrawCxt cxt;
        cxt.alpha = m_prevTip.alpha;
        canvas->Draw(pic, m_prevTip.pos.x, m_prevTip.pos.y, &cxt);
    }
}

void StartupState::UpdateThread() {
    // One run of the update work at a time: a second run would make a second stage 2.
    if (m_workRunning.exchange(true)) {
        if (g_pTrace) g_pTrace->TraceLn("start-up: the update work is still running; nothing new posted");
        return;
    }
    // The job keeps a plain pointer to this state, so the worker has to be stopped before the
    // state is destroyed.
    m_host->Post([this] {
        BeginUpdate();
        // Cleared when the run ends, so that a later answer to the large download question can
        // post a new one.
        m_workRunning = false;
    });
}

void StartupState::OnMsgBoxClick(char answer, long long data) {
    // The number given when the box was shown: 0 the large download question, 1 an error, 2 a
    // question from the updater.
    switch (data) {
    case 1:
        // An error offers only OK, and answering it ends the client.
        m_host->Exit();
        break;
    case 0:
        if (answer == 2)
            m_host->Exit();
        else
            UpdateThread();
        break;
    case 2:
        if (answer == 1) {
            // The answer is stored before the question is withdrawn, so code that sees the
            // question gone finds the answer in place.
            m_updater->SetMsgBoxResult(MsgBoxResult_Yes);
            m_updater->SetShowMsgBox(false, std::string(), false);
        } else if (answer == 2) {
            m_updater->SetMsgBoxResult(MsgBoxResult_No);
            m_updater->SetShowMsgBox(false, std::string(), false);
            // No ends the client as well, after the updater has been told.
            m_host->Exit();
        }
        break;
    default:
        break;
    }
}

// Runs on the worker thread and talks to the screen through the updater's status and the locked
// texts.
void StartupState::BeginUpdate() {
    m_finish = true;
    const bool created = m_host->CreateUpdater();
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        // Filled whether or not the updater was created, so the texts are there in both cases.
        for (int i = 0; i < 12; ++i) m_texts[i] = m_updater->GetLanguage(kUiTexts[i].key, kUiTexts[i].def);
    }
    if (!created) {
        // With update checking switched off, the game starts without an update. Otherwise the run
        // ends here with the status unchanged by this function.
        if (m_updater->GetUpdateStatusContext().IsCheckUpdate == 0) {
            if (InitGame()) m_updater->SetCurStatusAndMsg(UpdateStatus_Finished, 100, "Need Not Update");
        }
        return;
    }
    // Set once the updater exists; the progress bar and the large download question both depend on
    // it.
    m_updater->SetIsLoadRes(true);
    // A self-update ends this run without a finish, so the resource update and stage 2 are not
    // started.
    if (m_host->CheckSelfUpdate()) return;
    if (!m_host->RunUpdateFlow()) return;
    // A failed stage 2 has asked the client to end; it is not handed over as finished.
    if (!InitGame()) return;
    m_updater->SetCurStatusAndMsg(UpdateStatus_Finished, 100, std::string());
}

bool StartupState::InitGame() {
    // After an exit's cancel there is no game to start.
    if (m_updater->TransfersCancelled()) return false;
    // Replaces the Progress status, so the bar is no longer drawn while stage 2 runs.
    m_updater->SetCurStatusAndMsg(UpdateStatus_Working, 100, GetString(9));
    // A failed stage 2 ends the client on the main thread (the host posts it there): the
    // client is never released from this thread.
    return m_host->RunStage2();
}
