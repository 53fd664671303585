/*
 * Keeps one settings object, built on first use, read by reference and overwritten whole.
 */
#include "UpdateSettings.h"

namespace {
UpdateSettings& Current() {
    static UpdateSettings settings;
    return settings;
}
}  // namespace

const UpdateSettings& GetUpdateSettings() { return Current(); }
void SetUpdateSettings(const UpdateSettings& settings) { Current() = settings; }
