/*
 * Forwards calls from native code to static Java methods through JNI, one wrapper per method. A
 * wrapper names the class, method and signature, wraps its arguments with Text or Int and lets Row
 * do the lookup; wrappers without a result mostly go through Void. Nothing ties the two sides
 * together at compile time, so names, signatures and argument order must match the Java code
 * exactly. Void wrappers return nothing, so a caller cannot tell from them whether the Java method
 * was found.
 */
#include "Helper.h"

#include "Android/AndroidLog.h"
#include "Engine/FileUtils.h"
#include "Java/JniCall.h"

using java::Int;
using java::Text;

namespace {

const char kLogTag[] = "Helper";
// Class names in JNI form, with slashes for dots. They are lookup keys, so a letter changed here,
// or a class renamed by a Java build step, makes the lookup miss.
const char kHelper[] = "com/tessel/lib/Helper";
const char kUmeng[] = "com/tessel/lib/UmengSocial";
const char kFacebook[] = "com/tessel/lib/FaceBookNew";
const char kMyCard[] = "com/tessel/lib/MyCardSDK";
const char kTencent[] = "com/tessel/lib/TencentFunction";
const char kTencentPay[] = "com/tessel/lib/TencentUniPay";
const char kNd[] = "com/tessel/lib/NDSDKFcuntion";
const char kBaidu[] = "com/tessel/lib/BDSDKFunction";
const char kOrbo[] = "com/tessel/lib/OrboSDKFunction";
const char kQiHoo[] = "com/qihoo/gamecenter/sdk/demosp/activity/QiHooSDKFuncition";
const char kWanDou[] = "com/tessel/lib/WanDouSDKFunction";
const char kMi[] = "com/tessel/lib/MISDKFunction";

const char kV[] = "()V";
const char kS1[] = "(Ljava/lang/String;)V";
const char kS2[] = "(Ljava/lang/String;Ljava/lang/String;)V";
const char kS3[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
const char kS4[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
const char kS7[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
    "String;Ljava/lang/String;)V";
const char kS8[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
    "String;Ljava/lang/String;Ljava/lang/String;)V";
const char kS9[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
    "String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
const char kS10[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
    "String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
// One int followed by five Strings.
const char kIS5[] = "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
// String, int, String; unlike kIS5 the int stands in the middle.
const char kSIS[] = "(Ljava/lang/String;ILjava/lang/String;)V";

// The lookup of one row; a miss writes "function <missing> not found" unless the row has
// no Missing name (null).
class Row : public java::StaticCall {
public:
    Row(const char* cls, const char* method, const char* signature, const char* missing)
        : java::StaticCall(cls, method, signature) {
        // Reporting happens in the constructor, so code that tests found() afterwards need not log
        // again. A Row is built for each call, so a miss is written each time, not just once.
        if (!found() && missing) AndroidLogPrint(ALOG_DEBUG, kLogTag, "function %s not found", missing);
    }
};

// Looks up and calls in one step, for methods without a result. The arguments must follow the
// signature in number, order and kind, as JNI does not check them against it. The default empty
// list serves the kV methods. found() is not tested here; a miss is left to callVoid.
void Void(const char* cls, const char* method, const char* signature, const char* missing,
          std::initializer_list<java::JniArg> args = {}) {
    Row row(cls, method, signature, missing);
    row.callVoid(args);
}

// Null is tested first, so the text is never read through a null pointer.
bool Empty(const char* text) { return text == nullptr || *text == 0; }

}  // namespace

void Helper::installApp(const char* path) {
    // An empty path ends here, before any lookup, and leaves no log line.
    if (Empty(path)) return;
    Row row(kHelper, "installApp", kS1, "installApp");
    // Stops before the log line below, so that line appears only when the call is really about to
    // be made.
    if (!row.found()) return;
    AndroidLogPrint(ALOG_DEBUG, kLogTag, "install App %s", path);
    row.callVoid({Text(path)});
}

void Helper::uninstallApp(const char* package) {
    // Same order as installApp: reject empty text, look up, log, call.
    if (Empty(package)) return;
    Row row(kHelper, "uninstallApp", kS1, "uninstallApp");
    if (!row.found()) return;
    AndroidLogPrint(ALOG_DEBUG, kLogTag, "uninstall App %s", package);
    row.callVoid({Text(package)});
}

std::string Helper::GetExtStorageDir() {
    // The temporary Row lives until the end of the full expression, so it is still there while
    // callString runs. There is no found() test, so the text returned on a miss is whatever
    // callString gives.
    return Row(kHelper, "GetExtStorageDir", "()Ljava/lang/String;", "GetExtStorageDir").callString();
}

long long Helper::GetExtStorageTotalSize() {
    // The J result is a 64-bit Java long, which fits long long without loss.
    Row row(kHelper, "GetExtStorageTotalSize", "()J", "GetExtStorageTotalSize");
    // A missing method reads as 0, the same as a real size of 0; only the log tells them apart.
    if (!row.found()) return 0;
    AndroidLogWrite(ALOG_DEBUG, kLogTag, "call GetExtStorageTotalSize");
    return row.callLong();
}

long long Helper::GetExtStorageAvailSize() {
    Row row(kHelper, "GetExtStorageAvailSize", "()J", "GetExtStorageAvailSize");
    // As with the total size, 0 may mean a missing method.
    if (!row.found()) return 0;
    AndroidLogWrite(ALOG_DEBUG, kLogTag, "call GetExtStorageAvailSize");
    return row.callLong();
}

// Makes no Java lookup of its own; the engine's file utilities supply the name.
std::string Helper::GetPackageName() { return engine::FileUtils::getInstance()->getPackageName(); }

bool Helper::RequestLogin() {
    Row row(kHelper, "RequestLogin", "()Z", "RequestLogin");
    // False covers both a missing method and a Java answer of false. The log line below speaks of
    // the original login, but nothing is started here: the caller has to act on the false.
    if (!row.found()) return false;
    AndroidLogWrite(ALOG_DEBUG, kLogTag, "init third login ");
    const bool ok = row.callBool();
    if (!ok) AndroidLogWrite(ALOG_DEBUG, kLogTag, "ThirdLogin not found, Start original login.");
    return ok;
}

bool Helper::isLandscape() {
    // The Java method is spelled isLandScape, with a capital S, while a miss is logged as
    // isLandscape. Searching the log and the Java code therefore needs different spellings.
    Row row(kHelper, "isLandScape", "()Z", "isLandscape");
    if (!row.found()) return false;
    const bool landscape = row.callBool();
    if (!landscape) AndroidLogWrite(ALOG_DEBUG, kLogTag, "isLandscape call failed");
    return landscape;
}

void Helper::SetSocialShareContext(const char* s1, const char* s2, const char* s3, int n, const char* s5) {
    Void(kUmeng, "SetSocialShareContext",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", "SetSocialShareContext",
         {Text(s1), Text(s2), Text(s3), Text(s5), Int(n)});
}

std::string Helper::GetPasteboardContext() {
    return Row(kHelper, "GetPasteboardContext", "()Ljava/lang/String;", "GetPasteboardContext").callString();
}

void Helper::SetPasteboardContext(const char* text) {
    // There is no Empty test as in installApp, so an empty string is passed on to Java like any
    // other.
    Void(kHelper, "SetPasteboardContext", kS1, "SetPasteboardContext", {Text(text)});
}

std::string Helper::GetOpenUDID() {
    // The Java name starts with a small g; only the logged name has the capital.
    return Row(kHelper, "getOpenUDID", "()Ljava/lang/String;", "GetOpenUDID").callString();
}

// These four take no arguments and return void, so any data they fetch cannot come back through
// the call itself.
void Helper::FacebookRequestLoginIn() { Void(kFacebook, "FacebookRequestLoginIn", kV, "FacebookRequestLoginIn"); }
void Helper::FacebookRequestLoginOut() { Void(kFacebook, "FacebookRequestLoginOut", kV, "FacebookRequestLoginOut"); }
void Helper::GetFaceBookUserData() { Void(kFacebook, "GetFaceBookUserData", kV, "GetFaceBookUserData"); }
void Helper::GetFaceBookFriendsInfo() { Void(kFacebook, "GetFaceBookFriendsInfo", kV, "GetFaceBookFriendsInfo"); }

bool Helper::InAppBillinglaunchPurchaseFlow(const char* s1, int n, const char* s3) {
    // Java's method is launchPurchaseFlow, and a miss is logged under that name, not the C++ one.
    // The bool is Java's immediate answer to the call; with no found() test here, a miss gives
    // what callBool returns for it.
    return Row("com/tessel/lib/InAppBilling", "launchPurchaseFlow", "(Ljava/lang/String;ILjava/lang/String;)Z",
               "launchPurchaseFlow")
        .callBool({Text(s1), Int(n), Text(s3)});
}

void Helper::ChartBoostExitAPP() { Void("com/tessel/lib/ChartBoostAD", "ChartBoostExitAPP", kV, "ChartBoostExitAPP"); }

void Helper::MyCardMakeTransaction(const char* a, const char* b, const char* c) {
    // The order changes on the way: a call with ("1", "2", "3") reaches Java as ("2", "3", "1").
    // All three are Strings, so the signature would not reveal a mix-up. The null missing name
    // keeps a failed lookup out of the log.
    Void(kMyCard, "makeTransaction", kS3, nullptr, {Text(b), Text(c), Text(a)});
}
void Helper::MyCardChangeRealm(const char* a, const char* b) {
    // Sent in the order given and, as for makeTransaction, silent in the log when the method is
    // not found.
    Void(kMyCard, "changeRealm", kS2, nullptr, {Text(a), Text(b)});
}
void Helper::MyCardChangeCharacter(const char* a, const char* b) {
    Void(kMyCard, "changeCharacter", kS2, nullptr, {Text(a), Text(b)});
}

// These go to the kTencent class with nothing passed and nothing returned.
void Helper::QQDoLogin() { Void(kTencent, "QQDoLogin", kV, "QQDoLogin"); }
void Helper::QQLoginOut() { Void(kTencent, "QQLoginOut", kV, "QQLoginOut"); }
void Helper::QQGetUseOtherInfo() { Void(kTencent, "QQGetUseOtherInfo", kV, "QQGetUseOtherInfo"); }
void Helper::OpenTencentAppBar() { Void(kTencent, "OpenTencentAppBar", kV, "OpenTencentAppBar"); }
void Helper::TrackCustomKVEvent(const char* a, const char* b, const char* c) {
    // With Strings only, position alone gives an argument its meaning; swapping two would still
    // match kS3 and call the method.
    Void(kTencent, "TrackCustomKVEvent", kS3, "TrackCustomKVEvent", {Text(a), Text(b), Text(c)});
}
void Helper::TrackCustomEvent(const char* a, const char* b) {
    Void(kTencent, "TrackCustomEvent", kS2, "TrackCustomEvent", {Text(a), Text(b)});
}
void Helper::TrackCustomBeginEvent(const char* a, const char* b) {
    Void(kTencent, "TrackCustomBeginEvent", kS2, "TrackCustomBeginEvent", {Text(a), Text(b)});
}
void Helper::TrackCustomEndEvent(const char* a, const char* b) {
    Void(kTencent, "TrackCustomEndEvent", kS2, "TrackCustomEndEvent", {Text(a), Text(b)});
}
void Helper::TrackUserLogin(const char* a, const char* b, const char* c) {
    Void(kTencent, "TrackUserLogin", kS3, "TrackUserLogin", {Text(a), Text(b), Text(c)});
}
void Helper::QQBuyItem(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5, const char* a6,
                       const char* a7, const char* a8, const char* a9, const char* a10) {
    // Goes to the kTencentPay class, as QQBuyCoinsWithNum does; the other QQ money calls below use
    // kTencent. Ten arguments need kS10, so adding or dropping one means changing the signature
    // along with the list.
    Void(kTencentPay, "QQBuyItem", kS10, "QQBuyItem",
         {Text(a1), Text(a2), Text(a3), Text(a4), Text(a5), Text(a6), Text(a7), Text(a8), Text(a9), Text(a10)});
}
void Helper::QQBuyCoinsWithNum(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                               const char* a6, const char* a7) {
    // Seven Strings for kS7, in the order of the C++ parameters.
    Void(kTencentPay, "QQBuyCoinsWithNum", kS7, "QQBuyCoinsWithNum",
         {Text(a1), Text(a2), Text(a3), Text(a4), Text(a5), Text(a6), Text(a7)});
}
void Helper::QQRequestUserMoney(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                const char* a6, const char* a7, const char* a8) {
    // Back to the kTencent class, with eight Strings in unchanged order.
    Void(kTencent, "QQRequestUserMoney", kS8, "QQRequestUserMoney",
         {Text(a1), Text(a2), Text(a3), Text(a4), Text(a5), Text(a6), Text(a7), Text(a8)});
}
void Helper::QQUserCostMoney(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                             const char* a6, const char* a7, const char* a8, const char* a9) {
    Void(kTencent, "QQUserCostMoney", kS9, "QQUserCostMoney",
         {Text(a1), Text(a2), Text(a3), Text(a4), Text(a5), Text(a6), Text(a7), Text(a8), Text(a9)});
}
void Helper::QQUserCancelPay(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                             const char* a6, const char* a7, const char* a8, const char* a9, const char* a10) {
    // Uses the same kS10 shape as QQBuyItem but a different class, so the two are not
    // interchangeable.
    Void(kTencent, "QQUserCancelPay", kS10, "QQUserCancelPay",
         {Text(a1), Text(a2), Text(a3), Text(a4), Text(a5), Text(a6), Text(a7), Text(a8), Text(a9), Text(a10)});
}

// A miss is logged under a name shared with NDRecharge, so the log line alone does not show which
// of the two was not found.
void Helper::NDLogin() { Void(kNd, "NDLogin", kV, "NDSDKFcuntion"); }
void Helper::NDRecharge(const char* a, const char* b, const char* c, int n, const char* d, const char* e, int m,
                        const char* f) {
    // The ints sit in the fourth and seventh places among six Strings, in the same order as the
    // C++ parameters. The signature is written out in full because no shared constant has this
    // shape.
    Void(kNd, "NDRecharge",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;ILjava/lang/"
         "String;)V",
         "NDSDKFcuntion", {Text(a), Text(b), Text(c), Int(n), Text(d), Text(e), Int(m), Text(f)});
}
void Helper::MobileMMPay(const char* a, int n, const char* b) {
    Void("com/tessel/lib/MobileMMBilling", "MobileMMPay", kSIS, "MobileMMPay", {Text(a), Int(n), Text(b)});
}
void Helper::BaiDuLogin() { Void(kBaidu, "BaiDuLogin", kV, "BaiDuLogin"); }
void Helper::BaiRecharge(int n, int m, const char* a, const char* b) {
    // Both ints come first here, ahead of the two Strings.
    Void(kBaidu, "BaiRecharge", "(IILjava/lang/String;Ljava/lang/String;)V", "BaiRecharge",
         {Int(n), Int(m), Text(a), Text(b)});
}
// The Java methods of this class begin with orboSdk, while a miss is logged under the C++ name.
void Helper::OrboLogin() { Void(kOrbo, "orboSdkLogin", kV, "OrboLogin"); }
void Helper::OrboRecharge(int n, const char* a, const char* b, const char* c, const char* d, const char* e) {
    // kIS5 puts the int first, and the C++ parameters already stand in that order.
    Void(kOrbo, "orboSdkPay", kIS5, "OrboRecharge", {Int(n), Text(a), Text(b), Text(c), Text(d), Text(e)});
}
void Helper::OrboLoginGameRole(const char* a, const char* b, const char* c, int n, const char* d) {
    // The Java method is orboSdkSubmitExtendData, so this call hands over data and is not the
    // login itself, which is orboSdkLogin above. The int is fourth, between the third and last
    // String.
    Void(kOrbo, "orboSdkSubmitExtendData", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;)V",
         "OrboLoginGameRole", {Text(a), Text(b), Text(c), Int(n), Text(d)});
}
void Helper::OrboSdkExit() { Void(kOrbo, "orboSdkExit", kV, "OrboSdkExit"); }

// This class belongs to a different Java package from the others, and most of its methods carry a
// doSdk prefix that the C++ names lack.
void Helper::QiHooLogin() { Void(kQiHoo, "doSdkLogin", kV, "QiHooLogin"); }
void Helper::QiHooRecharge(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                           const char* a6, const char* a7, const char* a8, const char* a9, const char* a10) {
    // Calls doSdkPay, but a miss is logged as QiRecharge, which matches neither the Java nor the
    // C++ name; search the log for that text.
    Void(kQiHoo, "doSdkPay", kS10, "QiRecharge",
         {Text(a1), Text(a2), Text(a3), Text(a4), Text(a5), Text(a6), Text(a7), Text(a8), Text(a9), Text(a10)});
}
void Helper::SetQiHooLoginBackPic(const char* picture) {
    Void(kQiHoo, "SetQiHooLoginBackPic", kS1, "SetQiHooLoginBackPic", {Text(picture)});
}
// Quit on the C++ side means the Java method doSdkLogout.
void Helper::QiHooDoSdkQuit() { Void(kQiHoo, "doSdkLogout", kV, "QiHooDoSdkQuit"); }
void Helper::QiHooSwitchAccount() { Void(kQiHoo, "doSdkSwitchAccount", kV, "QiHooSwitchAccount"); }
void Helper::QiHooDisplayGameFriendRank() {
    Void(kQiHoo, "doSdkDisplayGameFriendRank", kV, "QiHooDisplayGameFriendRank");
}
void Helper::QiHooBBS() { Void(kQiHoo, "doSdkBBS", kV, "QiHooBBS"); }
void Helper::QiHooGetRankFriend(const char* a, const char* b, const char* c, const char* d) {
    // Four Strings, where the two-argument list and score calls below use kS2.
    Void(kQiHoo, "doSdkGetRankFriend", kS4, "QiHooGetRankFriend", {Text(a), Text(b), Text(c), Text(d)});
}
void Helper::QiHooGetGlobalRankList(const char* a, const char* b) {
    Void(kQiHoo, "doSdkGetGlobalRankList", kS2, "QiHooGetGlobalRankList", {Text(a), Text(b)});
}
void Helper::QiHooGetContactContent(const char* a, const char* b) {
    Void(kQiHoo, "doSdkGetContactContent", kS2, "QiHooGetContactContent", {Text(a), Text(b)});
}
void Helper::QiHooUploadScore(const char* a, const char* b) {
    Void(kQiHoo, "doSdkUploadScore", kS2, "QiHooUploadScore", {Text(a), Text(b)});
}
void Helper::QiHooInviteFriendBySdk(const char* a) {
    Void(kQiHoo, "doSdkInviteFriendBySdk", kS1, "QiHooInviteFriendBySdk", {Text(a)});
}

void Helper::WanDouLogin() { Void(kWanDou, "doWandouLogin", kV, "WanDouLogin"); }
void Helper::WandouLoginOut() { Void(kWanDou, "doWandouLoginOut", kV, "WandouLoginOut"); }
// The check has a void signature, so the login state is not returned here.
void Helper::WandouCheckIsLogin() { Void(kWanDou, "CheckIsLogin", kV, "WandouCheckIsLogin"); }
void Helper::GetWanDouCurrentPlayerInfo() {
    Void(kWanDou, "GetWanDouCurrentPlayerInfo", kV, "GetWanDouCurrentPlayerInfo");
}
void Helper::WandouPay(const char* a, int n, const char* b) {
    // The int goes between the two Strings, the same shape as MobileMMPay.
    Void(kWanDou, "wanDouPay", kSIS, "WandouPay", {Text(a), Int(n), Text(b)});
}
void Helper::MILogin() { Void(kMi, "DoMILogin", kV, "MILogin"); }
void Helper::MIPay(int n, const char* a, const char* b, const char* c, const char* d, const char* e) {
    // Same shape as OrboRecharge: the int first, then five Strings in unchanged order.
    Void(kMi, "DoMIPay", kIS5, "MIPay", {Int(n), Text(a), Text(b), Text(c), Text(d), Text(e)});
}
