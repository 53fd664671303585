package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class OrboSDKFunction {
    public static void orboSdkLogin() {
        Recorder.call("OrboSDKFunction.orboSdkLogin");
    }

    public static void orboSdkPay(int a0, String a1, String a2, String a3, String a4, String a5) {
        Recorder.call("OrboSDKFunction.orboSdkPay", a0, a1, a2, a3, a4, a5);
    }

    public static void orboSdkSubmitExtendData(String a0, String a1, String a2, int a3, String a4) {
        Recorder.call("OrboSDKFunction.orboSdkSubmitExtendData", a0, a1, a2, a3, a4);
    }

    public static void orboSdkExit() {
        Recorder.call("OrboSDKFunction.orboSdkExit");
    }
}
