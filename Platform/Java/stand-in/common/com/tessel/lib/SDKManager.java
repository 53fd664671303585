package com.tessel.lib;

// The SDK manager: reports SDK messages to the native library.
public final class SDKManager {
    private SDKManager() {}

    public static native void NotifySDKMessage(String a, String b, String c);

    // Delivers one message from a Java thread of its own, as the SDKs do, and waits for it.
    public static void notifyFromJavaThread(String a, String b, String c) throws InterruptedException {
        Thread t = new Thread(() -> NotifySDKMessage(a, b, c), "sdk_callback");
        t.start();
        t.join();
    }
}
