#pragma once
// Static calls into the app's Java side: one function per static Java method of the
// package com/tessel/lib and of the 360 SDK class. A method the Java side lacks writes
// "function <name> not found" to the Android log (tag "Helper"), except the MyCard calls,
// and the call answers the empty result. Callable from any thread.
#include <string>

class Helper {
public:
    // Installs or removes an app; an empty or null text makes no Java call.
    static void installApp(const char* path);
    static void uninstallApp(const char* package);
    // The device's external storage: its path (empty when missing), total and free bytes
    // (0 when missing).
    static std::string GetExtStorageDir();
    static long long GetExtStorageTotalSize();
    static long long GetExtStorageAvailSize();
    // The app's Android package name, from the engine.
    static std::string GetPackageName();
    static bool RequestLogin();
    static bool isLandscape();

    // Java receives s1, s2, s3, s5, n.
    static void SetSocialShareContext(const char* s1, const char* s2, const char* s3, int n, const char* s5);
    static std::string GetPasteboardContext();
    static void SetPasteboardContext(const char* text);
    static std::string GetOpenUDID();

    static void FacebookRequestLoginIn();
    static void FacebookRequestLoginOut();
    static void GetFaceBookUserData();
    static void GetFaceBookFriendsInfo();
    static bool InAppBillinglaunchPurchaseFlow(const char* s1, int n, const char* s3);
    static void ChartBoostExitAPP();
    // Java receives b, c, a.
    static void MyCardMakeTransaction(const char* a, const char* b, const char* c);
    static void MyCardChangeRealm(const char* a, const char* b);
    static void MyCardChangeCharacter(const char* a, const char* b);

    static void QQDoLogin();
    static void QQLoginOut();
    static void QQGetUseOtherInfo();
    static void OpenTencentAppBar();
    static void TrackCustomKVEvent(const char* a, const char* b, const char* c);
    static void TrackCustomEvent(const char* a, const char* b);
    static void TrackCustomBeginEvent(const char* a, const char* b);
    static void TrackCustomEndEvent(const char* a, const char* b);
    static void TrackUserLogin(const char* a, const char* b, const char* c);
    static void QQBuyItem(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                          const char* a6, const char* a7, const char* a8, const char* a9, const char* a10);
    static void QQBuyCoinsWithNum(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                  const char* a6, const char* a7);
    static void QQRequestUserMoney(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                   const char* a6, const char* a7, const char* a8);
    static void QQUserCostMoney(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                const char* a6, const char* a7, const char* a8, const char* a9);
    static void QQUserCancelPay(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                const char* a6, const char* a7, const char* a8, const char* a9, const char* a10);

    static void NDLogin();
    static void NDRecharge(const char* a, const char* b, const char* c, int n, const char* d, const char* e, int m,
                           const char* f);
    static void MobileMMPay(const char* a, int n, const char* b);
    static void BaiDuLogin();
    static void BaiRecharge(int n, int m, const char* a, const char* b);
    static void OrboLogin();
    static void OrboRecharge(int n, const char* a, const char* b, const char* c, const char* d, const char* e);
    static void OrboLoginGameRole(const char* a, const char* b, const char* c, int n, const char* d);
    static void OrboSdkExit();

    static void QiHooLogin();
    static void QiHooRecharge(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                              const char* a6, const char* a7, const char* a8, const char* a9, const char* a10);
    static void SetQiHooLoginBackPic(const char* picture);
    static void QiHooDoSdkQuit();
    static void QiHooSwitchAccount();
    static void QiHooDisplayGameFriendRank();
    static void QiHooBBS();
    static void QiHooGetRankFriend(const char* a, const char* b, const char* c, const char* d);
    static void QiHooGetGlobalRankList(const char* a, const char* b);
    static void QiHooGetContactContent(const char* a, const char* b);
    static void QiHooUploadScore(const char* a, const char* b);
    static void QiHooInviteFriendBySdk(const char* a);

    static void WanDouLogin();
    static void WandouLoginOut();
    static void WandouCheckIsLogin();
    static void GetWanDouCurrentPlayerInfo();
    static void WandouPay(const char* a, int n, const char* b);
    static void MILogin();
    static void MIPay(int n, const char* a, const char* b, const char* c, const char* d, const char* e);

private:
    Helper() = delete;
};
