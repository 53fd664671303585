// The Java bridge against the older stand-in set: most Helper methods, the engine
// helper class and every SDK class are missing.
#include <functional>

#include "AudioBridge.h"
#include "ClientTestSupport.h"
#include "Helper.h"
#include "JavaBridgeSupport.h"

// Defines the flag the fixture declares as a static constant, so it is settled by whichever test
// source is linked in. A program can hold just one such definition, so a source that sets it to
// true has to be built into a different test program than this one.
const bool JavaBridgeTest::kFullJavaSide = false;

// Table test. Each row makes one Helper call, then the loop compares the log and the record of
// Java calls with what the row expects. A new Helper method that can be missing on the Java side
// needs a row here. Methods that return something check the result inside their own lambda: zero
// for sizes, an empty string for texts, false for the purchase flow.
TEST_F(JavaBridgeTest, MissingMethodsWriteTheirLineAndAnswerTheEmptyResult) {
    // The expected line is written out for each row and not built from the name, because the two
    // do not always agree. NDLogin and NDRecharge both expect the line for NDSDKFcuntion,
    // QiHooRecharge expects the one for QiRecharge, and the three MyCard rows expect silence. The
    // spellings must match the log exactly.
    struct Row {
        const char* name;
        // Holds a lambda without captures, so rows do not depend on each other. An expectation
        // that fails inside it is still reported under the row's name, since the loop sets its
        // trace before calling.
        std::function<void()> call;
        const char* line;  // null: the call writes no line
    } rows[] = {
        {"installApp", [] { Helper::installApp("/a.apk"); }, "function installApp not found"},
        {"uninstallApp", [] { Helper::uninstallApp("p"); }, "function uninstallApp not found"},
        {"GetExtStorageTotalSize", [] { EXPECT_EQ(0, Helper::GetExtStorageTotalSize()); },
         "function GetExtStorageTotalSize not found"},
        {"GetExtStorageAvailSize", [] { EXPECT_EQ(0, Helper::GetExtStorageAvailSize()); },
         "function GetExtStorageAvailSize not found"},
        {"GetPasteboardContext", [] { EXPECT_EQ("", Helper::GetPasteboardContext()); },
         "function GetPasteboardContext not found"},
        {"SetPasteboardContext", [] { Helper::SetPasteboardContext("x"); }, "function SetPasteboardContext not found"},
        {"GetOpenUDID", [] { EXPECT_EQ("", Helper::GetOpenUDID()); }, "function GetOpenUDID not found"},
        {"SetSocialShareContext", [] { Helper::SetSocialShareContext("a", "b", "c", 1, "d"); },
         "function SetSocialShareContext not found"},
        {"FacebookRequestLoginIn", [] { Helper::FacebookRequestLoginIn(); }, "function FacebookRequestLoginIn not found"},
        {"FacebookRequestLoginOut", [] { Helper::FacebookRequestLoginOut(); },
         "function FacebookRequestLoginOut not found"},
        {"GetFaceBookUserData", [] { Helper::GetFaceBookUserData(); }, "function GetFaceBookUserData not found"},
        {"GetFaceBookFriendsInfo", [] { Helper::GetFaceBookFriendsInfo(); }, "function GetFaceBookFriendsInfo not found"},
        {"launchPurchaseFlow", [] { EXPECT_FALSE(Helper::InAppBillinglaunchPurchaseFlow("a", 1, "b")); },
         "function launchPurchaseFlow not found"},
        {"ChartBoostExitAPP", [] { Helper::ChartBoostExitAPP(); }, "function ChartBoostExitAPP not found"},
        {"MyCardMakeTransaction", [] { Helper::MyCardMakeTransaction("a", "b", "c"); }, nullptr},
        {"MyCardChangeRealm", [] { Helper::MyCardChangeRealm("a", "b"); }, nullptr},
        {"MyCardChangeCharacter", [] { Helper::MyCardChangeCharacter("a", "b"); }, nullptr},
        {"QQDoLogin", [] { Helper::QQDoLogin(); }, "function QQDoLogin not found"},
        {"QQLoginOut", [] { Helper::QQLoginOut(); }, "function QQLoginOut not found"},
        {"QQGetUseOtherInfo", [] { Helper::QQGetUseOtherInfo(); }, "function QQGetUseOtherInfo not found"},
        {"OpenTencentAppBar", [] { Helper::OpenTencentAppBar(); }, "function OpenTencentAppBar not found"},
        {"TrackCustomKVEvent", [] { Helper::TrackCustomKVEvent("a", "b", "c"); }, "function TrackCustomKVEvent not found"},
        {"TrackCustomEvent", [] { Helper::TrackCustomEvent("a", "b"); }, "function TrackCustomEvent not found"},
        {"TrackCustomBeginEvent", [] { Helper::TrackCustomBeginEvent("a", "b"); },
         "function TrackCustomBeginEvent not found"},
        {"TrackCustomEndEvent", [] { Helper::TrackCustomEndEvent("a", "b"); }, "function TrackCustomEndEvent not found"},
        {"TrackUserLogin", [] { Helper::TrackUserLogin("a", "b", "c"); }, "function TrackUserLogin not found"},
        {"QQBuyItem", [] { Helper::QQBuyItem("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"); },
         "function QQBuyItem not found"},
        {"QQBuyCoinsWithNum", [] { Helper::QQBuyCoinsWithNum("1", "2", "3", "4", "5", "6", "7"); },
         "function QQBuyCoinsWithNum not found"},
        {"QQRequestUserMoney", [] { Helper::QQRequestUserMoney("1", "2", "3", "4", "5", "6", "7", "8"); },
         "function QQRequestUserMoney not found"},
        {"QQUserCostMoney", [] { Helper::QQUserCostMoney("1", "2", "3", "4", "5", "6", "7", "8", "9"); },
         "function QQUserCostMoney not found"},
        {"QQUserCancelPay", [] { Helper::QQUserCancelPay("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"); },
         "function QQUserCancelPay not found"},
        {"NDLogin", [] { Helper::NDLogin(); }, "function NDSDKFcuntion not found"},
        {"NDRecharge", [] { Helper::NDRecharge("a", "b", "c", 1, "d", "e", 2, "f"); },
         "function NDSDKFcuntion not found"},
        {"MobileMMPay", [] { Helper::MobileMMPay("a", 1, "b"); }, "function MobileMMPay not found"},
        {"BaiDuLogin", [] { Helper::BaiDuLogin(); }, "function BaiDuLogin not found"},
        {"BaiRecharge", [] { Helper::BaiRecharge(1, 2, "a", "b"); }, "function BaiRecharge not found"},
        {"OrboLogin", [] { Helper::OrboLogin(); }, "function OrboLogin not found"},
        {"OrboRecharge", [] { Helper::OrboRecharge(1, "a", "b", "c", "d", "e"); }, "function OrboRecharge not found"},
        {"OrboLoginGameRole", [] { Helper::OrboLoginGameRole("a", "b", "c", 1, "d"); },
         "function OrboLoginGameRole not found"},
        {"OrboSdkExit", [] { Helper::OrboSdkExit(); }, "function OrboSdkExit not found"},
        {"QiHooLogin", [] { Helper::QiHooLogin(); }, "function QiHooLogin not found"},
        {"QiHooRecharge", [] { Helper::QiHooRecharge("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"); },
         "function QiRecharge not found"},
        {"SetQiHooLoginBackPic", [] { Helper::SetQiHooLoginBackPic("p"); }, "function SetQiHooLoginBackPic not found"},
        {"QiHooDoSdkQuit", [] { Helper::QiHooDoSdkQuit(); }, "function QiHooDoSdkQuit not found"},
        {"QiHooSwitchAccount", [] { Helper::QiHooSwitchAccount(); }, "function QiHooSwitchAccount not found"},
        {"QiHooDisplayGameFriendRank", [] { Helper::QiHooDisplayGameFriendRank(); },
         "function QiHooDisplayGameFriendRank not found"},
        {"QiHooBBS", [] { Helper::QiHooBBS(); }, "function QiHooBBS not found"},
        {"QiHooGetRankFriend", [] { Helper::QiHooGetRankFriend("a", "b", "c", "d"); },
         "function QiHooGetRankFriend not found"},
        {"QiHooGetGlobalRankList", [] { Helper::QiHooGetGlobalRankList("a", "b"); },
         "function QiHooGetGlobalRankList not found"},
        {"QiHooGetContactContent", [] { Helper::QiHooGetContactContent("a", "b"); },
         "function QiHooGetContactContent not found"},
        {"QiHooUploadScore", [] { Helper::QiHooUploadScore("a", "b"); }, "function QiHooUploadScore not found"},
        {"QiHooInviteFriendBySdk", [] { Helper::QiHooInviteFriendBySdk("a"); },
         "function QiHooInviteFriendBySdk not found"},
        {"WanDouLogin", [] { Helper::WanDouLogin(); }, "function WanDouLogin not found"},
        {"WandouLoginOut", [] { Helper::WandouLoginOut(); }, "function WandouLoginOut not found"},
        {"WandouCheckIsLogin", [] { Helper::WandouCheckIsLogin(); }, "function WandouCheckIsLogin not found"},
        {"GetWanDouCurrentPlayerInfo", [] { Helper::GetWanDouCurrentPlayerInfo(); },
         "function GetWanDouCurrentPlayerInfo not found"},
        {"WandouPay", [] { Helper::WandouPay("a", 1, "b"); }, "function WandouPay not found"},
        {"MILogin", [] { Helper::MILogin(); }, "function MILogin not found"},
        {"MIPay", [] { Helper::MIPay(1, "a", "b", "c", "d", "e"); }, "function MIPay not found"},
    };
    // Call, log check and Java check stay together in one pass. Each row is compared with its own
    // line alone, so a line left over from the row before would make the next one fail.
    for (const auto& r : rows) {
        // Nearly all rows fail at the same source lines below, so this name is what tells which
        // call went wrong.
        SCOPED_TRACE(r.name);
        r.call();
        // The null test has to come first, because building a std::string from a null pointer is
        // undefined. The installApp row becomes a list with the one entry "function installApp not
        // found", while MyCardMakeTransaction becomes an empty list.
        const std::vector<std::string> expected = r.line ? std::vector<std::string>{r.line} : std::vector<std::string>{};
        // Comparing whole lists also catches a line written twice or an extra one, which a search
        // for the text would let through.
        EXPECT_EQ(expected, Log("Helper"));
        // Checked for silent rows too: here it is the one sign that a MyCard call did not reach a
        // Java method.
        EXPECT_TRUE(java::TakeStandInCalls().empty());
    }
}

// Counterpart to the table: with the same reduced Java side, a method that does exist must still
// be found, called once and have its answer passed back. Without this, a bridge that failed every
// lookup would pass the test above.
TEST_F(JavaBridgeTest, MethodsThatArePresentStillAnswer) {
    // The answer is keyed by class and method name and must be set before the call that is to
    // receive it.
    java::SetStandInAnswer("Helper.GetExtStorageDir", "/old");
    EXPECT_EQ("/old", Helper::GetExtStorageDir());
    // The empty parentheses are part of the expected record: the method is called without
    // arguments, and exactly once.
    EXPECT_EQ(std::vector<std::string>{"Helper.GetExtStorageDir()"}, java::TakeStandInCalls());
    EXPECT_TRUE(Log("Helper").empty());
}

// Covers the Client methods that depend on the engine helper class. The bridge is initialised
// first, then a Client is made and asked for values that would come from Java; each must fall back
// to a fixed default.
TEST_F(JavaBridgeTest, WithoutTheEngineHelperTheNetworkKindIsNoneAndTheHooksAnswerTheirDefaults) {
    EXPECT_TRUE(initAudioBridgeJNI());  // the class cannot be instantiated: still true
    ClientFixture f;
    Client* c = f.Make();
    // Zero is the "none" network kind, so a failed class lookup reads the same as having no
    // connection.
    EXPECT_EQ(0, c->GetNetStatus());
    // Read after the status call and compared as a whole list, so the lookup failure has to appear
    // as a single line under this tag, with nothing else beside it.
    EXPECT_EQ(std::vector<std::string>{"Failed to find class of engine/lib/EngineHelper"}, Log("brisk"));
    EXPECT_EQ("1.0.0.0", c->GetAppVersion());
    EXPECT_EQ("", c->GetAppPackageFile());
    EXPECT_EQ("", c->GetDeviceID());
    // This call and the next return nothing to compare. What is tested is that they come back
    // normally and, through the check that follows them, that no Java call was recorded.
    c->UmengGameAnalytics_Use("item", 1, 2.0f);
    c->OpenUrlMyWebView1("http://a", true, 1, 2, 3, 4);
    EXPECT_TRUE(java::TakeStandInCalls().empty());
    // Compared by content as a C string. A null pointer would fail here, so the default has to be
    // a real empty string.
    EXPECT_STREQ("", c->GetOpenUDID());
}
