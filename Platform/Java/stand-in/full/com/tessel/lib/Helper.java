package com.tessel.lib;

// The app's helper class: device queries and services. Records each call; queries
// answer what was set, else the defaults below.
public final class Helper {
    private Helper() {}

    public static native void nativeSetScreenParams(int width, int height, float density);

    public static void installApp(String path) { Recorder.call("Helper.installApp", path); }

    public static void uninstallApp(String pkg) { Recorder.call("Helper.uninstallApp", pkg); }

    public static String GetExtStorageDir() {
        Recorder.call("Helper.GetExtStorageDir");
        return Recorder.text("Helper.GetExtStorageDir", "/sdcard");
    }

    public static long GetExtStorageTotalSize() {
        Recorder.call("Helper.GetExtStorageTotalSize");
        return Recorder.number("Helper.GetExtStorageTotalSize", 0);
    }

    public static long GetExtStorageAvailSize() {
        Recorder.call("Helper.GetExtStorageAvailSize");
        return Recorder.number("Helper.GetExtStorageAvailSize", 0);
    }

    public static boolean RequestLogin() {
        Recorder.call("Helper.RequestLogin");
        return Recorder.flag("Helper.RequestLogin", false);
    }

    public static boolean isLandScape() {
        Recorder.call("Helper.isLandScape");
        return Recorder.flag("Helper.isLandScape", true);
    }

    public static String GetPasteboardContext() {
        Recorder.call("Helper.GetPasteboardContext");
        return Recorder.text("Helper.GetPasteboardContext", "");
    }

    public static void SetPasteboardContext(String text) {
        Recorder.call("Helper.SetPasteboardContext", text);
        Recorder.answer("Helper.GetPasteboardContext", text);
    }

    public static String getOpenUDID() {
        Recorder.call("Helper.getOpenUDID");
        return Recorder.text("Helper.getOpenUDID", "");
    }

    public static String getVersionName() {
        Recorder.call("Helper.getVersionName");
        return Recorder.text("Helper.getVersionName", "1.0.0.0");
    }

    public static String getDeviceID() {
        Recorder.call("Helper.getDeviceID");
        return Recorder.text("Helper.getDeviceID", "");
    }

    public static void openUrlWithMyWebView1(String url, boolean b, int x, int y, int w, int h) {
        Recorder.call("Helper.openUrlWithMyWebView1", url, b, x, y, w, h);
    }

    public static void openUrlWithMyWebView2(String url, boolean b, int x, int y, int w, int h) {
        Recorder.call("Helper.openUrlWithMyWebView2", url, b, x, y, w, h);
    }

    public static void onClickBack() { Recorder.call("Helper.onClickBack"); }

    public static void onClickClose() { Recorder.call("Helper.onClickClose"); }
}
