#pragma once
// libcurl's process-wide initialisation (all features), done once; the clean-up runs at
// exit. Safe to call from any thread; the library also calls it at load time.
void EnsureCurlGlobalInit();

typedef void CURL;
// Turns on verification of the peer's certificate and host name, trusting the settings'
// CA file (NetProtocolConfig::caFile) or, when it is empty, the system store.
void SetCurlPeerVerification(CURL* curl);
