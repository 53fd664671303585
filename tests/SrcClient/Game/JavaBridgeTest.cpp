// The Java bridge against the full set of stand-in classes on a real JVM.
#include <atomic>
#include <functional>
#include <thread>

#include "AudioBridge.h"
#include "ClientTestSupport.h"
#include "Engine/Director.h"
#include "Helper.h"
#include "JavaBridgeSupport.h"
#include "Java/JniCall.h"
#include "support/ScriptTestHost.h"

// The fixture declares this constant and leaves its definition to the test source, which thereby
// picks the set of Java classes. LoadTestJavaSide keeps its VM in a function static, so only the
// first value passed in a process has an effect: two test sources that want different sets cannot
// share one program.
const bool JavaBridgeTest::kFullJavaSide = true;

namespace {

// One bridge call and the text it must leave behind. One test compares that text; another just
// runs the calls and counts the Java strings left over.
struct Row {
    const char* name;
    std::function<void()> call;
    const char* line;  // what the stand-in recorded
};

// Every outward Helper call, with the arguments the Java side receives.
std::vector<Row> HelperRows() {
    return {
        {"installApp", [] { Helper::installApp("/a.apk"); }, "Helper.installApp(/a.apk)"},
        {"uninstallApp", [] { Helper::uninstallApp("com.x"); }, "Helper.uninstallApp(com.x)"},
        {"GetExtStorageDir", [] { Helper::GetExtStorageDir(); }, "Helper.GetExtStorageDir()"},
        {"GetExtStorageTotalSize", [] { Helper::GetExtStorageTotalSize(); }, "Helper.GetExtStorageTotalSize()"},
        {"GetExtStorageAvailSize", [] { Helper::GetExtStorageAvailSize(); }, "Helper.GetExtStorageAvailSize()"},
        {"RequestLogin", [] { Helper::RequestLogin(); }, "Helper.RequestLogin()"},
        {"isLandscape", [] { Helper::isLandscape(); }, "Helper.isLandScape()"},
        {"SetSocialShareContext", [] { Helper::SetSocialShareContext("t", "i", "u", 4, "title"); },
         "UmengSocial.SetSocialShareContext(t, i, u, title, 4)"},
        {"GetPasteboardContext", [] { Helper::GetPasteboardContext(); }, "Helper.GetPasteboardContext()"},
        {"SetPasteboardContext", [] { Helper::SetPasteboardContext("p"); }, "Helper.SetPasteboardContext(p)"},
        {"GetOpenUDID", [] { Helper::GetOpenUDID(); }, "Helper.getOpenUDID()"},
        {"FacebookRequestLoginIn", [] { Helper::FacebookRequestLoginIn(); }, "FaceBookNew.FacebookRequestLoginIn()"},
        {"FacebookRequestLoginOut", [] { Helper::FacebookRequestLoginOut(); }, "FaceBookNew.FacebookRequestLoginOut()"},
        {"GetFaceBookUserData", [] { Helper::GetFaceBookUserData(); }, "FaceBookNew.GetFaceBookUserData()"},
        {"GetFaceBookFriendsInfo", [] { Helper::GetFaceBookFriendsInfo(); }, "FaceBookNew.GetFaceBookFriendsInfo()"},
        {"InAppBillinglaunchPurchaseFlow", [] { Helper::InAppBillinglaunchPurchaseFlow("sku", 7, "pl"); },
         "InAppBilling.launchPurchaseFlow(sku, 7, pl)"},
        {"ChartBoostExitAPP", [] { Helper::ChartBoostExitAPP(); }, "ChartBoostAD.ChartBoostExitAPP()"},
        {"MyCardMakeTransaction", [] { Helper::MyCardMakeTransaction("a", "b", "c"); },
         "MyCardSDK.makeTransaction(b, c, a)"},
        {"MyCardChangeRealm", [] { Helper::MyCardChangeRealm("a", "b"); }, "MyCardSDK.changeRealm(a, b)"},
        {"MyCardChangeCharacter", [] { Helper::MyCardChangeCharacter("a", "b"); }, "MyCardSDK.changeCharacter(a, b)"},
        {"QQDoLogin", [] { Helper::QQDoLogin(); }, "TencentFunction.QQDoLogin()"},
        {"QQLoginOut", [] { Helper::QQLoginOut(); }, "TencentFunction.QQLoginOut()"},
        {"QQGetUseOtherInfo", [] { Helper::QQGetUseOtherInfo(); }, "TencentFunction.QQGetUseOtherInfo()"},
        {"OpenTencentAppBar", [] { Helper::OpenTencentAppBar(); }, "TencentFunction.OpenTencentAppBar()"},
        {"TrackCustomKVEvent", [] { Helper::TrackCustomKVEvent("a", "b", "c"); },
         "TencentFunction.TrackCustomKVEvent(a, b, c)"},
        {"TrackCustomEvent", [] { Helper::TrackCustomEvent("a", "b"); }, "TencentFunction.TrackCustomEvent(a, b)"},
        {"TrackCustomBeginEvent", [] { Helper::TrackCustomBeginEvent("a", "b"); },
         "TencentFunction.TrackCustomBeginEvent(a, b)"},
        {"TrackCustomEndEvent", [] { Helper::TrackCustomEndEvent("a", "b"); },
         "TencentFunction.TrackCustomEndEvent(a, b)"},
        {"TrackUserLogin", [] { Helper::TrackUserLogin("a", "b", "c"); }, "TencentFunction.TrackUserLogin(a, b, c)"},
        {"QQBuyItem", [] { Helper::QQBuyItem("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"); },
         "TencentUniPay.QQBuyItem(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)"},
        {"QQBuyCoinsWithNum", [] { Helper::QQBuyCoinsWithNum("1", "2", "3", "4", "5", "6", "7"); },
         "TencentUniPay.QQBuyCoinsWithNum(1, 2, 3, 4, 5, 6, 7)"},
        {"QQRequestUserMoney", [] { Helper::QQRequestUserMoney("1", "2", "3", "4", "5", "6", "7", "8"); },
         "TencentFunction.QQRequestUserMoney(1, 2, 3, 4, 5, 6, 7, 8)"},
        {"QQUserCostMoney", [] { Helper::QQUserCostMoney("1", "2", "3", "4", "5", "6", "7", "8", "9"); },
         "TencentFunction.QQUserCostMoney(1, 2, 3, 4, 5, 6, 7, 8, 9)"},
        {"QQUserCancelPay", [] { Helper::QQUserCancelPay("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"); },
         "TencentFunction.QQUserCancelPay(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)"},
        {"NDLogin", [] { Helper::NDLogin(); }, "NDSDKFcuntion.NDLogin()"},
        {"NDRecharge", [] { Helper::NDRecharge("a", "b", "c", 1, "d", "e", 2, "f"); },
         "NDSDKFcuntion.NDRecharge(a, b, c, 1, d, e, 2, f)"},
        {"MobileMMPay", [] { Helper::MobileMMPay("a", 3, "b"); }, "MobileMMBilling.MobileMMPay(a, 3, b)"},
        {"BaiDuLogin", [] { Helper::BaiDuLogin(); }, "BDSDKFunction.BaiDuLogin()"},
        {"BaiRecharge", [] { Helper::BaiRecharge(1, 2, "a", "b"); }, "BDSDKFunction.BaiRecharge(1, 2, a, b)"},
        {"OrboLogin", [] { Helper::OrboLogin(); }, "OrboSDKFunction.orboSdkLogin()"},
        {"OrboRecharge", [] { Helper::OrboRecharge(9, "a", "b", "c", "d", "e"); },
         "OrboSDKFunction.orboSdkPay(9, a, b, c, d, e)"},
        {"OrboLoginGameRole", [] { Helper::OrboLoginGameRole("a", "b", "c", 5, "d"); },
         "OrboSDKFunction.orboSdkSubmitExtendData(a, b, c, 5, d)"},
        {"OrboSdkExit", [] { Helper::OrboSdkExit(); }, "OrboSDKFunction.orboSdkExit()"},
        {"QiHooLogin", [] { Helper::QiHooLogin(); }, "QiHooSDKFuncition.doSdkLogin()"},
        {"QiHooRecharge", [] { Helper::QiHooRecharge("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"); },
         "QiHooSDKFuncition.doSdkPay(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)"},
        {"SetQiHooLoginBackPic", [] { Helper::SetQiHooLoginBackPic("p.png"); },
         "QiHooSDKFuncition.SetQiHooLoginBackPic(p.png)"},
        {"QiHooDoSdkQuit", [] { Helper::QiHooDoSdkQuit(); }, "QiHooSDKFuncition.doSdkLogout()"},
        {"QiHooSwitchAccount", [] { Helper::QiHooSwitchAccount(); }, "QiHooSDKFuncition.doSdkSwitchAccount()"},
        {"QiHooDisplayGameFriendRank", [] { Helper::QiHooDisplayGameFriendRank(); },
         "QiHooSDKFuncition.doSdkDisplayGameFriendRank()"},
        {"QiHooBBS", [] { Helper::QiHooBBS(); }, "QiHooSDKFuncition.doSdkBBS()"},
        {"QiHooGetRankFriend", [] { Helper::QiHooGetRankFriend("a", "b", "c", "d"); },
         "QiHooSDKFuncition.doSdkGetRankFriend(a, b, c, d)"},
        {"QiHooGetGlobalRankList", [] { Helper::QiHooGetGlobalRankList("a", "b"); },
         "QiHooSDKFuncition.doSdkGetGlobalRankList(a, b)"},
        {"QiHooGetContactContent", [] { Helper::QiHooGetContactContent("a", "b"); },
         "QiHooSDKFuncition.doSdkGetContactContent(a, b)"},
        {"QiHooUploadScore", [] { Helper::QiHooUploadScore("a", "b"); }, "QiHooSDKFuncition.doSdkUploadScore(a, b)"},
        {"QiHooInviteFriendBySdk", [] { Helper::QiHooInviteFriendBySdk("a"); },
         "QiHooSDKFuncition.doSdkInviteFriendBySdk(a)"},
        {"WanDouLogin", [] { Helper::WanDouLogin(); }, "WanDouSDKFunction.doWandouLogin()"},
        {"WandouLoginOut", [] { Helper::WandouLoginOut(); }, "WanDouSDKFunction.doWandouLoginOut()"},
        {"WandouCheckIsLogin", [] { Helper::WandouCheckIsLogin(); }, "WanDouSDKFunction.CheckIsLogin()"},
        {"GetWanDouCurrentPlayerInfo", [] { Helper::GetWanDouCurrentPlayerInfo(); },
         "WanDouSDKFunction.GetWanDouCurrentPlayerInfo()"},
        {"WandouPay", [] { Helper::WandouPay("a", 6, "b"); }, "WanDouSDKFunction.wanDouPay(a, 6, b)"},
        {"MILogin", [] { Helper::MILogin(); }, "MISDKFunction.DoMILogin()"},
        {"MIPay", [] { Helper::MIPay(8, "a", "b", "c", "d", "e"); }, "MISDKFunction.DoMIPay(8, a, b, c, d, e)"},
    };
}

// Thread.activeCount gives the live threads of the caller's thread group and its subgroups. A
// native thread counts from the moment it is attached to the VM until it is detached, so equal
// numbers before and after show that no attachment was left behind.
int JavaThreadCount() { return java::StaticCall("java/lang/Thread", "activeCount", "()I").callInt(); }

// Runs the main loop until the flag is set (at most 5 s).
void LoopUntil(Client* client, const std::atomic<bool>& done) {
    // 500 passes with a 10 ms pause make up the 5 seconds. Running out of time is not reported
    // here; it shows in the caller's own checks. The caller must be the main thread, because calls
    // waiting on other threads are answered inside MainLoop.
    for (int k = 0; k < 500 && !done; ++k) {
        client->MainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

TEST_F(JavaBridgeTest, EveryHelperRowReachesItsJavaMethodWithTheArgumentsInSignatureOrder) {
    // TakeStandInCalls hands over the recorded calls and empties the record, so a row sees its own
    // calls alone. The comparison with a list of one fails both when nothing reached Java and when
    // a second call was made.
    for (const Row& r : HelperRows()) {
        SCOPED_TRACE(r.name);
        r.call();
        EXPECT_EQ(std::vector<std::string>{r.line}, java::TakeStandInCalls());
    }
}

TEST_F(JavaBridgeTest, EveryTextReferenceIsDeleted) {
    // The test thread never leaves its native frame: a Java string the bridge made or got
    // back and did not delete stays reachable, which the stand-in counts.
    java::SetStandInAnswer("Helper.GetExtStorageDir", "/x");
    for (const Row& r : HelperRows()) r.call();
    java::TakeStandInCalls();
    java::ClearStandInAnswers();
    EXPECT_EQ(0, java::LiveStandInTexts());
}

TEST_F(JavaBridgeTest, QueriesAnswerWhatJavaAnswersWithTheirLogLines) {
    // The path holds a character of three UTF-8 bytes, which must come back unchanged after its
    // trip through a Java string. The total size is 2 to the power of 36, so a result squeezed
    // into 32 bits would read 0 and fail.
    java::SetStandInAnswer("Helper.GetExtStorageDir", "/mnt/\xe5\xad\x98");
    java::SetStandInAnswer("Helper.GetExtStorageTotalSize", "68719476736");
    java::SetStandInAnswer("Helper.GetExtStorageAvailSize", "77");
    java::SetStandInAnswer("InAppBilling.launchPurchaseFlow", "true");
    EXPECT_EQ("/mnt/\xe5\xad\x98", Helper::GetExtStorageDir());
    EXPECT_EQ(68719476736LL, Helper::GetExtStorageTotalSize());
    EXPECT_EQ(77, Helper::GetExtStorageAvailSize());
    EXPECT_TRUE(Helper::InAppBillinglaunchPurchaseFlow("s", 1, "p"));
    // Two of the four queries log a line; the directory and the purchase are silent. Log also
    // empties the capture, so each check in this test starts from nothing.
    EXPECT_EQ((std::vector<std::string>{"call GetExtStorageTotalSize", "call GetExtStorageAvailSize"}), Log("Helper"));

    Helper::installApp("/u/new.apk");
    Helper::uninstallApp("com.old");
    EXPECT_EQ((std::vector<std::string>{"install App /u/new.apk", "uninstall App com.old"}), Log("Helper"));

    // With no answer set the login counts as not handled by Java, and the second log line
    // announces the original login. Once Java answers true, only the first line appears.
    EXPECT_FALSE(Helper::RequestLogin());
    EXPECT_EQ((std::vector<std::string>{"init third login ", "ThirdLogin not found, Start original login."}),
              Log("Helper"));
    java::SetStandInAnswer("Helper.RequestLogin", "true");
    EXPECT_TRUE(Helper::RequestLogin());
    EXPECT_EQ(std::vector<std::string>{"init third login "}, Log("Helper"));

    EXPECT_TRUE(Helper::isLandscape());
    // Without a set answer isLandscape has just returned true. Java's false produces both the
    // result and the log line, and the single line expected below shows that the true answer
    // logged nothing.
    java::SetStandInAnswer("Helper.isLandScape", "false");
    EXPECT_FALSE(Helper::isLandscape());
    EXPECT_EQ(std::vector<std::string>{"isLandscape call failed"}, Log("Helper"));
    // Drops the calls recorded so far; otherwise the check for no Java call below would see them.
    java::TakeStandInCalls();

    // No text: no Java call, no line.
    Helper::installApp("");
    Helper::installApp(nullptr);
    Helper::uninstallApp("");
    EXPECT_TRUE(java::TakeStandInCalls().empty());
    EXPECT_TRUE(Log("Helper").empty());
}

TEST_F(JavaBridgeTest, ShellServicesForwardToJavaAndTheEngineApplication) {
    ClientFixture f;
    Client* c = f.Make();
    // Here a row may expect several Java calls, in order, or none. Several services rearrange
    // their arguments: SetUserProperty(p1, 2, 3, p4) arrives as p1, 3, 2, p4, PayCoin(1.5, 2,
    // 3.25) as 1.5, 3.25, 2, and PayItem moves its second argument to the end.
    // SetSocialShareContext does not pass "sns" on at all. The fractions are sums of powers of
    // two, so float holds them exactly and the recorded text has no rounding digits.
    struct ServiceRow {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> lines;
    } rows[] = {
        {"SetSocialShareContext", [c] { c->SetSocialShareContext("t", "i", "u", 2, "sns", "title"); },
         {"UmengSocial.SetSocialShareContext(t, i, u, title, 2)"}},
        {"FacebookRequestUserInfo", [c] { c->FacebookRequestUserInfo(); }, {"FaceBookNew.GetFaceBookUserData()"}},
        {"FacebookRequestFriendList", [c] { c->FacebookRequestFriendList(); }, {"FaceBookNew.GetFaceBookFriendsInfo()"}},
        {"MyCardMakeTransaction", [c] { c->MyCardMakeTransaction("a", "b", "c"); }, {"MyCardSDK.makeTransaction(b, c, a)"}},
        {"QiHooDoSdkQuit", [c] { c->QiHooDoSdkQuit(); }, {"QiHooSDKFuncition.doSdkLogout()"}},
        {"SetUserLevel", [c] { c->UmengGameAnalytics_SetUserLevel("9"); }, {"UmengSocial.setPlayerLevel(9)"}},
        {"SetUserProperty", [c] { c->UmengGameAnalytics_SetUserProperty("p1", 2, 3, "p4"); },
         {"UmengSocial.setPlayerInfo(p1, 3, 2, p4)"}},
        {"PayCoin", [c] { c->UmengGameAnalytics_PayCoin(1.5f, 2, 3.25f); }, {"UmengSocial.pay(1.5, 3.25, 2)"}},
        {"PayItem", [c] { c->UmengGameAnalytics_PayItem(1.5f, 2, "it", 4, 0.5f); },
         {"UmengSocial.pay(1.5, it, 4, 0.5, 2)"}},
        {"BuyItem", [c] { c->UmengGameAnalytics_BuyItem("it", 3, 2.5f); }, {"UmengSocial.buy(it, 3, 2.5)"}},
        {"Use", [c] { c->UmengGameAnalytics_Use("it", 3, 2.5f); }, {"UmengSocial.use(it, 3, 2.5)"}},
        {"BonusCoin", [c] { c->UmengGameAnalytics_BonusCoin(4.5f, 1); }, {"UmengSocial.bonus(4.5, 1)"}},
        {"BonusItem", [c] { c->UmengGameAnalytics_BonusItem("it", 2, 1.5f, 3); }, {"UmengSocial.bonus(it, 2, 1.5, 3)"}},
        {"Levels",
         [c] {
             // Three different names in one row check that each step reaches its own Java method
             // and that the order is kept.
             c->UmengGameAnalytics_StartLevel("L1");
             c->UmengGameAnalytics_FinishLevel("L2");
             c->UmengGameAnalytics_FailLevel("L3");
         },
         {"UmengSocial.startLevel(L1)", "UmengSocial.finishLevel(L2)", "UmengSocial.failLevel(L3)"}},
        {"UmengEvent",
         [c] {
             // The two overloads go to the same Java name with one and with two arguments, so the
             // bridge has to pick the right signature for each.
             c->UmengEvent("e");
             c->UmengEvent("e", "l");
         },
         {"UmengSocial.umengClickEvent(e)", "UmengSocial.umengClickEvent(e, l)"}},
        {"WebViews",
         [c] {
             c->OpenUrlMyWebView1("http://a", true, 1, 2, 3, 4);
             c->OpenUrlMyWebView2("http://b", false, 5, 6, 7, 8);
             c->OnClickBack();
             c->OnClickClose();
         },
         {"Helper.openUrlWithMyWebView1(http://a, true, 1, 2, 3, 4)",
          "Helper.openUrlWithMyWebView2(http://b, false, 5, 6, 7, 8)", "Helper.onClickBack()",
          "Helper.onClickClose()"}},
        {"Do-nothing operations",
         [c] {
             // The expected list is empty, so a single call to Java from any of these five
             // operations fails the row.
             c->setTesselAppIDAndAppKey("a", "b");
             c->showTesselWebAdvertisement();
             c->OpenUrl("http://x");
             c->SetViewMoveUp(3);
             c->CancelIosAllLocalNotification();
         },
         {}},
    };
    for (const ServiceRow& r : rows) {
        SCOPED_TRACE(r.name);
        r.call();
        EXPECT_EQ(r.lines, java::TakeStandInCalls());
    }

    java::SetStandInAnswer("Helper.getVersionName", "2.3.4.5");
    java::SetStandInAnswer("Helper.getDeviceID", "dev-1");
    java::SetStandInAnswer("Helper.GetPasteboardContext", "clip");
    java::SetStandInAnswer("EngineHelper.getApkPath", "/data/app/game.apk");
    EXPECT_EQ("/data/app/game.apk", c->GetAppPackageFile());
    EXPECT_EQ("2.3.4.5", c->GetAppVersion());
    // A Java side that cannot answer gives the version 1.0.0.0.
    for (const char* unanswered : {"<null>", "<throw>"}) {
        // The two special answers make the Java method return null or throw. Both must end in the
        // fallback version. The thrown exception also has to be cleared on the native side, since
        // most JNI functions must not be called while one is pending.
        java::SetStandInAnswer("Helper.getVersionName", unanswered);
        EXPECT_EQ("1.0.0.0", c->GetAppVersion()) << unanswered;
    }
    java::SetStandInAnswer("Helper.getVersionName", "2.3.4.5");
    EXPECT_EQ("dev-1", c->GetDeviceID());
    EXPECT_EQ("clip", c->GetPasteboardContext());
    EXPECT_STREQ("", c->GetPhoneModel());
    EXPECT_EQ(0, c->GetKeyboardHeight());

    java::SetStandInAnswer("Helper.getOpenUDID", "first");
    const char* first = c->GetOpenUDID();
    EXPECT_STREQ("first", first);
    // GetOpenUDID returns a plain pointer, so the first text is checked before the next query,
    // which may replace what it points to. The new answer has 17 characters against 5, so a buffer
    // kept at the size of the first would cut it short.
    java::SetStandInAnswer("Helper.getOpenUDID", "second-and-longer");
    EXPECT_STREQ("second-and-longer", c->GetOpenUDID());
}

TEST_F(JavaBridgeTest, NetworkKindComesFromTheEngineHelperOnAnyThread) {
    ASSERT_TRUE(initAudioBridgeJNI());
    ASSERT_TRUE(initAudioBridgeJNI());  // one instance for the process
    // Two initialisations may create at most one Java object. The record can also be empty,
    // because an earlier test in the same process may have created it already.
    const std::vector<std::string> made = java::TakeStandInCalls();
    EXPECT_LE(made.size(), 1u);
    java::SetStandInAnswer("EngineHelper.checkNetWorkState", "2");
    ClientFixture f;
    Client* c = f.Make();
    EXPECT_EQ(2, c->GetNetStatus());

    // Download and update threads ask too: each is attached for its query and detached
    // when it ends.
    const int before = JavaThreadCount();
    // Each thread writes a slot of its own, so no lock is needed and the results are read after
    // the joins. The starting value -1 exposes a thread that got no answer.
    std::vector<int> kinds(4, -1);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < kinds.size(); ++k)
        threads.emplace_back([&kinds, c, k] { kinds[k] = c->GetNetStatus(); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(std::vector<int>(4, 2), kinds);
    EXPECT_EQ(before, JavaThreadCount());

    char buffer[8];
    EXPECT_FALSE(GetAssetsFileData(buffer, "a.txt"));  // a stack address does not fit in an int
    EXPECT_FALSE(Log("brisk").empty());
}

TEST_F(JavaBridgeTest, SdkMessagesFromJavaThreadsReachTheScriptsOnTheMainLoop) {
    ScriptTestHost host;
    // The recorded keys are listed by Calls, while the two keys below run real Python functions
    // whose results travel back to the caller. Payload returns the joined length of its arguments
    // and notes whether it ran on Python's main thread; Consumed returns 1 for 'ok' and 0 for
    // anything else.
    host.RecordKeys({"NotifySDKMessage", "Google_InAppBillingFailure"});
    host.AddFunction("Google_InAppBillingPayload", "Answers.py", "Payload");
    host.AddFunction("Google_InAppBillingConsumeFinished", "Answers.py", "Consumed");
    host.AddScript("Answers.py",
                   "import threading\n"
                   "seen = []\n"
                   "def Payload(a, b, c):\n"
                   "    seen.append(threading.current_thread() is threading.main_thread())\n"
                   "    return len(a + b + c)\n"
                   "def Consumed(a, b, c):\n"
                   "    return 1 if a == 'ok' else 0\n");
    ASSERT_TRUE(host.Start());
    ClientFixture f;
    // The script host is put in place before Running brings the client up. ClearCalls afterwards
    // drops whatever the start itself called.
    f.systems.script = &host.Host();
    Client* client = f.Running();
    ASSERT_NE(nullptr, client);
    host.ClearCalls();

    // The SDK manager's Java thread delivers the message: it waits for the main loop.
    JNIEnv* env = TestJavaEnv();
    {
        java::StaticCall deliver("com/tessel/lib/SDKManager", "notifyFromJavaThread",
                                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
        ASSERT_TRUE(deliver.found());
        // The last text holds a character outside the 16-bit range: four bytes in UTF-8, but a
        // surrogate pair in Java, which JNI's modified UTF-8 writes as six bytes. A conversion
        // that relied on that form would not give back the bytes expected below.
        deliver.callVoid({java::Text("pay"), java::Text("\xe4\xb8\xad"), java::Text("a\xf0\x9f\x98\x80")});
    }
    ASSERT_FALSE(env->ExceptionCheck());
    // The Java call has returned and no script has run yet: the message waits until the next
    // MainLoop delivers it on the main thread.
    EXPECT_TRUE(host.Calls().empty());
    client->MainLoop();
    EXPECT_EQ(std::vector<std::string>{"('NotifySDKMessage', 'pay', '\xe4\xb8\xad', 'a\xf0\x9f\x98\x80')"}, host.Calls());

    host.ClearCalls();

    // Results with an answer: on the main thread at once, from another thread through the
    // main loop.
    EXPECT_EQ(3, client->InAppBillingPayload("a", "b", "c"));
    // The flag is atomic because the main thread polls it while the other one runs. The three
    // results are plain variables, which is enough as they are read after the join.
    std::atomic<bool> done{false};
    int payload = -1;
    bool consumed = false, refused = true;
    // Calls that need an answer block this thread until the main loop has run the script. The main
    // thread therefore has to loop first and join afterwards; joining at once would leave both
    // waiting for each other.
    std::thread sdk([&] {
        payload = client->InAppBillingPayload("ab", "cd", "e");
        consumed = client->InAppBillingConsumeFinished("ok", "", "");
        refused = client->InAppBillingConsumeFinished("no", "", "");
        client->InAppBillingFailure();
        done = true;
    });
    LoopUntil(client, done);
    sdk.join();
    // InAppBillingFailure has no result to wait for, so its message may still be queued when the
    // flag is set. One more pass delivers it.
    client->MainLoop();
    EXPECT_EQ(5, payload);
    EXPECT_TRUE(consumed);
    EXPECT_FALSE(refused);
    // One entry comes from the direct call with 3 as its result, the other from the second thread
    // with 5, and both ran on the main thread.
    EXPECT_EQ("[True, True]", host.Eval("__import__('Answers').seen"));
    EXPECT_EQ(std::vector<std::string>{"('Google_InAppBillingFailure',)"}, host.Calls());
}

TEST_F(JavaBridgeTest, RendererEntryLaunchesTheClientOnceAndTheFrameRateReachesJava) {
    ClientFixture f;
    ASSERT_FALSE(Client::HasInstance());
    ASSERT_EQ(nullptr, engine::Director::getInstance()->getOpenGLView());
    {
        java::StaticCall init("engine/lib/EngineRenderer", "nativeInit", "(II)V");
        ASSERT_TRUE(init.found());
        // Goes through the Java method, so the binding of nativeInit is tested along with the
        // launch itself.
        init.callVoid({java::Int(1280), java::Int(720)});
    }
    EXPECT_EQ((std::vector<std::string>{"nativeinit", "nativeinit ok. window width 1280, window height 720"}),
              Log("brisk"));
    ASSERT_TRUE(Client::HasInstance());
    EXPECT_EQ(eGameInit_Starting, Client::GetInstance()->GetCurStage());
    // Drops the Java calls made during the launch, so the frame rate check at the end sees one
    // call only.
    java::TakeStandInCalls();

    EngineObjectPtr<engine::GLView> view(engine::GLView::create("test"));
    engine::Director::getInstance()->setOpenGLView(view.Get());
    // With a view present the same entry takes the other branch: it logs a resume and nothing
    // about a launch. The function is called directly this time, with no Java class, and the
    // client from the first call is still there.
    Java_engine_lib_EngineRenderer_nativeInit(TestJavaEnv(), nullptr, 1280, 720);
    EXPECT_EQ(std::vector<std::string>{"resume"}, Log("brisk"));
    // The director is shared by the whole process and outlives this test. With the view left in
    // place, the check at the start of this test would fail on a repeated run.
    engine::Director::getInstance()->setOpenGLView(nullptr);

    GetRenderSystem()->SetAnimationInterval(0.25);
    EXPECT_EQ(std::vector<std::string>{"EngineRenderer.setAnimationInterval(0.25)"}, java::TakeStandInCalls());
}

TEST_F(JavaBridgeTest, StageOneGivesTheIoServerTheJavaStorageAnswers) {
    // Both answers are in place before CreateStage1 runs. The directory comes without a closing
    // slash, so the full path is put together from it, a slash, the application name and another
    // slash. The size is set as text and has to come out as the number 4096.
    java::SetStandInAnswer("Helper.GetExtStorageDir", "/storage/emulated/0");
    java::SetStandInAnswer("Helper.GetExtStorageAvailSize", "4096");
    ClientFixture f;
    Client* c = f.Make();
    ASSERT_TRUE(c->CreateStage1("1.0.0.0"));
    IIoServer* io = c->GetIoServer();
    ASSERT_NE(nullptr, io);
    EXPECT_EQ("/storage/emulated/0/" + io->GetAppName() + "/", io->GetResStorageFullPath());
    EXPECT_EQ(4096, io->GetResStorageAvailSize());
}

// An SDK message from Java after the client's exit (the process not yet ended) builds no
// new client on the Java thread: it is dropped with a line.
TEST_F(JavaBridgeTest, AnSdkMessageAfterTheExitIsDroppedAndBuildsNoClient) {
    ClientFixture f;
    Client* client = f.Running();
    ASSERT_NE(nullptr, client);
    client->Exit();
    ASSERT_FALSE(Client::HasInstance());
    // Empties the captured log, so that lines written during start and exit do not mix with the
    // single line expected at the end.
    Log("brisk");
    java::StaticCall deliver("com/tessel/lib/SDKManager", "notifyFromJavaThread",
                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    ASSERT_TRUE(deliver.found());
    // No main loop runs after this, so the log line has to come from the delivery itself and not
    // from a queued message.
    deliver.callVoid({java::Text("pay"), java::Text("token"), java::Text("")});
    EXPECT_FALSE(Client::HasInstance()) << "no client built on the Java thread";
    EXPECT_EQ(std::vector<std::string>{"NotifySDKMessage with no client, dropped: pay"}, Log("brisk"));
}
