#pragma once
// libcurl's process-wide initialisation (all features), done once; the clean-up runs at
// exit. Safe to call from any thread; the library also calls it at load time.
#include <string>

void EnsureCurlGlobalInit();

typedef void CURL;
// Turns on verification of the peer's certificate and host name, trusting the settings'
// CA file (NetProtocolConfig::caFile) or, when it is empty, the system store.
void SetCurlPeerVerification(CURL* curl);

// The guards of every transfer of that URL: the stall limit of the settings
// (NetProtocolConfig::stallSeconds and stallFloorBytes), and redirects that keep a transfer
// that started on https on https (one that started on http may go to either). A redirect to
// another scheme ends the transfer with libcurl's error.
void SetCurlTransferGuards(CURL* curl, const std::string& url);
// True when the URL's scheme is https (in any case).
bool IsHttpsUrl(const std::string& url);
