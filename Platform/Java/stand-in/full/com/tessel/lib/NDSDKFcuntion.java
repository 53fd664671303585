package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class NDSDKFcuntion {
    public static void NDLogin() {
        Recorder.call("NDSDKFcuntion.NDLogin");
    }

    public static void NDRecharge(String a0, String a1, String a2, int a3, String a4, String a5, int a6, String a7) {
        Recorder.call("NDSDKFcuntion.NDRecharge", a0, a1, a2, a3, a4, a5, a6, a7);
    }
}
