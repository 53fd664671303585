package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class ChartBoostAD {
    public static void ChartBoostExitAPP() {
        Recorder.call("ChartBoostAD.ChartBoostExitAPP");
    }
}
