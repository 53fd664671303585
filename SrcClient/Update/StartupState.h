#pragma once
// The start-up screen: the company logo fading in and out, then the loading screen with
// the game logo and progress, and the message box for the updater's errors and questions.
// It posts the update work to the update thread and reads the updater's status block once
// per frame; the main thread never waits on that thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "MiniMsgBox.h"
#include "UpdateStatus.h"
#include "XDrawCxt.h"
#include "resource/PicResource.h"

class ICanvas;
class ITTFont;
class PicResource;
class UpdateUtility;

// What the start-up screen needs of the client around it: the clock, pictures, the canvas,
// the shell's hooks and the update thread. Tests give a stepped clock and run the posted
// work when they choose.
class IStartupHost {
public:
    virtual ~IStartupHost() {}
    virtual uint64_t Now() = 0;
    // The picture of that path; empty while it loads. missing is set when it cannot load.
    virtual boost::shared_ptr<PicResource> RequestPic(const std::string& path, bool sync, bool* missing) = 0;
    virtual boost::shared_ptr<ITTFont> GetFont(const char* name) = 0;
    virtual ICanvas* GetCanvas() = 0;
    virtual XWindow* GetDesktop() = 0;
    virtual XPoint GetVisibleOrigin() = 0;
    virtual XSize GetVisibleSize() = 0;
    // Runs the work on the update thread.
    virtual void Post(std::function<void()> work) = 0;
    virtual void Exit() = 0;
    virtual void FinishStartup() = 0;
    virtual void DoSelfUpdate() = 0;
    // Update thread.
    virtual bool CreateUpdater() = 0;
    virtual bool CheckSelfUpdate() = 0;
    virtual bool RunUpdateFlow() = 0;
    // Stage 2 of the shell; on failure the host has the client end on the main thread.
    virtual bool RunStage2() = 0;
    virtual bool LoadAppCfg() = 0;
    // A number in [lo, hi], both included (the order of the tips).
    virtual uint32_t Random(uint32_t lo, uint32_t hi);
    // Ends the update thread once its work is done (the screen is left).
    virtual void StopWork() {}
};

// One worker thread that runs posted work in order; stopping drops what has not begun.
class UpdateWorker {
public:
    UpdateWorker() = default;
    ~UpdateWorker() { Stop(); }
    void Post(std::function<void()> work);
    // Joins the thread. Work still running past UpdateSettings::stopWaitMs is traced as an
    // error (it is waited for all the same: it uses what its owner is about to free).
    void Stop();
    bool IsBusy();

private:
    void Run();
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
    bool m_stop = false;
    bool m_busy = false;
};

class StartupState : public IMiniMsgBoxOwner {
public:
    // One tip on the screen: its number (-1 for none), place and alpha.
    struct Tip {
        long number = -1;
        XPoint pos;
        int alpha = 0;
    };
    // At most this many tips are read from TipsPicGroup.
    static const size_t kMaxTips = 64;

    StartupState(IStartupHost* host, UpdateUtility* updater);
    ~StartupState() override;

    bool Enter();
    void Update();
    bool Leave();

    // For the message box.
    std::string GetString(int n) override;
    boost::shared_ptr<ITTFont> GetFont() override { return m_largeFont; }
    boost::shared_ptr<PicResource> GetBmpMsgBg() override { return m_pics[7]; }
    boost::shared_ptr<PicResource> GetBmpBtn() override { return m_pics[8]; }
    void OnMsgBoxClick(char answer, long long data) override;

    MiniMsgBox* GetMsgBox() const { return m_msgBox.get(); }
    int GetLogoAlpha() const { return m_logoCxt.alpha; }
    bool IsLogoShown() const { return m_logoShown; }
    bool IsWorkRunning() const { return m_workRunning.load(); }
    size_t GetTipCount() const { return m_tips.size(); }
    const std::string& GetTipPath(size_t i) const { return m_tips[i].path; }
    const Tip& GetCurTip() const { return m_curTip; }
    const Tip& GetPrevTip() const { return m_prevTip; }
    // The current cell of the loading (first false) or the first-start animation.
    int GetEffectFrame(bool firstStart) const { return firstStart ? m_firstEffectFrame : m_effectFrame; }
    // The progress the last drawn frame's bar showed, -1 when it drew no bar.
    int GetDrawnProgress() const { return m_drawnProgress; }

    // Update thread.
    void BeginUpdate();
    bool InitGame();

private:
    void UpdateThread();
    void RequestRes();
    void RenderUI();
    void ShowStartupUI() { RequestRes(); }
    void HideStartupUI();
    boost::shared_ptr<PicResource> GetBitmap(int n);
    bool ShowingError() const;
    void ShowQuestion(const std::string& text, MiniMsgBox::enButton buttons, long long data);
    void DrawLoading(ICanvas* canvas, const tagUpdateStatus& s);
    void DrawPic(ICanvas* canvas, int n, int x, int y, XDrawCxt* cxt);
    void RequestTips(bool* ready);
    void DrawEffect(ICanvas* canvas, const tagUpdateStatus& s, XPoint o, XSize vs);
    void DrawTips(ICanvas* canvas, const tagUpdateStatus& s, XPoint o, XSize vs);
    IBitmap* TipBitmap(long number) const;

    // A clock of the animations: set to the current tick when first read.
    struct AnimClock {
        bool set = false;
        uint64_t tick = 0;
        uint64_t Since(uint64_t now) {
            if (!set) {
                set = true;
                tick = now;
            }
            return now >= tick ? now - tick : 0;
        }
    };

    IStartupHost* m_host;
    UpdateUtility* m_updater;
    boost::shared_ptr<ITTFont> m_smallFont, m_largeFont;
    boost::shared_ptr<MiniMsgBox> m_msgBox;
    std::mutex m_textMutex;
    std::string m_texts[12];
    std::atomic<bool> m_finish{false};
    boost::shared_ptr<PicResource> m_pics[12];
    std::set<int> m_missingTraced;
    XDrawCxt m_logoCxt;
    bool m_logoShown = false;
    uint64_t m_logoHoldEnd = 0;
    float m_appearStep = 1, m_disappearStep = 1;
    tagUpdateStatus m_status;  // this frame's copy
    bool m_largeDownAsked = false;
    std::atomic<bool> m_workRunning{false};
    bool m_entered = false;
    // Tips.
    std::vector<PicResourceEx> m_tips;
    std::vector<long> m_unshownTips;
    std::set<size_t> m_missingTips;
    bool m_tipsLoaded = false;
    Tip m_curTip, m_prevTip;
    AnimClock m_tipsClock;
    // Animations.
    int m_effectFrame = 0, m_firstEffectFrame = 0;
    int m_drawnProgress = -1;
    AnimClock m_effectClock, m_firstEffectClock;
};
