/*
 * Requests are posted to the worker's own loop, run there one by one with a blocking client, and
 * their results pushed to a list from which the main thread takes one body per call. Create has to
 * start the thread before anything queued can run, and Release ends by deleting the object.
 */
#include "network/HttpRequestThread.h"

#include "Engine/Ref.h"
#include "ITrace.h"
#include "network/CurlGlobal.h"
#include "network/HttpClient.h"
#include "TTick.h"

namespace {
HttpRequestThread* g_instance = nullptr;
}

HttpRequestThread* HttpRequestThread::GetInstance() {
    if (!g_instance) g_instance = new HttpRequestThread();
    return g_instance;
}

HttpRequestThread::HttpRequestThread() : XThread("http_request") { EnsureCurlGlobalInit(); }

HttpRequestThread::~HttpRequestThread() {
    // The worker must be gone before the response list is.
    StopThread();
    // Clearing the pointer makes the next GetInstance build a new object instead of returning a
    // deleted one.
    if (g_instance == this) g_instance = nullptr;
}

bool HttpRequestThread::Create() { return StartThread(); }

void HttpRequestThread::AddHttpRequest(const HttpPostSentReq& request) {
    // The handler holds its own copy of the request, so the caller's object may go as soon as this
    // returns.
    GetIOService().post([this, request] { __ProcessRequest(request); });
}

void HttpRequestThread::__ProcessRequest(const HttpPostSentReq& request) {
    engine::AutoreleaseScope scope;
    HttpClient client;
    tagResponse response;
    response.url = request.url;
    response.startTime = static_cast<uint32_t>(XGetTickCount().ToInt64());
    if (client.SendHttpPostRequest(request.url, request.fields, static_cast<int>(request.timeout))) {
        response.body = client.GetBody();
    } else {
        if (g_pTrace) g_pTrace->TraceLn("fail to connect server [%s]", request.url);
        response.body = "error";
    }
    // Both ticks are cut to 32 bits, which wrap after about 49.7 days; endTime - startTime in
    // uint32_t still gives the right duration across one wrap.
    response.endTime = static_cast<uint32_t>(XGetTickCount().ToInt64());
    m_responses.Push(response);
}

std::string HttpRequestThread::GetHttpResponse() {
    m_responses.Switch();
    TSwitchList<tagResponse>::ListType& out = m_responses.OutList();
    if (out.empty()) return std::string();
    std::string body = out.front().body;
    out.pop_front();
    return body;
}

void HttpRequestThread::Release() {
    if (g_pTrace) g_pTrace->TraceLn("HttpRequestThread::Release()");
    delete this;
}
