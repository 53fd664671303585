#include "network/CurlGlobal.h"

#include <curl/curl.h>

#include "ITrace.h"
#include "network/NetProtocolConfig.h"

namespace {

struct CurlGlobal {
    CURLcode result;
    CurlGlobal() : result(curl_global_init(CURL_GLOBAL_ALL)) {}
    ~CurlGlobal() {
        if (result == CURLE_OK) curl_global_cleanup();
    }
};

}  // namespace

void EnsureCurlGlobalInit() {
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
