package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class UmengSocial {
    public static void SetSocialShareContext(String a0, String a1, String a2, String a3, int a4) {
        Recorder.call("UmengSocial.SetSocialShareContext", a0, a1, a2, a3, a4);
    }

    public static void setPlayerLevel(String a0) {
        Recorder.call("UmengSocial.setPlayerLevel", a0);
    }

    public static void setPlayerInfo(String a0, int a1, int a2, String a3) {
        Recorder.call("UmengSocial.setPlayerInfo", a0, a1, a2, a3);
    }

    public static void pay(double a0, double a1, int a2) {
        Recorder.call("UmengSocial.pay", a0, a1, a2);
    }

    public static void pay(double a0, String a1, int a2, double a3, int a4) {
        Recorder.call("UmengSocial.pay", a0, a1, a2, a3, a4);
    }

    public static void buy(String a0, int a1, double a2) {
        Recorder.call("UmengSocial.buy", a0, a1, a2);
    }

    public static void use(String a0, int a1, double a2) {
        Recorder.call("UmengSocial.use", a0, a1, a2);
    }

    public static void bonus(double a0, int a1) {
        Recorder.call("UmengSocial.bonus", a0, a1);
    }

    public static void bonus(String a0, int a1, double a2, int a3) {
        Recorder.call("UmengSocial.bonus", a0, a1, a2, a3);
    }

    public static void startLevel(String a0) {
        Recorder.call("UmengSocial.startLevel", a0);
    }

    public static void finishLevel(String a0) {
        Recorder.call("UmengSocial.finishLevel", a0);
    }

    public static void failLevel(String a0) {
        Recorder.call("UmengSocial.failLevel", a0);
    }

    public static void umengClickEvent(String a0) {
        Recorder.call("UmengSocial.umengClickEvent", a0);
    }

    public static void umengClickEvent(String a0, String a1) {
        Recorder.call("UmengSocial.umengClickEvent", a0, a1);
    }
}
