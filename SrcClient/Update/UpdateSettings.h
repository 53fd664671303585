#pragma once
// Settings of the updater. The certificate authorities of https downloads are a network
// setting (NetProtocolConfig::caFile), the device's root of app folders a file-system one
// (SetDeviceDataRoot).
#include <cstdint>
#include <string>

struct UpdateSettings {
    // Scheme of the update server's base URL.
    std::string scheme = "http";
    // Port of the update files on the host the speed test chose (its own port serves only
    // the echo); the scheme's default port adds nothing to the URL.
    int filesPort = 80;
    // How often the patch download asks for the network kind while there is none.
    long netPollMs = 500;
    // An exit during the update cancels its transfer (ended within about a second) and
    // waits for the update thread; work still running after this long is traced as an error.
    long stopWaitMs = 5000;
    // What one package may unpack, its entries' declared sizes summed: at most this many
    // times the package's own size, at most the cap, and no more than the writable
    // folder's free space.
    uint64_t unpackRatio = 100;
    uint64_t unpackCapBytes = uint64_t(2) << 30;
};

// The settings in force. Set them before the update thread starts.
const UpdateSettings& GetUpdateSettings();
void SetUpdateSettings(const UpdateSettings& settings);
