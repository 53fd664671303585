#pragma once
// The host as the app around the client: the whole boot (stage 1, the start-up screen
// while the update thread brings the resources up to date and runs stage 2), then the
// running game once per frame on the engine's director, frames saved as PNG.
#include <string>

// Writes the network protocol settings as JSON for the sample server; false on failure.
bool WriteProtocolJson(const std::string& path);

struct ClientBoot {
    std::string assets = "samples";  // the folder that plays the app package's assets
    std::string writable;            // empty: the engine's default
    std::string package;             // the app package file (a zip under "assets/")
    int port = 0;                    // the sample server's port (0: none)
    // Frames of the running game in which the sample script must finish its exchange; then
    // the shell's tour (map, walk, text, trail) and the end.
    int runningFrames = 90;
    bool mapOnly = false;  // the shell's tour ends with the map's frame (a short boot)
};

// Boots and runs the sample client; a clean end exits the process with status 0, a failure
// with a non-zero status and the reason on stderr.
int RunSampleClient(const ClientBoot& boot);
