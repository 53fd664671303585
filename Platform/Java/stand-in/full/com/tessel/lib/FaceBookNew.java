package com.tessel.lib;

// Stand-in of the SDK class: records each call.
public final class FaceBookNew {
    public static void FacebookRequestLoginIn() {
        Recorder.call("FaceBookNew.FacebookRequestLoginIn");
    }

    public static void FacebookRequestLoginOut() {
        Recorder.call("FaceBookNew.FacebookRequestLoginOut");
    }

    public static void GetFaceBookUserData() {
        Recorder.call("FaceBookNew.GetFaceBookUserData");
    }

    public static void GetFaceBookFriendsInfo() {
        Recorder.call("FaceBookNew.GetFaceBookFriendsInfo");
    }
}
