#pragma once
// One blocking HTTP request on its own libcurl easy handle; the body is kept in memory.
#include <sstream>
#include <string>

#include <boost/noncopyable.hpp>

typedef void CURL;

struct HttpClientCxt {
    std::ostringstream body;
    std::ostringstream header;
};

class HttpClient : boost::noncopyable {
public:
    HttpClient();
    ~HttpClient();

    // timeoutSeconds 0 sets no overall limit; a stalled transfer still ends (the network
    // settings' stall limit). False on any libcurl error, HTTP 400 and above included.
    bool SendHttpGetRequest(const std::string& url, int timeoutSeconds);
    bool SendHttpPostRequest(const std::string& url, const std::string& fields, int timeoutSeconds);
    std::string GetBody() const { return m_cxt.body.str(); }
    std::string GetHeader() const { return m_cxt.header.str(); }

private:
    bool Perform(const std::string& url, const std::string* fields, int timeoutSeconds);

    CURL* m_curl;
    HttpClientCxt m_cxt;
};
