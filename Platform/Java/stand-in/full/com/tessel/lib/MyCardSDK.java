package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class MyCardSDK {
    public static void makeTransaction(String a0, String a1, String a2) {
        Recorder.call("MyCardSDK.makeTransaction", a0, a1, a2);
    }

    public static void changeRealm(String a0, String a1) {
        Recorder.call("MyCardSDK.changeRealm", a0, a1);
    }

    public static void changeCharacter(String a0, String a1) {
        Recorder.call("MyCardSDK.changeCharacter", a0, a1);
    }
}
