#pragma once
// Starts the script host on the sample scripts and raises two callbacks.

#include <string>

// The text the sample script answered for a packet; empty when the host did not start.
std::string RunSampleScripts();
