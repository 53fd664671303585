#pragma once
// The device orientation, a setting of the host (landscape unless set): 0 and 1 are the
// portrait orientations, every other value is landscape. Readable from any thread.
namespace engine {

enum enDeviceOrientation {
    kOrientationPortrait = 0,
    kOrientationPortraitUpsideDown = 1,
    kOrientationLandscapeLeft = 2,
    kOrientationLandscapeRight = 3,
};

int GetDeviceOrientation();
void SetDeviceOrientation(int orientation);
bool IsLandscapeOrientation();

}  // namespace engine
