/*
 * Sends blocking GET and POST requests over one libcurl handle kept for the object's life, which
 * lets connections be reused. Both calls go through Perform, which clears the previous answer,
 * sets the options and runs the transfer while the callbacks append body and headers to m_cxt.
 * Handle and buffers are shared by all requests, so an object can run only one at a time, and an
 * answer lasts until the next request.
 */
#include "network/HttpClient.h"

#include <curl/curl.h>

#include "ITrace.h"
#include "network/CurlGlobal.h"
#include "network/NetProtocolConfig.h"

namespace {

size_t Collect(std::ostringstream& stream, const char* error, char* data, size_t size, size_t count) {
    stream.write(data, static_cast<std::streamsize>(size * count));
    if (!stream) {
        if (g_pTrace) g_pTrace->TraceErrorLn(error);
        // Returning less than was delivered makes libcurl abort the transfer with a write error.
        return 0;
    }
    return size * count;
}

size_t write_body(char* data, size_t size, size_t count, void* user) {
    return Collect(static_cast<HttpClientCxt*>(user)->body, "error  write http response data!", data, size, count);
}

size_t write_header(char* data, size_t size, size_t count, void* user) {
    return Collect(static_cast<HttpClientCxt*>(user)->header, "error  write http header data!", data, size, count);
}

}  // namespace

HttpClient::HttpClient() {
    // Global initialisation has to come before the first handle is made.
    EnsureCurlGlobalInit();
    m_curl = curl_easy_init();
}

HttpClient::~HttpClient() {
    if (m_curl) curl_easy_cleanup(m_curl);
}

bool HttpClient::SendHttpGetRequest(const std::string& url, int timeoutSeconds) {
    return Perform(url, nullptr, timeoutSeconds);
}

bool HttpClient::SendHttpPostRequest(const std::string& url, const std::string& fields, int timeoutSeconds) {
    return Perform(url, &fields, timeoutSeconds);
}

bool HttpClient::Perform(const std::string& url, const std::string* fields, int timeoutSeconds) {
    // str() empties the text and clear() resets the error flags; without the latter, one failed
    // write would fail the next request too. Both come before the handle check, so a failed
    // request shows no old answer.
    m_cxt.body.str(std::string());
    m_cxt.body.clear();
    m_cxt.header.str(std::string());
    m_cxt.header.clear();
    if (!m_curl) {
        if (g_pTrace) g_pTrace->TraceErrorLn("http request error, %d", int(CURLE_FAILED_INIT));
        return false;
    }
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPIDLE, 2L);
    curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPINTVL, 2L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_cxt);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, write_header);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &m_cxt);
    // Status codes of 400 and above become errors. A 302 counts as success, since redirect
    // following is not turned on here.
    curl_easy_setopt(m_curl, CURLOPT_FAILONERROR, 1L);
    // Limits the whole request, connecting included; 0 means no limit.
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    // Keeps libcurl from using signals for timeouts, which would disturb a multi-threaded process.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // A peer that takes no connection or stops sending ends the request.
    const long stall = GetNetProtocolConfig().stallSeconds;
    // With 0, libcurl falls back on its own connect timeout.
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, stall > 0 ? stall : 0L);
    SetCurlTransferGuards(m_curl, url);
    SetCurlPeerVerification(m_curl);
    if (fields) {
        // The text up to its first NUL is the body, sent as a url-encoded form.
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, fields->c_str());
    } else {
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);  // a GET after a POST on this handle
    }
    const CURLcode rc = curl_easy_perform(m_curl);
    // libcurl keeps the pointer and does not copy the text, so fields must live through the
    // transfer; it is dropped here because the caller's string may be gone by the next request.
    if (fields) curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    if (rc == CURLE_OK) return true;
    if (g_pTrace) g_pTrace->TraceErrorLn("http request error, %d", int(rc));
    return false;
}
