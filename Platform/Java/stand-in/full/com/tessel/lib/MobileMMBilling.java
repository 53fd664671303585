package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class MobileMMBilling {
    public static void MobileMMPay(String a0, int a1, String a2) {
        Recorder.call("MobileMMBilling.MobileMMPay", a0, a1, a2);
    }
}
