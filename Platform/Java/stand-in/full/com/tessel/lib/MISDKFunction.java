package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class MISDKFunction {
    public static void DoMILogin() {
        Recorder.call("MISDKFunction.DoMILogin");
    }

    public static void DoMIPay(int a0, String a1, String a2, String a3, String a4, String a5) {
        Recorder.call("MISDKFunction.DoMIPay", a0, a1, a2, a3, a4, a5);
    }
}
