package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class WanDouSDKFunction {
    public static void doWandouLogin() {
        Recorder.call("WanDouSDKFunction.doWandouLogin");
    }

    public static void doWandouLoginOut() {
        Recorder.call("WanDouSDKFunction.doWandouLoginOut");
    }

    public static void CheckIsLogin() {
        Recorder.call("WanDouSDKFunction.CheckIsLogin");
    }

    public static void GetWanDouCurrentPlayerInfo() {
        Recorder.call("WanDouSDKFunction.GetWanDouCurrentPlayerInfo");
    }

    public static void wanDouPay(String a0, int a1, String a2) {
        Recorder.call("WanDouSDKFunction.wanDouPay", a0, a1, a2);
    }
}
