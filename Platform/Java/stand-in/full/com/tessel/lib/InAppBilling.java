package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class InAppBilling {
    public static boolean launchPurchaseFlow(String a0, int a1, String a2) {
        Recorder.call("InAppBilling.launchPurchaseFlow", a0, a1, a2);
        return Recorder.flag("InAppBilling.launchPurchaseFlow", false);
    }
}
