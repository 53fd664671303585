// The start-up message box's layouts and answers, and the start-up screen's phases on a
// stepped clock, with a fake updater writing the status block and the update thread's
// work run when the test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "ClientStartup.h"
#include "StartupState.h"
#include "UpdateSettings.h"
#include "UpdateUtility.h"
#include "XButton.h"
#include "XEdit.h"
#include "support/FixedFont.h"

namespace {

// Records the draws with what the recording canvas leaves out: the alpha of a draw
// context, the source cell of a part draw and the texts.
class StartupCanvas : public RecordingCanvas {
public:
    using RecordingCanvas::Draw;
    // A draw without a context is recorded as a=255, so a plain draw and one at full alpha look
    // the same to the tests.
    bool Draw(IBitmap* b, int x, int y, XDrawCxt* cxt) override {
        draws.push_back(std::string("pic ") + NameOf(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                        " a=" + std::to_string(cxt ? cxt->alpha : 255));
        return true;
    }
    // The record holds the target position, the size and the source corner, which is how the tests
    // tell one animation cell from another. The draw context is ignored here, so a part draw's
    // alpha can't be checked.
    bool Draw(IBitmap* b, int x, int y, int w, int h, int sx, int sy, XDrawCxt*) override {
        draws.push_back(std::string("cell ") + NameOf(b) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(w) + "x" + std::to_string(h) + " from " + std::to_string(sx) + "," +
                        std::to_string(sy));
        return true;
    }
    bool Clear(WPixel c) override {
        draws.push_back("clear " + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue));
        return true;
    }
    bool DrawString(ITTFont*, int x, int y, const char* text, WPixel, int) override {
        draws.push_back(std::string("text ") + text + " " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    // The draws naming this picture.
    std::vector<std::string> Of(const std::string& name) const {
        std::vector<std::string> out;
        // The name is matched with a space on both sides, so it must be a whole word of the
        // record. A clear or a text draw that merely contains part of the name isn't taken.
        for (const std::string& d : draws)
            if (d.find(" " + name + " ") != std::string::npos) out.push_back(d);
        return out;
    }
};

// Stands in for the message box's owner. It hands out no font and no background, and a button
// picture only when the test sets one, so the box must cope with empty resources.
class FakeOwner : public IMiniMsgBoxOwner {
public:
    boost::shared_ptr<PicResource> button;
    std::vector<std::string> answers;  // "answer data visible-at-call"
    MiniMsgBox* box = nullptr;
    // The text carries the number that was asked for, so a button showing "T6" proves that the box
    // requested string 6.
    std::string GetString(int n) override { return "T" + std::to_string(n); }
    boost::shared_ptr<ITTFont> GetFont() override { return {}; }
    boost::shared_ptr<PicResource> GetBmpMsgBg() override { return {}; }
    boost::shared_ptr<PicResource> GetBmpBtn() override { return button; }
    // The visibility is sampled inside the callback. That is what lets a test check the order of
    // hiding and answering, which can't be told afterwards. The answer char is promoted to int, so
    // answer 1 is recorded as "1".
    void OnMsgBoxClick(char answer, long long data) override {
        answers.push_back(std::to_string(answer) + " " + std::to_string(data) + " " +
                          (box && box->IsVisible() ? "shown" : "hidden"));
    }
};

// The box is declared after the owner it points to, so this reference to it is released first. The
// destructor body takes the box off the desktop before the base fixture goes.
struct MsgBoxFixture : WndSysFixture {
    FakeOwner owner;
    boost::shared_ptr<MiniMsgBox> box;
    void Make() {
        box = boost::make_shared<MiniMsgBox>(&owner);
        owner.box = box.get();
        ASSERT_TRUE(box->Create(desktop, 0));
    }
    ~MsgBoxFixture() {
        // The pointer is still empty if the test never called Make.
        if (box) desktop->RemoveWindow(box.get());
    }
    std::string Rect(int i) {
        XRect r;
        box->GetButton(i)->GetWindowRect(&r);
        return RectText(r);
    }
};

// The box is 400 wide. Without a picture the OK button is 94 x 32 and centred: (400 - 94) / 2 =
// 153, so it spans 153 to 247. With a 120 x 40 picture the buttons take its size: OK starts at
// (400 - 120) / 2 = 140, and Yes and No leave 75 pixels at either side with 10 between them. The
// top edge stays at 160 in both cases.
TEST(MiniMsgBox, ButtonLayoutWithAndWithoutThePicture) {
    struct Case {
        int w, h;  // 0: no button picture
        const char* ok;
        const char* yes;
        const char* no;
    } cases[] = {
        {0, 0, "153,160,247,192", "81,160,175,192", "224,160,318,192"},
        {120, 40, "140,160,260,200", "75,160,195,200", "205,160,325,200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        MsgBoxFixture f;
        if (c.w) f.owner.button = MakePic("StartupRes/Button.png", c.w, c.h);
        f.Make();
        EXPECT_EQ(f.Rect(0), c.ok);
        EXPECT_EQ(f.Rect(1), c.yes);
        EXPECT_EQ(f.Rect(2), c.no);
        XRect r;
        f.box->GetWindowRect(&r);
        EXPECT_EQ(RectText(r), "0,0,400,210");
        // The frame's nine slices split at x 41 and 163, y 28 and 103.
        EXPECT_TRUE(f.box->Is9Split());
        EXPECT_EQ(RectText(f.box->Get9SplitRect()), "41,28,163,103");
        f.box->GetTextArea()->GetWindowRect(&r);
        // The text area keeps a 10 pixel margin and ends at y 160, exactly where the buttons
        // begin, so a long message can't run under them.
        EXPECT_EQ(RectText(r), "10,10,390,160");
        EXPECT_TRUE(f.box->GetTextArea()->IsReadOnly());
        EXPECT_TRUE(f.box->GetTextArea()->IsMultiLine());
        // Creating the box shows no button; ShowMsgBox picks the set to show.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.box->GetButton(i)->IsVisible());
    }
}

// One box is reused for three messages in a row, so each call has to replace the texts and also
// hide the buttons left over from the set before it.
TEST(MiniMsgBox, ButtonSetsAndTexts) {
    MsgBoxFixture f;
    f.Make();
    f.box->ShowMsgBox("question", MiniMsgBox::Button_YesNo, 2);
    EXPECT_TRUE(f.box->IsVisible());
    EXPECT_STREQ(f.box->GetButton(1)->GetWindowTextX(), "T6");
    EXPECT_STREQ(f.box->GetButton(2)->GetWindowTextX(), "T7");
    f.box->ShowMsgBox("download", MiniMsgBox::Button_Download, 2);
    EXPECT_STREQ(f.box->GetButton(1)->GetWindowTextX(), "T10");
    EXPECT_STREQ(f.box->GetButton(2)->GetWindowTextX(), "T11");
    EXPECT_FALSE(f.box->GetButton(0)->IsVisible());
    f.box->ShowMsgBox("error", MiniMsgBox::Button_OK, 1);
    EXPECT_TRUE(f.box->GetButton(0)->IsVisible());
    EXPECT_FALSE(f.box->GetButton(1)->IsVisible());
    EXPECT_FALSE(f.box->GetButton(2)->IsVisible());
    EXPECT_STREQ(f.box->GetButton(0)->GetWindowTextX(), "T5");
    EXPECT_EQ(f.box->GetCurMsg(), "error");
    EXPECT_EQ(f.box->GetCurData(), 1);
}

// The sender alone decides the answer, not the event: a hide message from the Yes button counts as
// Yes just like a click. OK answers as well, though the Yes/No set is up. The text area gives no
// answer and leaves the box open. The 7 passed to ShowMsgBox must come back unchanged with the
// answer.
TEST(MiniMsgBox, AnyButtonMessageAnswersAfterHiding) {
    struct Case {
        int child;  // 0 OK, 1 Yes, 2 No, 3 the text area
        XWIN_EVENT ev;
        const char* answer;
    } cases[] = {
        {0, XWE_CLICK, "0 7 hidden"},
        {1, XWE_CLICK, "1 7 hidden"},
        {2, XWE_CLICK, "2 7 hidden"},
        {1, XWE_HIDE, "1 7 hidden"},
        {3, XWE_CLICK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        MsgBoxFixture f;
        f.Make();
        f.box->ShowMsgBox("x", MiniMsgBox::Button_YesNo, 7);
        // The cast gives both arms of the conditional the common type XWindow*.
        XWindow* child = c.child < 3 ? static_cast<XWindow*>(f.box->GetButton(c.child)) : f.box->GetTextArea();
        f.box->OnChildMessage(child, c.ev, 0, 0);
        if (*c.answer) {
            ASSERT_EQ(f.owner.answers.size(), 1u);
            EXPECT_EQ(f.owner.answers[0], c.answer);
            EXPECT_FALSE(f.box->IsVisible());
        } else {
            EXPECT_TRUE(f.owner.answers.empty());
            EXPECT_TRUE(f.box->IsVisible());
        }
    }
}

// The client around the start-up screen: a stepped clock, pictures by path, and the
// update thread's work held until Run().
class FakeHost : public IStartupHost {
public:
    uint64_t now = 1000;
    std::map<std::string, boost::shared_ptr<PicResource>> pics;
    // A path listed here is reported as gone for good. A path that is merely absent from pics
    // counts as still loading, and the screen treats the two differently.
    std::set<std::string> missing;
    StartupCanvas canvas;
    XWindow* desktop = nullptr;
    std::deque<uint32_t> randoms;             // the next answers of Random (else lo)
    std::vector<std::string> randomRanges;   // "lo-hi" of each draw
    boost::shared_ptr<ITTFont> font;
    std::deque<std::function<void()>> jobs;
    int exits = 0, finishes = 0, stage2 = 0, posts = 0;
    bool cfgOk = true, created = true, selfUpdate = false, flowOk = true, stage2Ok = true;
    std::function<void()> flow;  // the fake updater's steps

    uint64_t Now() override { return now; }
    // Three outcomes are possible: the picture, an empty pointer with gone set (missing), or an
    // empty pointer with gone left alone (still loading). A test can therefore add a picture to
    // pics later to play a load that completes.
    boost::shared_ptr<PicResource> RequestPic(const std::string& path, bool, bool* gone) override {
        if (missing.count(path)) *gone = true;
        auto it = pics.find(path);
        return it == pics.end() ? boost::shared_ptr<PicResource>() : it->second;
    }
    boost::shared_ptr<ITTFont> GetFont(const char*) override { return font; }
    ICanvas* GetCanvas() override { return &canvas; }
    // The range is recorded before the answer is chosen, so scripted and default answers both
    // leave a trace. A scripted answer isn't clamped; the test must keep it within the range that
    // will be asked for.
    uint32_t Random(uint32_t lo, uint32_t hi) override {
        randomRanges.push_back(std::to_string(lo) + "-" + std::to_string(hi));
        if (randoms.empty()) return lo;
        const uint32_t r = randoms.front();
        randoms.pop_front();
        return r;
    }
    XWindow* GetDesktop() override { return desktop; }
    XPoint GetVisibleOrigin() override { return XPoint(0, 0); }
    XSize GetVisibleSize() override { return XSize(1024, 768); }
    // The work is only queued, so a test can look at the screen between the posting and the run.
    // The posts counter never goes down, while jobs empties as the work is run.
    void Post(std::function<void()> work) override {
        ++posts;
        jobs.push_back(std::move(work));
    }
    void Exit() override { ++exits; }
    void FinishStartup() override { ++finishes; }
    void DoSelfUpdate() override {}
    bool CreateUpdater() override { return created; }
    bool CheckSelfUpdate() override { return selfUpdate; }
    bool RunUpdateFlow() override {
        if (flow) flow();
        return flowOk;
    }
    bool RunStage2() override {
        ++stage2;
        return stage2Ok;  // the shell posts a failure's exit to the main thread itself
    }
    bool LoadAppCfg() override { return cfgOk; }
    void Run() {
        // Each job leaves the queue before it runs, so a job may post another one, which this same
        // loop then runs. Everything runs on the test's own thread.
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
    void AllPictures() {
        // Gives each of the twelve start-up pictures a size of 100 x 50, which the position checks
        // rely on. A test that needs another size replaces the entry before Start.
        for (int n = 0; n < 12; ++n) {
            const std::string path = UpdateUtility::GetStartupImgPath(static_cast<char>(n));
            pics[path] = MakePic(path, 100, 50);
        }
    }
};

struct StartupFixture : WndSysFixture {
    FakeHost host;
    UpdateUtility updater;
    std::unique_ptr<StartupState> state;
    StartupFixture() {
        host.desktop = desktop;
        host.AllPictures();
    }
    // The state holds pointers to the host and the updater, so it is dropped first, while both and
    // the desktop still exist.
    ~StartupFixture() { state.reset(); }
    // The screen with the logo phase already over and the update work posted.
    void Start(float appear = 255, float disappear = 255) {
        // The speeds must be in the block before Enter, which already checks them: a bad speed has
        // left its error lines by the time Start returns. Enter only begins the logo phase, so a
        // test that wants the loading screen calls PastLogo next.
        SetSpeeds(appear, disappear);
        state.reset(new StartupState(&host, &updater));
        ASSERT_TRUE(state->Enter());
    }
    // Defined further down, because it needs UpdateUtilityTestAccess to be complete.
    void SetSpeeds(float appear, float disappear);
    void PastLogo() {
        // With the default speeds of 255 and the 100 ms hold this takes 8 frames: one to fade in,
        // six held at 16 to 96 ms, and one at 112 ms that fades out. The limit of 10 turns a stuck
        // logo into a failure instead of an endless loop.
        for (int i = 0; i < 10 && updater.GetUpdateStatus() == UpdateStatus_Logo; ++i) Frame();
        ASSERT_EQ(updater.GetUpdateStatus(), UpdateStatus_LogoDone);
    }
    // The clock moves after the update, so a frame sees the time as it stood before the call, and
    // two frames are 16 ms apart.
    void Frame() {
        state->Update();
        host.now += 16;
    }
    size_t ErrorLines() {
        size_t n = 0;
        for (auto& l : trace.Lines())
            if (l.first == TL_ERROR) ++n;
        return n;
    }
};

}  // namespace

// The display values come from the start-up configuration file; the tests write them
// straight into the block, under its lock, as that file's reader does.
class UpdateUtilityTestAccess {
public:
    static void SetLogo(UpdateUtility& u, float appear, float disappear, int holdMs) {
        AutoLock lock(&u.m_lock);
        u.m_status.CompanyLogoAppearSpeed = appear;
        u.m_status.CompanyLogoDisAppearSpeed = disappear;
        u.m_status.CompanyLogoLastTime = holdMs;
        u.m_status.ShowUpdateContext = true;
        u.m_status.IsCheckUpdate = 1;
    }
    // The edit gets the live block by reference and runs entirely under the lock, so its changes
    // appear to the updater's other users as one step.
    static void Edit(UpdateUtility& u, const std::function<void(tagUpdateStatus&)>& f) {
        AutoLock lock(&u.m_lock);
        f(u.m_status);
    }
};

void StartupFixture::SetSpeeds(float appear, float disappear) { UpdateUtilityTestAccess::SetLogo(updater, appear, disappear, 100); }

TEST(StartupState, LogoFadeTimingsAndHandOverToTheUpdateWork) {
    StartupFixture f;
    f.Start(5, 5);
    int frames = 0;
    while (!f.state->IsLogoShown()) {
        f.Frame();
        ++frames;
    }
    // The alpha rises by 5 a frame, and 255 / 5 = 51.
    EXPECT_EQ(frames, 51);
    EXPECT_EQ(f.state->GetLogoAlpha(), 255);
    // Held for the configured 100 ms on the stepped clock.
    for (int i = 0; i < 6; ++i) f.Frame();
    EXPECT_EQ(f.state->GetLogoAlpha(), 255);
    f.Frame();
    EXPECT_EQ(f.state->GetLogoAlpha(), 250);
    // 255 down to 0 by 5: the 51st frame of the fade-out ends the logo and posts the work.
    frames = 1;
    while (f.updater.GetUpdateStatus() == UpdateStatus_Logo) {
        EXPECT_EQ(f.host.posts, 0);
        // Cleared before each frame, so that after the loop the canvas holds the draws of the last
        // logo frame alone.
        f.host.canvas.draws.clear();
        f.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 51);
    EXPECT_EQ(f.state->GetLogoAlpha(), 0);
    EXPECT_EQ(f.host.posts, 1);
    EXPECT_TRUE(f.state->IsWorkRunning());
    ASSERT_FALSE(f.host.canvas.draws.empty());
    EXPECT_EQ(f.host.canvas.draws.front(), "clear 255,255,255") << "that frame still shows the logo";
    f.host.canvas.draws.clear();
    f.Frame();
    ASSERT_FALSE(f.host.canvas.draws.empty());
    EXPECT_EQ(f.host.canvas.draws.front(), "clear 0,0,0") << "the next one the loading screen";
}

// The fade adds the int alpha and the float speed in single precision: a speed just below
// a whole number rounds up from the second frame on.
TEST(StartupState, LogoFadeAddsInSinglePrecision) {
    struct Case {
        float speed;
        std::vector<int> firstAlphas;
        int framesToShown;
    };
    for (const Case& c : {Case{16.999998f, {16, 33, 50}, 16}, Case{1.9999999f, {1, 3, 5}, 128},
                          Case{5.0f, {5, 10, 15}, 51}}) {
        SCOPED_TRACE(c.speed);
        StartupFixture f;
        f.Start(c.speed, c.speed);
        std::vector<int> alphas;
        int frames = 0;
        // The cap ends the loop if the fade makes no progress; the frame count check then fails.
        while (!f.state->IsLogoShown() && frames < 1000) {
            f.Frame();
            ++frames;
            if (alphas.size() < c.firstAlphas.size()) alphas.push_back(f.state->GetLogoAlpha());
        }
        EXPECT_EQ(alphas, c.firstAlphas);
        EXPECT_EQ(frames, c.framesToShown);
    }
}

// The alpha is kept as an int, so adding 0.5 to 0 would be cut back to 0 on every frame and the
// logo would never end. Enter reports each of the two speeds as an error, hence two lines, and the
// fade must still finish and post the work.
TEST(StartupState, AFadeSpeedBelowOneOrMissingStillEnds) {
    for (float speed : {0.0f, 0.5f}) {
        SCOPED_TRACE(speed);
        StartupFixture f;
        f.Start(speed, speed);
        EXPECT_EQ(f.ErrorLines(), 2u);
        for (int i = 0; i < 2000 && f.updater.GetUpdateStatus() == UpdateStatus_Logo; ++i) f.Frame();
        EXPECT_EQ(f.updater.GetUpdateStatus(), UpdateStatus_LogoDone);
        EXPECT_EQ(f.host.posts, 1);
    }
}

TEST(StartupState, FinishedIsSeenOnOneFrameAndLeftOnTheNext) {
    StartupFixture f;
    f.Start();
    f.PastLogo();
    // Runs the posted work to its end: the update flow, stage 2, and then the Finished status,
    // which the screen doesn't act on until its next frames.
    f.host.Run();
    EXPECT_EQ(f.host.stage2, 1);
    EXPECT_EQ(f.updater.GetUpdateStatus(), UpdateStatus_Finished);
    f.host.canvas.draws.clear();
    f.Frame();  // seen: still drawn
    EXPECT_EQ(f.host.finishes, 0);
    EXPECT_FALSE(f.host.canvas.draws.empty());
    f.host.canvas.draws.clear();
    f.Frame();  // left, without drawing
    EXPECT_EQ(f.host.finishes, 1);
    EXPECT_TRUE(f.host.canvas.draws.empty());
    EXPECT_EQ(f.state->GetMsgBox(), nullptr);
}

TEST(StartupState, AFailedStageTwoIsNotHandedOverAsFinished) {
    StartupFixture f;
    f.host.stage2Ok = false;
    f.Start();
    f.PastLogo();
    f.host.Run();
    EXPECT_EQ(f.host.exits, 0);  // not from the update thread
    // The status stays at Working, because Finished is what makes the screen hand over to the
    // game.
    EXPECT_EQ(f.updater.GetUpdateStatus(), UpdateStatus_Working);
    // Two frames are enough for a finished update to be seen and left, so a wrong hand-over would
    // show up here.
    f.Frame();
    f.Frame();
    EXPECT_EQ(f.host.finishes, 0);
}

// The number stored with the box says what is being shown, and so where the answer goes: 0 is the
// large download question, 1 an error, 2 the updater's own question. OK on an error asks the host
// to exit.
TEST(StartupState, EachErrorTextIsShownOnceAndOkEnds) {
    StartupFixture f;
    f.Start();
    f.PastLogo();
    f.updater.SetCurStatusAndMsg(UpdateStatus_Error, 0, "no server");
    f.Frame();
    MiniMsgBox* box = f.state->GetMsgBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetCurMsg(), "no server");
    f.Frame();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetCurMsg(), "no server");
    EXPECT_EQ(box->GetCurData(), 1);
    // A new text under the same Error status must replace the one on display; comparing the status
    // alone would miss it.
    f.updater.SetCurStatusAndMsg(UpdateStatus_Error, 0, "bad patch");
    f.Frame();
    EXPECT_EQ(box->GetCurMsg(), "bad patch");
    box->OnBtnOK();
    EXPECT_EQ(f.host.exits, 1);
}

TEST(StartupState, TheUpdatersQuestionNeverHidesAnErrorOfTheSameFrame) {
    StartupFixture f;
    f.Start();
    f.PastLogo();
    f.updater.SetShowMsgBox(true, "use mobile data?", true);
    f.Frame();
    MiniMsgBox* box = f.state->GetMsgBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCurData(), 2);
    EXPECT_STREQ(box->GetButton(1)->GetWindowTextX(), "");  // texts not read yet
    // An error raised while the question is up replaces it and stays.
    f.updater.SetCurStatusAndMsg(UpdateStatus_Error, 0, "disk full");
    f.Frame();
    // The question's flag is still set, since nobody answered it. The second frame proves that it
    // isn't put back over the error.
    f.Frame();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetCurData(), 1);
    EXPECT_EQ(box->GetCurMsg(), "disk full");
}

// Yes stores its result and takes the question down. No does the same and also exits. Answer 0
// belongs to neither button of the question, so no result is stored and the question stays
// pending.
TEST(StartupState, UpdaterQuestionAnswers) {
    struct Case {
        int answer;
        enMsgBoxResult result;
        int exits;
    } cases[] = {{1, MsgBoxResult_Yes, 0}, {2, MsgBoxResult_No, 1}, {0, MsgBoxResult_None, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        StartupFixture f;
        f.Start();
        f.PastLogo();
        // Starts from MsgBoxResult_None, so that a result found later can only come from the
        // answer given below.
        f.updater.ResetMsgBoxInfo();
        f.updater.SetShowMsgBox(true, "download?", false);
        f.Frame();
        // The data value 2 routes the answer to the updater's question.
        f.state->OnMsgBoxClick(static_cast<char>(c.answer), 2);
        EXPECT_EQ(f.updater.GetMsgBoxResult(), c.result);
        EXPECT_EQ(f.updater.GetUpdateStatusContext().showMsgBox, c.result == MsgBoxResult_None);
        EXPECT_EQ(f.host.exits, c.exits);
    }
}

TEST(StartupState, LargeDownloadQuestionOnceAndYesWhileRunningStartsNothing) {
    StartupFixture f;
    bool asked = false;
    f.Start();
    f.PastLogo();
    // The fake flow: resources never installed, so the question's condition holds.
    f.updater.SetIsLoadRes(true);
    // Together with the load flag, this version is what makes the screen ask about the large
    // download.
    f.updater.SetLocalResVersion("0.0.0.0");
    f.updater.SetCurStatusAndMsg(UpdateStatus_Working, 0, "checking");
    f.Frame();
    MiniMsgBox* box = f.state->GetMsgBox();
    ASSERT_NE(box, nullptr);
    asked = box->IsVisible() && box->GetCurData() == 0;
    EXPECT_TRUE(asked);
    // The work posted at the end of the logo is still queued, so a second post here would run the
    // whole update twice.
    box->OnBtnYes();  // the first run has not ended: nothing new
    EXPECT_EQ(f.host.posts, 1);
    // The condition for the question still holds on these frames, so it is the memory of having
    // asked that keeps the box closed.
    for (int i = 0; i < 5; ++i) f.Frame();
    EXPECT_FALSE(box->IsVisible());  // not asked again
    f.host.Run();
    EXPECT_EQ(f.host.stage2, 1);
}

TEST(StartupState, TheLargeDownloadQuestionNeverHidesAnErrorOfTheSameFrame) {
    StartupFixture f;
    f.Start();
    f.PastLogo();
    f.Frame();  // the box is made
    ASSERT_NE(f.state->GetMsgBox(), nullptr);
    // The question's condition and the error become true between the same two frames, so the next
    // frame has to choose; the error must win then and on the frames after it.
    f.updater.SetIsLoadRes(true);
    f.updater.SetLocalResVersion("0.0.0.0");
    f.updater.SetCurStatusAndMsg(UpdateStatus_Error, 0, "no space left");
    for (int i = 0; i < 3; ++i) {
        f.Frame();  // each frame ends with the error in view
        EXPECT_TRUE(f.state->GetMsgBox()->IsVisible());
        EXPECT_EQ(f.state->GetMsgBox()->GetCurData(), 1);
        EXPECT_EQ(f.state->GetMsgBox()->GetCurMsg(), "no space left");
    }
}

TEST(StartupState, MissingPicturesAreTracedAndTheRestDraws) {
    StartupFixture f;
    for (int n : {0, 8}) {
        const std::string path = UpdateUtility::GetStartupImgPath(static_cast<char>(n));
        f.host.pics.erase(path);
        // Leaving the path out of pics alone would mean a picture still loading; only this entry
        // makes it missing.
        f.host.missing.insert(path);
    }
    f.Start();
    f.PastLogo();
    f.updater.SetCurStatusAndMsg(UpdateStatus_Error, 0, "oops");
    f.host.canvas.draws.clear();
    f.Frame();
    f.Frame();
    size_t missingLines = 0;
    for (auto& l : f.trace.Texts())
        if (l.find("is missing") != std::string::npos) ++missingLines;
    // One line for each of the two pictures, although they were wanted over many frames: a missing
    // picture is reported once.
    EXPECT_EQ(missingLines, 2u);
    bool logo = false;
    for (auto& d : f.host.canvas.draws)
        if (d.find("StartupRes/Logo.png") != std::string::npos) logo = true;
    EXPECT_TRUE(logo);
    // The box stands without its button picture, so the error is shown.
    ASSERT_NE(f.state->GetMsgBox(), nullptr);
    EXPECT_TRUE(f.state->GetMsgBox()->IsVisible());
    XRect r;
    f.state->GetMsgBox()->GetButton(0)->GetWindowRect(&r);
    // 94 is the width a button has without its picture, as in the layout test (153 to 247).
    EXPECT_EQ(r.Width(), 94);
}

// Enter fails when the configuration can't be loaded, and no update work is posted. The screen
// must still run its frames, so that the user sees an error, even one with an empty text, and can
// leave with OK.
TEST(StartupState, ABadStartUpConfigurationShowsTheUpdatersError) {
    StartupFixture f;
    f.host.cfgOk = false;
    f.state.reset(new StartupState(&f.host, &f.updater));
    EXPECT_FALSE(f.state->Enter());
    f.updater.SetCurStatusAndMsg(UpdateStatus_Error, 0, "");
    f.Frame();  // the box is made
    f.Frame();  // and shows the error
    ASSERT_NE(f.state->GetMsgBox(), nullptr);
    EXPECT_TRUE(f.state->GetMsgBox()->IsVisible());
    EXPECT_EQ(f.host.posts, 0);
    f.state->GetMsgBox()->OnBtnOK();
    EXPECT_EQ(f.host.exits, 1);
}

TEST(StartupState, UpdateWorkerRunsPostedWorkOnItsThread) {
    UpdateWorker worker;
    std::mutex m;
    std::condition_variable cv;
    // A default-constructed id stands for no thread, so it doubles as the sign that the work
    // hasn't run yet.
    std::thread::id ran;
    worker.Post([&] {
        std::lock_guard<std::mutex> lock(m);
        ran = std::this_thread::get_id();
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    // The predicate is checked under the lock before waiting, so a notification sent before this
    // line isn't lost.
    cv.wait(lock, [&] { return ran != std::thread::id(); });
    EXPECT_NE(ran, std::this_thread::get_id());
    lock.unlock();
    // The worker is declared first and would be destroyed last. Stopping it here ends its thread
    // while the mutex and the condition variable still exist.
    worker.Stop();
}

// Work still running past the bound of the stop is traced as an error, and still waited for.
TEST(StartupState, UpdateWorkerStopTracesWorkThatOutlivesItsBound) {
    WndSysFixture f;
    UpdateSettings s;
    s.stopWaitMs = 20;
    SetUpdateSettings(s);
    std::atomic<bool> began{false}, ended{false};
    UpdateWorker worker;
    worker.Post([&] {
        began = true;
        // Ten times the 20 ms bound, so the stop surely finds the work unfinished.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ended = true;
    });
    while (!began) std::this_thread::yield();
    worker.Stop();
    // The settings are shared by the whole program, so the defaults are put back for the tests
    // that follow.
    SetUpdateSettings(UpdateSettings());
    // True right after Stop, which shows that the stop waited for the work and didn't abandon it.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(f.trace.Has(TL_ERROR, "start-up: the update work has not ended 20 ms after the stop; waiting for it"));
}

namespace {

// Call it before Start: the tip names are already split when Enter returns, so a later change to
// them would come too late.
void Configure(StartupFixture& f, const std::function<void(tagUpdateStatus&)>& edit) {
    UpdateUtilityTestAccess::Edit(f.updater, edit);
}

// Frames until the current tip changes; how many frames that took.
int FramesUntilTipChange(StartupFixture& f) {
    const long before = f.state->GetCurTip().number;
    int n = 0;
    // Runs at least one frame and clears the canvas before each, so on return it holds the draws
    // of the very frame that made the change. The comparison is by tip number, so a tip following
    // itself would go unnoticed.
    do {
        f.host.canvas.draws.clear();
        f.Frame();
        ++n;
    } while (f.state->GetCurTip().number == before && n < 1000);
    return n;
}

}  // namespace

// A tip starts just off the left edge, moves by TipsMoveSpeed a frame with the fraction cut off,
// and stops in the centre while its alpha rises. At the next change it becomes the previous tip,
// moving on to the right and fading out as the new one enters.
TEST(StartupState, TipsShowEachOncePerCycleSlidingInAndOut) {
    StartupFixture f;
    f.host.pics["tipA.png"] = MakePic("tipA.png", 200, 40);
    f.host.pics["tipB.png"] = MakePic("tipB.png", 300, 50);  // tipC.png loads later
    Configure(f, [](tagUpdateStatus& s) {
        // The spaces and the tab around the names are there on purpose; the paths checked below
        // must come out without them.
        s.TipsPicGroup = " tipA.png , tipB.png,\ttipC.png ";
        s.TipsChangeInterval = 200;
        s.TipsMoveSpeed = 100.5f;
        s.TipsAlphaSpeed = 30;
        s.TipsPicOffsetX = 5;
        s.TipsPicOffsetY = -10;
    });
    f.Start();
    f.PastLogo();
    ASSERT_EQ(f.state->GetTipCount(), 3u);
    EXPECT_EQ(f.state->GetTipPath(0), "tipA.png");
    EXPECT_EQ(f.state->GetTipPath(2), "tipC.png");
    // Each answer is an index into the tips not yet shown in this cycle: 1 of {0,1,2} is tip 1, 0
    // of {0,2} is tip 0, 0 of {2} is tip 2. After that the full set is back and 1 picks tip 1
    // again.
    f.host.randoms = {1, 0, 0, 1};
    // The tips clock starts on the first loading frame; 208 ms later is the first change.
    EXPECT_EQ(FramesUntilTipChange(f), 14);
    EXPECT_EQ(f.state->GetCurTip().number, 1);
    // From x = -300 by the integer part of each step: -199.5 gives -199.
    EXPECT_EQ(f.host.canvas.Of("tipB.png"), (std::vector<std::string>{"pic tipB.png -199,708 a=30"}));
    for (int i = 0; i < 8; ++i) f.Frame();
    // Target x: (1024 - 300) / 2 + 5; alpha tops at 255.
    EXPECT_EQ(f.state->GetCurTip().pos.x, 367);
    EXPECT_EQ(f.state->GetCurTip().alpha, 255);
    EXPECT_EQ(f.state->GetMsgBox(), nullptr) << "a tip still loading holds the box back";

    // A change comes every 13 frames (13 * 16 = 208 ms, the first step past 200), and eight of
    // them have already gone by.
    EXPECT_EQ(FramesUntilTipChange(f), 13 - 8);
    EXPECT_EQ(f.state->GetCurTip().number, 0);
    EXPECT_EQ(f.state->GetPrevTip().number, 1);
    EXPECT_EQ(f.host.canvas.Of("tipA.png"), (std::vector<std::string>{"pic tipA.png -99,718 a=30"}));
    // The outgoing tip goes on from the centre: 367 + 100.5 is cut to 467, and its alpha drops
    // from 255 by 30.
    EXPECT_EQ(f.host.canvas.Of("tipB.png"), (std::vector<std::string>{"pic tipB.png 467,708 a=225"}));

    // A tip without its picture starts at -960 and is not drawn until the picture is there.
    EXPECT_EQ(FramesUntilTipChange(f), 13);
    EXPECT_EQ(f.state->GetCurTip().number, 2);
    EXPECT_EQ(f.state->GetCurTip().pos.x, -960);
    EXPECT_TRUE(f.host.canvas.Of("tipC.png").empty());
    f.host.pics["tipC.png"] = MakePic("tipC.png", 100, 20);
    f.host.canvas.draws.clear();
    f.Frame();
    // Its slide begins only now: -960 + 100.5 = -859.5, cut to -859, with the alpha at its first
    // step. The time spent waiting for the picture hasn't moved it.
    EXPECT_EQ(f.host.canvas.Of("tipC.png"), (std::vector<std::string>{"pic tipC.png -859,738 a=30"}));
    f.Frame();
    EXPECT_NE(f.state->GetMsgBox(), nullptr);

    // All three shown: a new cycle draws from all of them again.
    FramesUntilTipChange(f);
    EXPECT_EQ(f.state->GetCurTip().number, 1);
    // The range shrinks as tips are used up and returns to 0-2 with the new cycle, so no tip
    // repeats before all three were shown.
    EXPECT_EQ(f.host.randomRanges, (std::vector<std::string>{"0-2", "0-1", "0-0", "0-2"}));
}

// Empty names between commas and a group of blanks give no tips. Seventy names exceed the limit:
// the list is cut at kMaxTips and the excess is reported as an error.
TEST(StartupState, TipsPicGroupNamesAreSplitAndBounded) {
    std::string many;
    for (int i = 0; i < 70; ++i) many += "t" + std::to_string(i) + ".png,";
    struct Case {
        std::string group;
        size_t tips;
        bool traced;
    } cases[] = {{"a.png,,b.png,", 2, false}, {" \t", 0, false}, {many, StartupState::kMaxTips, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        StartupFixture f;
        Configure(f, [&](tagUpdateStatus& s) { s.TipsPicGroup = c.group; });
        f.Start();
        EXPECT_EQ(f.state->GetTipCount(), c.tips);
        EXPECT_EQ(f.trace.Has(TL_ERROR, "TipsPicGroup names more than"), c.traced);
    }
}

// A 400 x 200 sheet of 4 by 2 frames has 100 x 100 cells, drawn at 1024 - 100 - 10 = 914 and 768 -
// 100 - 20 = 648. A cell changes when more than its frame time has passed, so 50 ms is too early
// and 51 ms is enough.
TEST(StartupState, AnimationSheetsStepOnTheirClockAndTheCopyShowsItsOwn) {
    StartupFixture f;
    const std::string loading = "StartupRes/loadingEffect.png", first = "StartupRes/firstStartEffect.png";
    f.host.pics[loading] = MakePic(loading, 400, 200);
    f.host.pics[first] = MakePic(first, 300, 100);
    Configure(f, [](tagUpdateStatus& s) {
        s.LoadingEffectFrameX = 4;
        s.LoadingEffectFrameY = 2;
        s.LoadingEffectFrameTime = 50;
        s.LoadingEffectOffsetX = -10;
        s.LoadingEffectOffsetY = -20;
        s.FirstStartGameEffectFrameX = 3;
        s.FirstStartGameEffectFrameY = 1;
        s.FirstStartGameEffectFrameTime = 30;
    });
    f.Start();
    f.PastLogo();
    uint64_t t = f.host.now;
    // Sets the clock to an exact time instead of using the 16 ms frames, since the tests here turn
    // on a single millisecond.
    auto frameAt = [&](uint64_t at) {
        f.host.now = at;
        f.host.canvas.draws.clear();
        f.state->Update();
    };
    auto cell = [&](const std::string& pic) {
        const std::vector<std::string> d = f.host.canvas.Of(pic);
        // If the picture wasn't drawn exactly once, the count is returned, so a failed check says
        // how many draws there were.
        return d.size() == 1 ? d[0] : std::to_string(d.size()) + " draws";
    };
    // 100 x 100 cells, drawn at the bottom-right corner moved by the offsets.
    frameAt(t);
    EXPECT_EQ(cell(loading), "cell " + loading + " 914,648 100x100 from 0,0");
    frameAt(t + 50);  // not yet more than the frame time
    EXPECT_EQ(cell(loading), "cell " + loading + " 914,648 100x100 from 0,0");
    // The cells run along the first row, then along the second, and the eighth step wraps round to
    // the first cell.
    const char* cells[] = {"100,0", "200,0", "300,0", "0,100", "100,100", "200,100", "300,100", "0,0"};
    for (const char* c : cells) {
        t += 51;
        frameAt(t);
        EXPECT_EQ(cell(loading), "cell " + loading + " 914,648 100x100 from " + c);
    }
    EXPECT_EQ(f.state->GetEffectFrame(false), 0);
    t += 51;
    frameAt(t);
    EXPECT_EQ(f.state->GetEffectFrame(false), 1);

    // While the packaged data is copied the first-start sheet plays on its own clock.
    f.updater.SetStartCopyData(true);
    // The first-start sheet's clock starts with this frame, not when the screen opened, so it
    // begins at its first cell. It has no offsets set and sits right in the corner: 1024 - 100 =
    // 924 and 768 - 100 = 668.
    frameAt(t + 100);
    EXPECT_EQ(cell(first), "cell " + first + " 924,668 100x100 from 0,0");
    EXPECT_EQ(cell(loading), "0 draws");
    // 31 ms after its first frame, just past its frame time of 30.
    frameAt(t + 131);
    EXPECT_EQ(cell(first), "cell " + first + " 924,668 100x100 from 100,0");
    EXPECT_EQ(f.state->GetEffectFrame(false), 1);
    f.updater.SetStartCopyData(false);
    // The loading sheet stood still at cell 1 during the copy. 132 ms have passed since its last
    // step, more than two frame times, yet it moves on by one cell only, to 200,0.
    frameAt(t + 132);
    EXPECT_EQ(cell(first), "0 draws");
    EXPECT_EQ(cell(loading), "cell " + loading + " 914,648 100x100 from 200,0");
}

// A frame count of zero or less leaves no cell size to work out, so the effect has to be skipped
// before any division. The tip, the progress bar and the message box of the same frame must not
// suffer from it.
TEST(StartupState, AnEffectWithoutFramesIsNotDrawnAndTheRestIs) {
    struct Case {
        int frameX, frameY;
    } cases[] = {{0, 2}, {4, 0}, {-1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameX) + "x" + std::to_string(c.frameY));
        StartupFixture f;
        f.host.font.reset(new FixedFont(6, 10));
        f.host.pics["tip.png"] = MakePic("tip.png", 100, 20);
        const std::string fg = "StartupRes/ProgressFg.png", bg = "StartupRes/ProgressBg.png";
        f.host.pics[fg] = MakePic(fg, 200, 10);
        f.host.pics[bg] = MakePic(bg, 300, 30);
        Configure(f, [&](tagUpdateStatus& s) {
            s.LoadingEffectFrameX = c.frameX;
            s.LoadingEffectFrameY = c.frameY;
            s.TipsPicGroup = "tip.png";
            s.TipsChangeInterval = 20;
            s.TipsMoveSpeed = 2000;
            s.TipsAlphaSpeed = 255;
        });
        f.Start();
        f.PastLogo();
        f.updater.SetIsLoadRes(true);
        f.updater.SetCurStatusAndMsg(UpdateStatus_Progress, 50, "");
        f.updater.SetShowMsgBox(true, "go on?", false);
        // The frames fall at 0, 16 and 32 ms, and the third is the first past the 20 ms tip
        // interval. The tip covers its whole way in that one step, to (1024 - 100) / 2 = 462,
        // because its speed is 2000.
        for (int i = 0; i < 3; ++i) {
            f.host.canvas.draws.clear();
            f.Frame();
        }
        EXPECT_TRUE(f.host.canvas.Of("StartupRes/loadingEffect.png").empty());
        EXPECT_EQ(f.host.canvas.Of("tip.png"), (std::vector<std::string>{"pic tip.png 462,748 a=255"}));
        // The bar: frame centred at the bottom; half of the 200-pixel fill; the text at its end.
        EXPECT_EQ(f.host.canvas.Of(bg), (std::vector<std::string>{"pic " + bg + " 362,738 a=255"}));
        // The fill starts at (1024 - 200) / 2 = 412 and shows 50% of 200 = 100 pixels, so the text
        // begins at 512.
        EXPECT_EQ(f.host.canvas.Of(fg), (std::vector<std::string>{"cell " + fg + " 412,749 100x10 from 0,0"}));
        bool text = false;
        for (const std::string& d : f.host.canvas.draws) text |= d == "text 50% 512,749";
        EXPECT_TRUE(text);
        EXPECT_EQ(f.state->GetDrawnProgress(), 50);
        ASSERT_NE(f.state->GetMsgBox(), nullptr);
        EXPECT_TRUE(f.state->GetMsgBox()->IsVisible());
        EXPECT_EQ(f.state->GetMsgBox()->GetCurMsg(), "go on?");
        f.updater.SetCurStatusAndMsg(UpdateStatus_Working, 0, "");
        f.Frame();
        EXPECT_EQ(f.state->GetDrawnProgress(), -1) << "no bar drawn";
    }
}

// The logo picture is 100 wide, so alignment 1 puts it at (1024 - 100) / 2 + 7 = 469. An alignment
// that isn't known leaves it at 0,0 with the offsets ignored.
TEST(StartupState, GameLogoPlacesByItsAlignment) {
    struct Case {
        int align;
        const char* at;
    } cases[] = {{0, "7,9"}, {1, "469,9"}, {2, "928,9"}, {5, "0,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        StartupFixture f;
        Configure(f, [&](tagUpdateStatus& s) {
            s.LogoPosAlign = c.align;
            s.LogoPosOffsetX = 7;
            s.LogoPosOffsetY = 9;
        });
        f.Start();
        f.PastLogo();
        f.host.canvas.draws.clear();
        f.Frame();
        EXPECT_EQ(f.host.canvas.Of("StartupRes/Logo.png"),
                  (std::vector<std::string>{std::string("pic StartupRes/Logo.png ") + c.at + " a=255"}));
    }
}

namespace {

// The client's start-up (ClientStartup: its update thread, its exit) over stand-ins: the
// flow reports progress for a random few milliseconds or, stalled, until it is cancelled
// (at most 10 s, a transfer's stall limit); stage 2 takes a random few milliseconds.
class StressStartup : public ClientStartup {
public:
    FakeHost pictures;
    // Atomic because stage 2 runs on the update thread while the test reads the counter from its
    // own. The plain fields below are set before Enter, thus before that thread has any work.
    std::atomic<int> finished{0}, stage2Runs{0};
    int flowMs = 0, stage2Ms = 0;
    bool stalled = false;
    uint64_t Now() override { return pictures.now; }
    boost::shared_ptr<PicResource> RequestPic(const std::string& path, bool sync, bool* missing) override {
        return pictures.RequestPic(path, sync, missing);
    }
    boost::shared_ptr<ITTFont> GetFont(const char*) override { return {}; }
    ICanvas* GetCanvas() override { return &pictures.canvas; }
    XWindow* GetDesktop() override { return pictures.desktop; }
    XPoint GetVisibleOrigin() override { return XPoint(0, 0); }
    XSize GetVisibleSize() override { return XSize(1024, 768); }
    void Exit() override {}
    void FinishStartup() override { ++finished; }
    void DoSelfUpdate() override {}
    bool LoadAppCfg() override {
        // Each fade takes one frame and the hold is zero, so a boot reaches its update work after
        // very few frames. The values go into the shared instance, which all boots use one after
        // another.
        UpdateUtilityTestAccess::SetLogo(*UpdateUtility::GetInstance(), 255, 255, 0);
        return true;
    }
    bool CreateUpdater() override { return true; }
    bool CheckSelfUpdate() override { return false; }
    bool RunUpdateFlow() override {
        UpdateUtility* u = UpdateUtility::GetInstance();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Since i <= flowMs, a length of 0 still reports progress once. Cancellation is checked
        // before every report, so a cancelled flow ends within about one sleep of a millisecond.
        for (int i = 0; (stalled || i <= flowMs) && !u->TransfersCancelled() && std::chrono::steady_clock::now() < end;
             ++i) {
            u->SetCurStatusAndMsg(UpdateStatus_Progress, static_cast<unsigned long>(i % 100), "down");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A cancelled flow reports failure, which is what must keep stage 2 from running after an
        // exit.
        return !u->TransfersCancelled();
    }
    bool RunStage2() override {
        ++stage2Runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(stage2Ms));
        return true;
    }
};

}  // namespace

// Boots one after another while every core is kept busy: each boot whose update work has
// ended hands over within two frames (none waits for a wake-up that never comes), and an
// exit at any frame, the update thread in whatever state (a stalled transfer among them),
// ends that thread at once and runs no stage 2 after it. Bounded by a count and a time.
TEST(StartupState, RepeatedBootsUnderLoadHandOverOrExitCleanly) {
    WndSysFixture wnd;
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    // hardware_concurrency may return 0 when the count is unknown; two busy threads are then still
    // started.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        load.emplace_back([&stop] {
            // Volatile keeps the counting loop from being optimised away, which would leave the
            // core idle.
            volatile unsigned long x = 0;
            while (!stop) {
                for (int k = 0; k < 100000; ++k) x = x + static_cast<unsigned long>(k);
                std::this_thread::yield();
            }
        });
    // The fixed seed repeats the same lengths and exit frames on each run; the interleaving of the
    // threads still varies.
    std::mt19937 random(47);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int boots = 0, handedOver = 0, exited = 0, stalledExits = 0;
    for (; boots < 150 && std::chrono::steady_clock::now() < end; ++boots) {
        SCOPED_TRACE("boot " + std::to_string(boots));
        StressStartup startup;
        startup.pictures.desktop = wnd.desktop;
        startup.pictures.AllPictures();
        startup.flowMs = static_cast<int>(random() % 4);
        startup.stage2Ms = static_cast<int>(random() % 3);
        // Even boots run until they hand over. Odd ones exit early, and of those 1, 5, 9 and so on
        // have a stalled transfer. An odd boot that isn't stalled may still finish before its exit
        // frame and then counts as handed over.
        const bool exitEarly = boots % 2 == 1;
        startup.stalled = exitEarly && boots % 4 == 1;
        // A stalled boot exits at frame 3 to 10, the others at 0 to 7. The extra three frames let
        // the logo end and the work be posted, so that there is a transfer to interrupt.
        const int exitFrame = static_cast<int>(random() % 8) + (startup.stalled ? 3 : 0);
        ASSERT_TRUE(startup.Enter());
        int framesAfterWork = 0;
        for (int frame = 0;; ++frame) {
            if (exitEarly && frame == exitFrame) {
                // Read before Leave, because Leave ends the work and the answer would be lost.
                const bool stalledNow = startup.stalled && startup.GetState()->IsWorkRunning();
                const auto t0 = std::chrono::steady_clock::now();
                startup.Leave();
                if (stalledNow) {
                    ++stalledExits;
                    // The stalled flow would give up by itself after 10 s, so finishing in under 5
                    // s shows that the cancellation ended it.
                    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << "the exit waited";
                    EXPECT_EQ(startup.stage2Runs.load(), 0) << "a stage 2 after the exit";
                }
                // The cancel flag lives in the shared instance. Were it still set after Leave, the
                // next boot's flow would stop at once.
                EXPECT_FALSE(UpdateUtility::GetInstance()->TransfersCancelled());
                ++exited;
                break;
            }
            startup.Update();
            startup.pictures.now += 16;
            if (startup.finished) {
                ++handedOver;
                break;
            }
            // Once the work has ended, its finish must be seen at once.
            if (startup.GetState() && !startup.GetState()->IsWorkRunning() &&
                UpdateUtility::GetInstance()->GetUpdateStatus() == UpdateStatus_Finished) {
                // One frame sees the finish and the next one leaves, so the count may reach 2 but
                // not 3.
                ASSERT_LT(++framesAfterWork, 3) << "the finish was not handed over";
            }
            ASSERT_LT(std::chrono::steady_clock::now(), end + std::chrono::seconds(30)) << "the update work hangs";
            // The stepped clock doesn't give the update thread any real time; this short sleep
            // does.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_LE(startup.stage2Runs.load(), 1);
    }
    // The load threads loop until they see this flag, so it must be set before the joins.
    stop = true;
    for (auto& t : load) t.join();
    // The loop may end early on its time limit. These two checks make sure that both a hand-over
    // and an exit from a stalled transfer really took place.
    EXPECT_GT(handedOver, 0);
    EXPECT_GT(stalledExits, 0);
    std::printf("boots %d: %d handed over, %d exited (%d from a stalled transfer)\n", boots, handedOver, exited,
                stalledExits);
}
