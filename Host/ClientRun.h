#pragma once
// The host as the app around the client: stage 1 and 2, then the main loop once per
// frame on the engine's director, frames saved as PNG, until the sample script is done.
#include <string>

// Writes the network protocol settings as JSON for the sample server; false on failure.
bool WriteProtocolJson(const std::string& path);

// Runs the sample client; a clean end exits the process with status 0, a failure with a
// non-zero status and the reason on stderr. `port` is the sample server's port (0: none).
int RunSampleClient(const std::string& samples, const std::string& writable, int port);
