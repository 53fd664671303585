package engine.lib;

import com.tessel.lib.Recorder;

// The engine's Java renderer: paces the frames and starts the native renderer.
public final class EngineRenderer {
    private EngineRenderer() {}

    public static void setAnimationInterval(double seconds) {
        Recorder.call("EngineRenderer.setAnimationInterval", seconds);
    }

    public static native void nativeInit(int width, int height);
}
