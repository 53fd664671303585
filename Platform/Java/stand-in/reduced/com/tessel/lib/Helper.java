package com.tessel.lib;

// An older helper class: only the storage folder, the login and the orientation.
public final class Helper {
    private Helper() {}

    public static String GetExtStorageDir() {
        Recorder.call("Helper.GetExtStorageDir");
        return Recorder.text("Helper.GetExtStorageDir", "/sdcard");
    }

    public static boolean RequestLogin() {
        Recorder.call("Helper.RequestLogin");
        return Recorder.flag("Helper.RequestLogin", false);
    }

    public static boolean isLandScape() {
        Recorder.call("Helper.isLandScape");
        return Recorder.flag("Helper.isLandScape", false);
    }
}
