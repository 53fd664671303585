#include "network/CurlGlobal.h"

#include <curl/curl.h>

#include "ITrace.h"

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
