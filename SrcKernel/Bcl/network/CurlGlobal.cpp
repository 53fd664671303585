/*
 * Initialises libcurl once for the process and applies the certificate, stall and redirect options
 * that transfers share. The two setters read GetNetProtocolConfig and change only the handle they
 * are given, so they must run before that handle's transfer; a null handle is ignored.
 */
#include "network/CurlGlobal.h"

#include <algorithm>

#include <curl/curl.h>

#include "ITrace.h"
#include "network/NetProtocolConfig.h"

namespace {

struct CurlGlobal {
    CURLcode result;
    CurlGlobal() : result(curl_global_init(CURL_GLOBAL_ALL)) {}
    ~CurlGlobal() {
        // Clean-up must pair with a successful initialisation.
        if (result == CURLE_OK) curl_global_cleanup();
    }
};

}  // namespace

void EnsureCurlGlobalInit() {
    // The first caller initialises while concurrent callers wait. A failure is kept, not retried,
    // and is traced on each call.
    static CurlGlobal global;
    if (global.result != CURLE_OK && g_pTrace) g_pTrace->TraceErrorLn("curl global init failed, %d", int(global.result));
}

void SetCurlPeerVerification(CURL* curl) {
    if (!curl) return;
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& ca = GetNetProtocolConfig().caFile;
    if (!ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
}

bool IsHttpsUrl(const std::string& url) {
    static const char kScheme[] = "https://";
    // sizeof counts the NUL, hence the minus 1: eight characters are compared, and a shorter URL
    // is refused before indexing.
    if (url.size() < sizeof(kScheme) - 1) return false;
    for (size_t i = 0; i + 1 < sizeof(kScheme); ++i) {
        const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
        if (c != kScheme[i]) return false;
    }
    return true;
}

void SetCurlTransferGuards(CURL* curl, const std::string& url) {
    if (!curl) return;
    const NetProtocolConfig& net = GetNetProtocolConfig();
    const long seconds = net.stallSeconds > 0 ? net.stallSeconds : 0;
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    // A limit of 0 would switch the check off, so an active one uses at least 1: 30 seconds with a
    // floor of 0 becomes 1 byte per second over 30 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, seconds > 0 ? std::max(1L, net.stallFloorBytes) : 0L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(url) ? "https" : "http,https");
}
