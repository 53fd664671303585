/*
 * Holds the orientation in one process-wide atomic; relaxed order keeps each read whole but orders
 * no other memory between threads.
 */
#include "Engine/DeviceOrientation.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> g_orientation{kOrientationLandscapeLeft};
}

int GetDeviceOrientation() { return g_orientation.load(std::memory_order_relaxed); }
void SetDeviceOrientation(int orientation) { g_orientation.store(orientation, std::memory_order_relaxed); }

bool IsLandscapeOrientation() {
    // Loaded once, so both comparisons judge the same value.
    const int o = GetDeviceOrientation();
    return o != kOrientationPortrait && o != kOrientationPortraitUpsideDown;
}

}  // namespace engine
