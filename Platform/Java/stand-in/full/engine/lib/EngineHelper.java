package engine.lib;

import com.tessel.lib.Recorder;

// The engine's Java helper: the app package file, and the two queries the app added.
public final class EngineHelper {
    public EngineHelper() { Recorder.call("EngineHelper.<init>"); }

    public static int checkNetWorkState() {
        Recorder.call("EngineHelper.checkNetWorkState");
        return Integer.parseInt(Recorder.answerOf("EngineHelper.checkNetWorkState", "1"));
    }

    // The installed app package file (the first start copies its data out of it).
    public static String getApkPath() {
        Recorder.call("EngineHelper.getApkPath");
        return Recorder.answerOf("EngineHelper.getApkPath", "");
    }

    public static boolean getAssetsFileData(String path, int buffer) {
        Recorder.call("EngineHelper.getAssetsFileData", path, buffer);
        return Boolean.parseBoolean(Recorder.answerOf("EngineHelper.getAssetsFileData", "false"));
    }
}
