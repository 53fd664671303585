package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class BDSDKFunction {
    public static void BaiDuLogin() {
        Recorder.call("BDSDKFunction.BaiDuLogin");
    }

    public static void BaiRecharge(int a0, int a1, String a2, String a3) {
        Recorder.call("BDSDKFunction.BaiRecharge", a0, a1, a2, a3);
    }
}
