// The device and SDK services without a Java VM in the process.
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "HttpMultiThreadDownloader.h"

TEST(ClientServices, DownloadsReachTheDownloadManagerThroughTheServiceInterface) {
    ClientFixture f;
    ASSERT_NE(nullptr, f.Running());
    gp->HttpDownloaderInit(2, 100);
    // The test looks at the manager's task list and does not need the download to succeed.
    gp->SentHttpDownloadFileRequest("t1", "http://127.0.0.1:9/a.bin", "Download/a.bin", 5);
    HttpMultiThreadDownloader* manager = HttpMultiThreadDownloader::GetInstance();
    ASSERT_EQ(1u, manager->GetTasks().size());
    EXPECT_EQ("t1", manager->GetTasks()[0].id);
    gp->CancelDownloadFile("t1");
    // Cancelling may take the task off the list at once or just mark it, so either outcome passes.
    EXPECT_TRUE(manager->GetTasks().empty() || manager->GetTasks()[0].task->GetCancelDownload());
    // The manager is a singleton, so it is released before another test can meet its tasks.
    manager->Release();
}

TEST(ClientServices, WithoutAJavaSideQueriesAnswerTheirDefaults) {
    ClientFixture f;
    // Made but not run up, so the queries meet a client without a script host or a display
    // manager.
    Client* c = f.Make();
    EXPECT_EQ(0, c->GetNetStatus());
    EXPECT_EQ("1.0.0.0", c->GetAppVersion());
    EXPECT_EQ("", c->GetDeviceID());
    EXPECT_EQ("", c->GetPasteboardContext());
    EXPECT_STREQ("", c->GetOpenUDID());
    EXPECT_STREQ("", c->GetPhoneModel());
    EXPECT_EQ(0, c->GetKeyboardHeight());
    // These calls give no result to compare; it is enough that they return.
    c->QQDoLogin();
    c->UmengEvent("e");
    c->phoneShake();  // no display manager yet: no sound engine
    c->PreloadSound("s");

    // Results before stage 2: no script host, nothing reached, empty answers.
    EXPECT_EQ(0, c->InAppBillingPayload("a", "b", "c"));
    EXPECT_FALSE(c->InAppBillingConsumeFinished("a", "b", "c"));
    c->NotifySDKMessage("a", "b", "c");

    // The switch is a global variable, so the test ends with it off.
    c->SetShowFontStroke(true);
    EXPECT_TRUE(g_showFontStoke);
    c->SetShowFontStroke(false);
    EXPECT_FALSE(g_showFontStoke);
}
