package com.qihoo.gamecenter.sdk.demosp.activity;

import com.tessel.lib.Recorder;

// Stand-in of the SDK class: records each call.
public final class QiHooSDKFuncition {
    public static void doSdkLogin() {
        Recorder.call("QiHooSDKFuncition.doSdkLogin");
    }

    public static void doSdkPay(String a0, String a1, String a2, String a3, String a4, String a5, String a6, String a7, String a8, String a9) {
        Recorder.call("QiHooSDKFuncition.doSdkPay", a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }

    public static void SetQiHooLoginBackPic(String a0) {
        Recorder.call("QiHooSDKFuncition.SetQiHooLoginBackPic", a0);
    }

    public static void doSdkLogout() {
        Recorder.call("QiHooSDKFuncition.doSdkLogout");
    }

    public static void doSdkSwitchAccount() {
        Recorder.call("QiHooSDKFuncition.doSdkSwitchAccount");
    }

    public static void doSdkDisplayGameFriendRank() {
        Recorder.call("QiHooSDKFuncition.doSdkDisplayGameFriendRank");
    }

    public static void doSdkBBS() {
        Recorder.call("QiHooSDKFuncition.doSdkBBS");
    }

    public static void doSdkGetRankFriend(String a0, String a1, String a2, String a3) {
        Recorder.call("QiHooSDKFuncition.doSdkGetRankFriend", a0, a1, a2, a3);
    }

    public static void doSdkGetGlobalRankList(String a0, String a1) {
        Recorder.call("QiHooSDKFuncition.doSdkGetGlobalRankList", a0, a1);
    }

    public static void doSdkGetContactContent(String a0, String a1) {
        Recorder.call("QiHooSDKFuncition.doSdkGetContactContent", a0, a1);
    }

    public static void doSdkUploadScore(String a0, String a1) {
        Recorder.call("QiHooSDKFuncition.doSdkUploadScore", a0, a1);
    }

    public static void doSdkInviteFriendBySdk(String a0) {
        Recorder.call("QiHooSDKFuncition.doSdkInviteFriendBySdk", a0);
    }
}
