package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class TencentUniPay {
    public static void QQBuyItem(String a0, String a1, String a2, String a3, String a4, String a5, String a6, String a7, String a8, String a9) {
        Recorder.call("TencentUniPay.QQBuyItem", a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }

    public static void QQBuyCoinsWithNum(String a0, String a1, String a2, String a3, String a4, String a5, String a6) {
        Recorder.call("TencentUniPay.QQBuyCoinsWithNum", a0, a1, a2, a3, a4, a5, a6);
    }
}
