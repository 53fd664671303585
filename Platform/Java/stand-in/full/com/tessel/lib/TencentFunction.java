package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class TencentFunction {
    public static void QQDoLogin() {
        Recorder.call("TencentFunction.QQDoLogin");
    }

    public static void QQLoginOut() {
        Recorder.call("TencentFunction.QQLoginOut");
    }

    public static void QQGetUseOtherInfo() {
        Recorder.call("TencentFunction.QQGetUseOtherInfo");
    }

    public static void OpenTencentAppBar() {
        Recorder.call("TencentFunction.OpenTencentAppBar");
    }

    public static void TrackCustomKVEvent(String a0, String a1, String a2) {
        Recorder.call("TencentFunction.TrackCustomKVEvent", a0, a1, a2);
    }

    public static void TrackCustomEvent(String a0, String a1) {
        Recorder.call("TencentFunction.TrackCustomEvent", a0, a1);
    }

    public static void TrackCustomBeginEvent(String a0, String a1) {
        Recorder.call("TencentFunction.TrackCustomBeginEvent", a0, a1);
    }

    public static void TrackCustomEndEvent(String a0, String a1) {
        Recorder.call("TencentFunction.TrackCustomEndEvent", a0, a1);
    }

    public static void TrackUserLogin(String a0, String a1, String a2) {
        Recorder.call("TencentFunction.TrackUserLogin", a0, a1, a2);
    }

    public static void QQRequestUserMoney(String a0, String a1, String a2, String a3, String a4, String a5, String a6, String a7) {
        Recorder.call("TencentFunction.QQRequestUserMoney", a0, a1, a2, a3, a4, a5, a6, a7);
    }

    public static void QQUserCostMoney(String a0, String a1, String a2, String a3, String a4, String a5, String a6, String a7, String a8) {
        Recorder.call("TencentFunction.QQUserCostMoney", a0, a1, a2, a3, a4, a5, a6, a7, a8);
    }

    public static void QQUserCancelPay(String a0, String a1, String a2, String a3, String a4, String a5, String a6, String a7, String a8, String a9) {
        Recorder.call("TencentFunction.QQUserCancelPay", a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
}
