/*
 * Checks the pieces of the updater that need neither a server nor files: version texts, names and
 * sizes built from counts, and the status block shared by two threads. The first tests compare
 * plain functions with tables of expected results. The last two put one UpdateUtility between two
 * threads, once to show that a status copy is never a blend of two writes, and once to show that a
 * thread waiting for an answer wakes soon after the other stores it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "UpdateUtility.h"
#include "Version.h"
#include "Xutil.h"

TEST(Version, TextsReadAndCompareAsFourParts) {
    struct Case {
        const char* text;
        const char* read;
        bool ok;
    };
    const Case cases[] = {
        {"1.2.3.4", "1.2.3.4", true},   {"1.2", "1.2.0.0", true},          {"1..2", "1.2.0.0", true},
        {"2.70000", "2.4464.0.0", true}, {"abc", "0.0.0.0", true},           {"1", "1.0.0.0", true},
        {"1.2.3.4.5", "1.2.3.4", true},  {"", "0.0.0.0", false},             {"65535.65535.65535.65535", "65535.65535.65535.65535", true},
        {"-1.2", "65535.2.0.0", true},
    };
    for (const Case& c : cases) {
        CVersion v;
        EXPECT_EQ(v.Init(c.text), c.ok) << c.text;
        EXPECT_EQ(v.GetString(), c.read) << c.text;
    }
    CVersion none;
    EXPECT_FALSE(none.Init(nullptr));
    // Parts compare as numbers, 10 above 9, although "1.10" sorts before "1.9" as text.
    EXPECT_TRUE(CVersion("1.9.0.0") < CVersion("1.10.0.0"));
    EXPECT_TRUE(CVersion("0.0.0.0") == CVersion(""));
    EXPECT_TRUE(CVersion("2.0") >= CVersion("1.65535.65535.65535"));
    EXPECT_TRUE(CVersion("1.0.0.1") != CVersion("1.0.0.0"));
    EXPECT_FALSE(CVersion("65535.0.0.0") < CVersion("1.0.0.0")) << "parts are unsigned";
    // Four parts of 16 bits each with the first part on top, so comparing two such values as
    // integers gives the order of the versions.
    EXPECT_EQ(CVersion(1, 2, 3, 4).GetValue(), 0x0001000200030004ull);
}

TEST(UpdateNames, PostfixGoesOnTheLastPathComponent) {
    // The postfix goes before the extension of the last component. The dot in "v1.2/patch" belongs
    // to a folder, so there the postfix goes at the end, and an empty postfix adds no underscore
    // either.
    const char* cases[][3] = {
        {"Patch/1.0.0.2.zip", "ANDROID_ETC1", "Patch/1.0.0.2_ANDROID_ETC1.zip"},
        {"v1.2/patch", "ANDROID_ETC1", "v1.2/patch_ANDROID_ETC1"},
        {"patch", "ANDROID_PVR", "patch_ANDROID_PVR"},
        {"a/b.ZIP", "ANDROID_DX", "a/b_ANDROID_DX.ZIP"},
        {"a/b.zip", "", "a/b.zip"},
    };
    for (auto& c : cases) EXPECT_EQ(AddPostFixToURLFileName(c[0], c[1]), c[2]) << c[0];
}

TEST(UpdateNames, SizesAreFormattedFrom64BitCounts) {
    EXPECT_EQ(Format_Size((1ull << 32) + 10), "4.00GB") << "4 GiB + 10 bytes must not wrap to 10B";
    // 5 TiB is 5 * 1024 GB: there is no step above GB.
    EXPECT_EQ(Format_Size(5ull << 40), "5120.00GB");
    EXPECT_EQ(Format_Speed(2048), "2.00KB/s");
}

TEST(UpdateObject, StartupPicturesAndTextureSuffix) {
    EXPECT_EQ(UpdateUtility::GetStartupImgPath(0), "StartupRes/bg.png");
    EXPECT_EQ(UpdateUtility::GetStartupImgPath(11), "StartupRes/firstStartEffect.png");
    EXPECT_EQ(UpdateUtility::GetStartupImgPath(12), "");
    EXPECT_EQ(UpdateUtility::GetStartupImgPath(-1), "");
    UpdateUtility u;  // no render system here: an unknown compression type
    EXPECT_EQ(u.GetTCName(), "ETC1");
    EXPECT_EQ(u.GetLanguage("missing", "dflt"), "dflt");
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.TipsChangeInterval, 2000);
    EXPECT_EQ(s.lastCopyAppVersion, "0.0.0.0");
    EXPECT_EQ(s.localResVersion, "0.0.0.0");
}

// The screen's copy never pairs a code with another write's text or progress.
TEST(UpdateObject, StatusCopiesAreWholeWhileTheUpdateThreadWrites) {
    UpdateUtility u;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (unsigned long i = 0; !stop; ++i) {
            const bool even = i % 2 == 0;
            // The two writes differ in code, progress and text, so a copy taken halfway through a
            // write shows a combination that neither of them made.
            u.SetCurStatusAndMsg(even ? UpdateStatus_Working : UpdateStatus_Progress, even ? 10 : 90,
                                 even ? "working" : "progress");
        }
    });
    int mixed = 0;
    for (int i = 0; i < 20000; ++i) {
        const tagUpdateStatus s = u.GetUpdateStatusContext();
        if (s.curStatus == UpdateStatus_Working && (s.progress != 10 || s.statusText != "working")) ++mixed;
        if (s.curStatus == UpdateStatus_Progress && (s.progress != 90 || s.statusText != "progress")) ++mixed;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(mixed, 0);
}

TEST(UpdateObject, WaitForAnAnswerEndsSoonAfterItIsStored) {
    UpdateUtility u;
    u.ResetMsgBoxInfo();
    u.SetShowMsgBox(true, "question", true);
    std::atomic<bool> answered{false};
    std::chrono::steady_clock::time_point stored;
    std::thread screen([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        // Taken just before the answer is stored, so the 120 ms of sleep do not count towards the
        // limit of 500 ms.
        stored = std::chrono::steady_clock::now();
        u.SetMsgBoxResult(MsgBoxResult_Yes);
        answered = true;
    });
    EXPECT_EQ(u.WaitMsgBoxResult(), MsgBoxResult_Yes);
    const auto waited = std::chrono::steady_clock::now();
    // The time in stored is a plain variable: joining first makes the other thread's write visible
    // before it is read below.
    screen.join();
    EXPECT_TRUE(answered.load()) << "it returned before any answer";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited - stored).count(), 500);
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_TRUE(s.showMsgBox);
    EXPECT_TRUE(s.msgBoxDownloadButtons);
    u.SetShowMsgBox(true, "again");
    EXPECT_TRUE(u.GetUpdateStatusContext().msgBoxDownloadButtons) << "the two-argument form keeps the buttons";
}
