#pragma once
// The worker thread "http_request": runs queued POST requests one after another and
// hands each response body to the main thread.
#include <cstdint>
#include <string>

#include "TSwitchList.h"
#include "XThread.h"

struct HttpPostSentReq {
    std::string url;
    std::string fields;  // sent unchanged as the request body
    long timeout = 0;    // seconds, 0 for no limit
};

class HttpRequestThread : public XThread {
public:
    struct tagResponse {
        std::string body;
        std::string url;
        uint32_t startTime = 0;  // low 32 bits of the millisecond tick
        uint32_t endTime = 0;
    };

    // The single instance, made on first use (again after Release).
    static HttpRequestThread* GetInstance();

    virtual ~HttpRequestThread();

    bool Create();
    // Main thread, after Create.
    void AddHttpRequest(const HttpPostSentReq& request);
    // Main thread: the body of at most one finished request, empty when none is taken.
    // A failed request gives "error".
    std::string GetHttpResponse();
    // Stops the worker (a request in progress finishes, queued ones are dropped) and
    // destroys the instance.
    void Release();

private:
    HttpRequestThread();
    void __ProcessRequest(const HttpPostSentReq& request);

    TSwitchList<tagResponse> m_responses;
};
