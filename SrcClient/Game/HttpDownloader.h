#pragma once
// Downloads one URL to one file over libcurl, on the calling thread: a header request
// first, then the body into a ".partial" file that a later call resumes, then the move
// into place.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Crypt/MD5.h"

#include "FileSystem/IFileStream.h"
#include "FileSystem/StdFileObject.h"
#include "TTick.h"

typedef void CURL;

enum enDownloadStatus {
    DOWNLOAD_CANCELLED = 0,
    DOWNLOAD_WAITING = 1,
    DOWNLOAD_STARTED = 2,
    DOWNLOAD_DOWNLOADING = 3,
    DOWNLOAD_SUCCEEDED = 4,
    DOWNLOAD_FAILED = 5,
    DOWNLOAD_NET_CHANGED = 6,
};

struct HttpDownCxt {
    int status = 2;  // 0 begin, 1 progress, 2 end
    std::string fileName;
    int64_t totalLen = 0;  // the whole file, a resumed part included
    int64_t doneLen = 0;
    int64_t speed = 0;  // bytes per second
    void Reset() {
        status = 2;
        totalLen = doneLen = speed = 0;
    }
};

struct HTTP_RES_INFO {
    int rangesAccepted = 0;
    std::string etag;
    std::string lastModified;
    int64_t contentLength = 0;
    std::string fileName;     // from Content-Disposition
    std::string contentType;  // lower case, without parameters
    void Clear() { *this = HTTP_RES_INFO(); }
};

class IDownloadWriter {
public:
    virtual bool Begin(const std::string& path, enFileFlag mode) = 0;
    virtual void End() = 0;
    virtual bool Write(const char* data, int length) = 0;
    virtual std::string GetFileName() = 0;
    virtual int64_t GetFileLen() = 0;

protected:
    ~IDownloadWriter() {}
};

class DownFileWriter : public IDownloadWriter {
public:
    virtual ~DownFileWriter() { m_file.Close(); }
    bool Begin(const std::string& path, enFileFlag mode) override;
    void End() override { m_file.Close(); }
    bool Write(const char* data, int length) override;
    std::string GetFileName() override { return m_file.GetFileName(); }
    int64_t GetFileLen() override { return m_file.GetLength(); }

private:
    StdFileObject m_file;
};

class HttpDownloader;

class IHttpDownloaderListener {
public:
    virtual void NotifyHttpStatus(HttpDownloader* downloader, HttpDownCxt* cxt) = 0;
    virtual bool GetCancelDownload() { return false; }
    virtual void SetDownloadStatus(enDownloadStatus) {}

protected:
    ~IHttpDownloaderListener() {}
};

class HttpDownloader {
public:
    explicit HttpDownloader(IHttpDownloaderListener* listener);
    virtual ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // 0 on success; a libcurl code on a transfer failure (22 for a status outside 200 to
    // 206, 42 after a cancel or a network switch, 28 for a stall, 1 for a redirect from
    // https to another scheme); -1 for a local failure.
    int DownLoad(const std::string& url, const std::string& path);
    // The content length of a header answer; 0 when unknown or the request fails.
    int64_t GetDownFileLen(const std::string& url);

    // With it on, each body is digested (MD5) on a helper thread as it is written, so
    // the file need not be read again for its digest (see LastFileMD5).
    void SetDigestWhileWriting(bool on) { m_digestOn = on; }
    // The MD5 of the file the last DownLoad moved into place, when every byte of it
    // passed through that call; false otherwise (digest off, a resumed file, a failure).
    bool LastFileMD5(TMD5& out) const {
        if (m_lastDigestKnown) out = m_lastDigest;
        return m_lastDigestKnown;
    }

    void AddForbiddenContentType(const std::string& type);
    void ClearForbiddenContentType() { m_forbidden.clear(); }
    void SetConnectTimeOut(long seconds) { m_connectTimeOut = seconds; }
    long GetConnectTimeOut() const { return m_connectTimeOut; }

    bool FireStatus();
    bool GetCancelDownload();
    void SetDownloadStatus(enDownloadStatus status);
    void OnProgress(long long now, long long total);

    // The name of the temporary file for this name and content length.
    static std::string PartialName(const std::string& name, int64_t contentLength);
    // The last network kind seen by any download (tests reset it).
    static void ResetLastNetKind(int kind = 0);

    // Curl callbacks.
    static int ProgressCallback(void* self, int64_t dlTotal, int64_t dlNow, int64_t, int64_t);
    // The header request's: only the listener's cancel.
    static int HeaderProgressCallback(void* self, int64_t, int64_t, int64_t, int64_t);
    static size_t BodyCallback(char* data, size_t size, size_t count, void* self);
    static size_t BodyHeaderCallback(char* data, size_t size, size_t count, void* self);

private:
    int HeaderRequest(const std::string& url, HTTP_RES_INFO& info);
    int BodyRequest(IDownloadWriter& writer, const std::string& validator);
    void CommonSettings(const std::string& url);
    int ResultOf(int rc);
    std::string GetFileNameFromURL(const std::string& fallback);
    void TraceCurlError(int rc);
    void StartDigest();  // a fresh digest when it is on: the file starts from its first byte

    int64_t m_resumeOffset = 0;
    TTick m_sampleTime;
    int64_t m_sampleBytes = 0;
    HttpDownCxt m_cxt;
    IHttpDownloaderListener* m_listener;
    CURL* m_curl;
    std::set<std::string> m_forbidden;
    long m_connectTimeOut = 20;

    char m_errorBuffer[256];
    DownFileWriter* m_writer = nullptr;  // during a body request
    std::string m_tempPath;
    bool m_restartChecked = false;
    // What the body answer announced and delivered.
    int64_t m_fileExpected = 0;   // the probe's length of the whole file, 0 when unknown
    int64_t m_bodyExpected = -1;  // the bytes of a 206's range, -1 without one
    int64_t m_bodyBytes = 0;
    bool m_bodyRangeKnown = false;
    int64_t m_bodyFirst = 0;
    int64_t m_bodyLast = 0;
    bool m_rangeMismatch = false;
    const char* m_bodyFault = nullptr;  // why the body was refused
    // The digest of the bytes written since the file was last started from its first byte.
    class BodyDigest;
    std::unique_ptr<BodyDigest> m_digest;
    bool m_digestOn = false;
    bool m_lastDigestKnown = false;
    TMD5 m_lastDigest;
};
