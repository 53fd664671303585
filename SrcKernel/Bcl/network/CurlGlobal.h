#pragma once
// libcurl's process-wide initialisation (all features), done once; the clean-up runs at
// exit. Safe to call from any thread; the library also calls it at load time.
void EnsureCurlGlobalInit();
