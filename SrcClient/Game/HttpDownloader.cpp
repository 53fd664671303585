/*
 * Downloads one URL into a file through a libcurl easy handle, continuing an earlier partial file
 * when the server's validator still matches. DownLoad first sends a header-only request to learn
 * the length, name, type and validator, then a body request whose chunks go to a partial file and
 * into an MD5 digest; the finished file is renamed over the target. The callbacks run inside
 * curl_easy_perform on the calling thread and share the resume offset, the writer and the body
 * counters with DownLoad, so one object carries one download at a time. The handle keeps its
 * options between requests: BodyRequest relies on the URL, timeout and error settings
 * HeaderRequest left there.
 */
#include "HttpDownloader.h"
#include "HttpHeadParse.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "INetClientHost.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "network/CurlGlobal.h"
#include "network/NetProtocolConfig.h"
#include "Crypt/CryptService.h"
#include "Crypt/MD5.h"
#include "FileSystem/XFS.h"


namespace {

// libcurl's process-wide initialisation at load time, before any thread starts.
struct CURL_Initializer {
    CURL_Initializer() { EnsureCurlGlobalInit(); }
} s_curlInitializer;

// The network kind last seen by any download: 0 at start, 1 Wi-Fi, 2 mobile.
std::atomic<int> s_lastNetKind{0};

using httphead::ParseContentRange;
using httphead::StartsWithIC;
using httphead::ToLower;
using httphead::ValueAfter;

// A name taken from the server or the URL must be one plain name inside the folder.
bool IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; built from the bare literal, the string
    // would end before it. A percent-decoded URL name can hold a slash or a NUL, so both are
    // refused here.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Turns backslashes into slashes up to the first '?' and leaves the query alone: a\b?c\d becomes
// a/b?c\d. Without a '?', q is npos and the loop runs over the whole text.
std::string FormatUrl(std::string url) {
    const size_t q = url.find('?');
    for (size_t i = 0; i < url.size() && i < q; ++i)
        if (url[i] == '\\') url[i] = '/';
    return url;
}

// The validator a partial file was started with, kept next to it.
std::string ReadText(const std::string& path) {
    // A file that cannot be opened reads as empty text. DownLoad compares the result only with a
    // non-empty validator, so a missing validator file never allows a resume.
    std::string text;
    if (FILE* f = XFS::OpenFileX(path, "rb")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = XFS::OpenFileX(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so that the file is closed after a short write too. Its
    // result counts because buffered bytes may reach the disk only here.
    return std::fclose(f) == 0 && ok;
}

std::string MD5Text(const std::string& text) {
    MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()));
    md5.finalize();
    TMD5 digest;
    digest.FromData(md5.raw_digest());
    return digest.toString();
}

}  // namespace

// The MD5 of a body, digested on a helper thread in blocks of 1 MiB while the transfer
// goes on; a body under one block is digested by Finish on the caller's thread. At most
// kWaiting blocks (32 MiB) wait: past that the transfer waits for the digest.
class HttpDownloader::BodyDigest {
public:
    ~BodyDigest() { Stop(true); }
    // Runs on the transfer's thread and cuts the bytes into full blocks. With 2.5 MiB added, two
    // blocks go to the helper and 0.5 MiB stays in m_fill for Finish.
    void Add(const char* data, size_t n) {
        m_bytes += n;
        while (n > 0) {
            const size_t take = std::min(n, kBlock - m_fill.size());
            m_fill.insert(m_fill.end(), reinterpret_cast<const unsigned char*>(data),
                          reinterpret_cast<const unsigned char*>(data) + take);
            data += take;
            n -= take;
            if (m_fill.size() == kBlock) Hand();
        }
    }
    // The digest of every byte added; false when the library failed.
    bool Finish(TMD5& out) {
        // Stop joins the helper after the queue has drained, so the rest in m_fill is digested
        // last and in order, and m_stream has a single user again. No Add may follow.
        Stop(false);
        if (!m_fill.empty()) m_stream.Add(m_fill.data(), m_fill.size());
        return m_stream.Finish(out);
    }
    int64_t Bytes() const { return m_bytes; }

private:
    static constexpr size_t kBlock = 1024 * 1024;
    static constexpr size_t kWaiting = 32;

    void Hand() {
        std::unique_lock<std::mutex> lock(m_lock);
        // This wait is what bounds the memory: the transfer stands still until Run takes a block
        // off the full queue.
        m_room.wait(lock, [&] { return m_queue.size() < kWaiting; });
        m_queue.push_back(std::move(m_fill));
        // A moved-from vector has no guaranteed content, so it is cleared before it serves as the
        // next block.
        m_fill.clear();
        if (!m_spare.empty()) {
            m_fill = std::move(m_spare.back());  // blocks are used again: fresh pages cost more
            m_spare.pop_back();
            m_fill.clear();
        }
        m_fill.reserve(kBlock);
        // The helper starts with the first full block, so small bodies never create a thread. It
        // begins by taking m_lock, which is still held here, and so finds the queue already
        // filled.
        if (!m_thread.joinable()) m_thread = std::thread(&BodyDigest::Run, this);
        m_ready.notify_one();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_ready.wait(lock, [&] { return !m_queue.empty() || m_ending; });
            // With m_ending alone the loop goes on until the queue is empty; with m_discard it
            // leaves the waiting blocks undigested. An empty queue at this point means the end was
            // asked for.
            if (m_queue.empty() || m_discard) return;
            std::vector<unsigned char> block = std::move(m_queue.front());
            m_queue.pop_front();
            m_room.notify_one();
            // The digest is computed without the lock so that Hand can queue further blocks
            // meanwhile. The block was moved out of the queue, so no other thread can reach it.
            lock.unlock();
            m_stream.Add(block.data(), block.size());
            lock.lock();
            m_spare.push_back(std::move(block));
        }
    }
    // Ends the helper: after the waiting blocks are digested, or at once to discard them.
    void Stop(bool discard) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The flags are set under m_lock so that the helper cannot check its condition, miss
            // the change and then sleep through the notification.
            m_ending = true;
            m_discard = discard;
        }
        m_ready.notify_one();
        // Without a started helper there is nothing to join. This also lets the destructor call
        // Stop again after Finish.
        if (m_thread.joinable()) m_thread.join();
    }

    MD5Stream m_stream;  // the helper's while it runs, the caller's once it is joined
    std::vector<unsigned char> m_fill;
    int64_t m_bytes = 0;
    // Guards m_queue, m_spare, m_ending and m_discard. m_fill and m_bytes need no lock, since the
    // helper does not touch them.
    std::mutex m_lock;
    std::condition_variable m_ready, m_room;
    std::deque<std::vector<unsigned char>> m_queue;
    std::vector<std::vector<unsigned char>> m_spare;
    bool m_ending = false;
    bool m_discard = false;
    std::thread m_thread;
};

// Called by libcurl once per header line, which is not NUL-terminated, hence the copy with its
// length. Returning anything but n would abort the transfer. The range kept here is judged by
// BodyCallback at the first body bytes.
size_t HttpDownloader::BodyHeaderCallback(char* data, size_t size, size_t count, void* self) {
    auto* d = static_cast<HttpDownloader*>(self);
    const size_t n = size * count;
    const std::string line(data, n);
    if (StartsWithIC(line, "http/")) {
        d->m_bodyRangeKnown = false;  // a new answer (after a redirect, say)
    } else if (StartsWithIC(line, "content-range:")) {
        d->m_bodyRangeKnown = ParseContentRange(ValueAfter(line, 14), d->m_bodyFirst, d->m_bodyLast);
    }
    return n;
}

bool DownFileWriter::Begin(const std::string& path, enFileFlag mode) {
    if (m_file.Open(path, mode, false)) return true;
    if (g_pTrace) g_pTrace->TraceErrorLn("create file %s failed!", path);
    return false;
}

bool DownFileWriter::Write(const char* data, int length) {
    if (m_file.Write(data, static_cast<unsigned long>(length))) return true;
    if (g_pTrace) g_pTrace->TraceErrorLn("write data to %s failed!", m_file.GetFileName());
    return false;
}

HttpDownloader::HttpDownloader(IHttpDownloaderListener* listener) : m_listener(listener) {
    // Repeated although the static initialiser does it: a downloader built during another source
    // file's static initialisation could come before that one.
    EnsureCurlGlobalInit();
    m_curl = curl_easy_init();
    if (!m_curl && g_pTrace) g_pTrace->TraceErrorLn("CURL init failed");
    std::memset(m_errorBuffer, 0, sizeof(m_errorBuffer));
}

HttpDownloader::~HttpDownloader() {
    // Destroying the digest joins its helper thread, and blocks still waiting are dropped.
    m_digest.reset();
    if (m_curl) curl_easy_cleanup(m_curl);
}

void HttpDownloader::AddForbiddenContentType(const std::string& type) { m_forbidden.insert(ToLower(type)); }

bool HttpDownloader::FireStatus() {
    if (m_listener) m_listener->NotifyHttpStatus(this, &m_cxt);
    return true;
}

bool HttpDownloader::GetCancelDownload() { return m_listener ? m_listener->GetCancelDownload() : false; }

void HttpDownloader::SetDownloadStatus(enDownloadStatus status) {
    if (m_listener) m_listener->SetDownloadStatus(status);
}

void HttpDownloader::ResetLastNetKind(int kind) { s_lastNetKind.store(kind); }

// The length is part of the hashed text, so a file whose length changed gets another partial name:
// a.zip with 1000 bytes hashes "a.zip1000".
std::string HttpDownloader::PartialName(const std::string& name, int64_t contentLength) {
    return MD5Text(name + std::to_string(contentLength)) + ".partial";
}

// libcurl counts just the bytes of the current request, so the resume offset is added to both
// figures: 100 of 400 after an offset of 600 is reported as 700 of 1000.
void HttpDownloader::OnProgress(long long now, long long total) {
    m_cxt.status = 1;
    m_cxt.totalLen = total + m_resumeOffset;
    m_cxt.doneLen = now + m_resumeOffset;
    const TTick t = XGetTickCount();
    const int64_t elapsed = t - m_sampleTime;
    // The speed is renewed at most once per 1000 ticks and keeps its old value between. 500000
    // bytes in 1250 ticks give 500000 * 1000 / 1250 = 400000.
    if (elapsed > 999) {
        m_cxt.speed = (now - m_sampleBytes) * 1000 / elapsed;
        m_sampleTime = t;
        m_sampleBytes = now;
    }
    FireStatus();
}

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. The length is
// checked first because OnProgress adds the resume offset to it, and that sum must not overflow.
int HttpDownloader::ProgressCallback(void* self, int64_t dlTotal, int64_t dlNow, int64_t, int64_t) {
    auto* d = static_cast<HttpDownloader*>(self);
    if (dlTotal > INT64_MAX - d->m_resumeOffset) {
        d->m_bodyFault = "a length past the 64-bit limit";
        return 1;
    }
    d->OnProgress(dlNow, dlTotal);
    if (d->GetCancelDownload()) {
        d->SetDownloadStatus(DOWNLOAD_CANCELLED);
        return 1;
    }
    INetClientHost* host = GetNetClientHost();
    const int kind = host ? host->GetNetStatus() : 0;
    // The exchange stores the new kind and yields the previous one in one step, as downloads on
    // other threads share the value. From Wi-Fi to mobile the listener is told of the change; from
    // mobile to Wi-Fi the transfer ends without a new download status.
    const int last = s_lastNetKind.exchange(kind);
    if (last == 1 && kind == 2) {
        d->SetDownloadStatus(DOWNLOAD_NET_CHANGED);
        return 1;
    }
    if (last == 2 && kind == 1) return 1;
    return 0;
}

// Leaves s_lastNetKind alone, so a network change during the header request is still there for a
// body's progress call to notice.
int HttpDownloader::HeaderProgressCallback(void* self, int64_t, int64_t, int64_t, int64_t) {
    auto* d = static_cast<HttpDownloader*>(self);
    if (!d->GetCancelDownload()) return 0;
    d->SetDownloadStatus(DOWNLOAD_CANCELLED);
    return 1;
}

// Receives the body in chunks; a return other than n makes libcurl stop. The first chunk of each
// request settles whether the answer continues the file, restarts it or is refused, before a byte
// is written.
size_t HttpDownloader::BodyCallback(char* data, size_t size, size_t count, void* self) {
    auto* d = static_cast<HttpDownloader*>(self);
    const size_t n = size * count;
    if (!d->m_restartChecked) {
        d->m_restartChecked = true;
        long code = 0;
        curl_easy_getinfo(d->m_curl, CURLINFO_RESPONSE_CODE, &code);
        // Stays -1 when the server announces no length, which passes the check below.
        curl_off_t announced = -1;
        curl_easy_getinfo(d->m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > INT64_MAX - d->m_resumeOffset) {
            d->m_bodyFault = "a length past the 64-bit limit";
            return 0;
        }
        if (code == 206) {
            // Only a range that starts where the file stops may be appended to it.
            if (!d->m_bodyRangeKnown || d->m_bodyFirst != d->m_resumeOffset) {
                d->m_rangeMismatch = true;
                return 0;
            }
            // Both ends of the range are inclusive: 600 to 999 is 400 bytes.
            d->m_bodyExpected = d->m_bodyLast - d->m_bodyFirst + 1;
        } else if (d->m_resumeOffset > 0 && code == 200) {
            // The server sent the whole file (it changed, or ignores ranges): start over.
            if (!d->m_writer->Begin(d->m_tempPath, FILE_FLAG_WRITE)) return 0;
            // With the offset at zero, the progress figures and the length limit below count from
            // the start of the file again. Every byte now passes through here, so a digest can be
            // taken even though this began as a resume.
            d->m_resumeOffset = 0;
            d->StartDigest();
        }
    }
    // Never more than announced: the probe's length for the whole file, the range's for a part.
    const int64_t body = d->m_bodyBytes + static_cast<int64_t>(n);
    // Checked before writing, so the chunk that goes too far does not reach the file. For a
    // 1000-byte file resumed at 600, more than 400 body bytes are refused. A negative
    // m_bodyExpected or a zero m_fileExpected means unknown and sets no limit.
    if ((d->m_bodyExpected >= 0 && body > d->m_bodyExpected) ||
        (d->m_fileExpected > 0 && body > d->m_fileExpected - d->m_resumeOffset)) {
        d->m_bodyFault = "a body longer than announced";
        return 0;
    }
    if (!d->m_writer->Write(data, static_cast<int>(n))) return 0;
    if (d->m_digest) d->m_digest->Add(data, n);
    d->m_bodyBytes = body;
    return n;
}

void HttpDownloader::CommonSettings(const std::string& url) {
    std::memset(m_errorBuffer, 0, sizeof(m_errorBuffer));
    // libcurl copies the string, so the temporary may die after the call.
    curl_easy_setopt(m_curl, CURLOPT_URL, FormatUrl(url).c_str());
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &HttpDownloader::ProgressCallback);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which matters when downloads run on
    // several threads.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, GetNetProtocolConfig().curlVerbose ? 1L : 0L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, m_connectTimeOut);
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    SetCurlTransferGuards(m_curl, url);
    curl_easy_setopt(m_curl, CURLOPT_FAILONERROR, 1L);
    SetCurlPeerVerification(m_curl);
}

// Turns a transfer that libcurl calls successful into an error unless the status lies in 200 to
// 206. CURLOPT_FAILONERROR covers 400 and above; this also catches, for example, a 304.
int HttpDownloader::ResultOf(int rc) {
    if (rc != CURLE_OK) return rc;
    long code = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code >= 200 && code <= 206 ? 0 : CURLE_HTTP_RETURNED_ERROR;
}

int HttpDownloader::HeaderRequest(const std::string& url, HTTP_RES_INFO& info) {
    CommonSettings(url);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, static_cast<curl_write_callback>(nullptr));
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, httphead::HeaderParser);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &info);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &info);  // headers reach the write function too
    curl_easy_setopt(m_curl, CURLOPT_HEADER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_RANGE, "0-");
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    // The header request reports no progress, but a cancel ends it as it ends the body's.
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &HttpDownloader::HeaderProgressCallback);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    // An empty If-Range never matches, so the answer carries the whole length.
    curl_slist* headers = curl_slist_append(nullptr, "If-Range: \"\"");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(m_curl);
    // libcurl keeps the pointer and not a copy of the list, so the handle must let go of it before
    // the list is freed. BodyRequest follows the same order.
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl_slist_free_all(headers);
    return ResultOf(rc);
}

// Runs after HeaderRequest on the same handle and undoes its header-only options. The bytes go
// through m_writer, which the caller must have set along with m_resumeOffset; the writer parameter
// is not used.
int HttpDownloader::BodyRequest(IDownloadWriter&, const std::string& validator) {
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &HttpDownloader::BodyCallback);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &HttpDownloader::BodyHeaderCallback);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    m_bodyRangeKnown = false;
    m_rangeMismatch = false;
    m_bodyExpected = -1;
    m_bodyBytes = 0;
    m_bodyFault = nullptr;
    curl_easy_setopt(m_curl, CURLOPT_HEADER, 0L);
    // A fresh download asks for "0-", so a 206 is a normal answer there too, and BodyCallback then
    // expects the range to start at 0.
    const std::string range = std::to_string(static_cast<long long>(m_resumeOffset)) + "-";
    curl_easy_setopt(m_curl, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
    // Puts the method back to GET after the HEAD that CURLOPT_NOBODY selected.
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &HttpDownloader::ProgressCallback);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    // A resume names the version it continues; a changed file comes back whole.
    curl_slist* headers = nullptr;
    if (m_resumeOffset > 0 && !validator.empty()) {
        headers = curl_slist_append(nullptr, ("If-Range: " + validator).c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
    }
    m_restartChecked = false;
    const CURLcode rc = curl_easy_perform(m_curl);
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, static_cast<curl_write_callback>(nullptr));
    curl_slist_free_all(headers);
    // Comes before ResultOf because a refusing callback shows up in rc just as a write error or an
    // abort. DownLoad tells the two cases apart by the flags.
    if (m_bodyFault || m_rangeMismatch) return CURLE_PARTIAL_FILE;
    const int result = ResultOf(rc);
    // A body shorter than its range is as incomplete as one cut off.
    if (result == 0 && m_bodyExpected >= 0 && m_bodyBytes != m_bodyExpected) {
        m_bodyFault = "a body shorter than its range";
        return CURLE_PARTIAL_FILE;
    }
    return result;
}

void HttpDownloader::TraceCurlError(int rc) {
    if (!g_pTrace) return;
    g_pTrace->TraceErrorLn("error : %s", curl_easy_strerror(static_cast<CURLcode>(rc)));
    g_pTrace->TraceErrorLn("detail: %s", std::string(m_errorBuffer));
}

// Takes the last path part of the address reached after redirects, without the query, and
// percent-decodes it: /a/my%20b.zip?x=1 gives "my b.zip". An address or path ending in a slash
// gives the fallback. The result may contain separators, so DownLoad passes it through IsSafeName.
std::string HttpDownloader::GetFileNameFromURL(const std::string& fallback) {
    char* effective = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || !effective) return fallback;
    const std::string url = effective;
    if (url.empty() || url.back() == '/') return fallback;
    const size_t q = url.find('?');
    if (q == 0 || (q != std::string::npos && url[q - 1] == '/')) return fallback;
    const size_t end = q == std::string::npos ? url.size() : q;
    const size_t slash = url.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    int outLength = 0;
    char* decoded = curl_easy_unescape(m_curl, url.c_str() + begin, static_cast<int>(end - begin), &outLength);
    if (!decoded) return fallback;
    // The length comes from libcurl, so a decoded NUL stays in the name and IsSafeName can see it.
    std::string name(decoded, static_cast<size_t>(outLength));
    curl_free(decoded);
    return name;
}

// Answers 0 for a failed request as well as for an unknown or unusable length.
int64_t HttpDownloader::GetDownFileLen(const std::string& url) {
    if (!m_curl) return 0;
    HTTP_RES_INFO info;
    return HeaderRequest(url, info) == 0 && info.contentLength > 0 ? info.contentLength : 0;
}

// Dropping the old digest first matters on a restart: bytes of the abandoned body must not count.
// With m_digestOn off, m_digest stays null and the download goes on without one.
void HttpDownloader::StartDigest() {
    m_digest.reset();
    if (m_digestOn) m_digest.reset(new BodyDigest);
}

// Returns 0 on success, a libcurl code for a failed request, or -1 for a refusal or a failed file
// operation. A path ending in a separator names a folder, and the file name then comes from the
// server or the URL.
int HttpDownloader::DownLoad(const std::string& url, const std::string& path) {
    m_digest.reset();
    m_lastDigestKnown = false;
    m_resumeOffset = 0;
    m_fileExpected = 0;
    m_bodyFault = nullptr;
    m_rangeMismatch = false;
    m_sampleTime = XGetTickCount();
    m_sampleBytes = 0;
    m_cxt.Reset();
    if (!m_curl) {
        if (g_pTrace) g_pTrace->TraceErrorLn("curl is null!");
        return -1;
    }

    HTTP_RES_INFO info;
    int rc = HeaderRequest(url, info);
    if (rc != 0) {
        TraceCurlError(rc);
        return rc;
    }
    if (info.contentLength < 0) {
        if (g_pTrace) g_pTrace->TraceErrorLn("server claims a length that does not fit, download refused: %s", url);
        return -1;
    }
    if (m_forbidden.count(info.contentType)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("retrieve wrong content-type: %s", info.contentType);
        return -1;
    }
    // The ETag is preferred and Last-Modified stands in for it. Without either, a partial file
    // cannot be tied to a version and is not continued.
    const std::string validator = !info.etag.empty() ? info.etag : info.lastModified;
    const bool resumable = info.rangesAccepted && !validator.empty();

    const size_t sep = path.find_last_of("/\\");
    const std::string dir = sep == std::string::npos ? std::string() : path.substr(0, sep);
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (name.empty()) {
        name = info.fileName.empty() ? GetFileNameFromURL("TempFile.tmp") : info.fileName;
        if (!IsSafeName(name)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("unsafe file name [%s], download refused", name);
            return -1;
        }
    }
    if (!dir.empty() && !XFS::CreateDirectoryX(dir)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("create directory %s failed", dir);
        return -1;
    }
    info.fileName = name;
    m_cxt.fileName = name;

    const std::string target = dir + "/" + name;
    const std::string digested = name + std::to_string(static_cast<long long>(info.contentLength));
    const std::string tempName = PartialName(name, info.contentLength);
    if (g_pTrace) g_pTrace->TraceLn("Download file name: %s, MD5: %s", digested, tempName.substr(0, 32));
    const std::string temp = dir + "/" + tempName;
    const std::string validatorPath = temp + ".validator";

    // Continue a partial file only when it belongs to the same version of the file and
    // is not longer than it; an unknown length never counts as complete.
    const int64_t partial = XFS::GetFileSize(temp);
    const bool resume = resumable && info.contentLength > 0 && partial >= 0 && partial <= info.contentLength &&
                        ReadText(validatorPath) == validator;

    DownFileWriter writer;
    if (!writer.Begin(temp, resume ? FILE_FLAG_APPEND : FILE_FLAG_WRITE)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("can not open file %s", temp);
        return -1;
    }
    // The validator is stored before the body starts, so a transfer that is cut off leaves both
    // files a later resume needs. For a file that cannot be resumed, an old validator is removed
    // so that it is not paired with the new bytes.
    if (resumable && !resume)
        WriteText(validatorPath, validator);
    else if (!resumable)
        XFS::DeleteFileX(validatorPath);
    m_writer = &writer;
    m_tempPath = temp;
    // A resumed file holds bytes this call does not see: its digest is not taken here.
    if (!resume) StartDigest();

    const int64_t current = writer.GetFileLen();
    m_sampleTime = XGetTickCount();
    m_sampleBytes = 0;
    m_cxt.status = 0;
    FireStatus();

    rc = 0;
    m_fileExpected = info.contentLength;
    if (resume) {
        // A partial file that already has the full length needs no request: rc stays 0 and the
        // file goes straight to the rename.
        if (current < info.contentLength) {
            m_resumeOffset = current;
            rc = BodyRequest(writer, validator);
        }
    } else {
        m_resumeOffset = 0;
        rc = BodyRequest(writer, std::string());
    }
    // BodyRequest clears the flag at its start, so this makes one further attempt. A second
    // mismatch sets it again and the download fails with CURLE_PARTIAL_FILE.
    if (m_rangeMismatch) {
        // The answer's range does not continue the file: fetch it whole instead of splicing.
        if (g_pTrace)
            g_pTrace->TraceLn("range of the answer does not start at %lld, %s is fetched whole",
                              static_cast<long long>(m_resumeOffset), name);
        m_resumeOffset = 0;
        StartDigest();
        rc = writer.Begin(temp, FILE_FLAG_WRITE) ? BodyRequest(writer, std::string()) : -1;
        if (m_rangeMismatch && g_pTrace) g_pTrace->TraceErrorLn("range of the answer is not the one asked for");
    }
    const int64_t received = writer.GetFileLen();
    // Checks the file on disk and not just the request's bytes. This catches a short answer with
    // status 200, for which BodyRequest has no range to compare with.
    if (rc == 0 && info.contentLength > 0 && received != info.contentLength) {
        m_bodyFault = received < info.contentLength ? "a body shorter than announced" : "a body longer than announced";
        rc = CURLE_PARTIAL_FILE;
    }
    if (m_bodyFault && g_pTrace)
        g_pTrace->TraceErrorLn("%s: %s, the file is not taken", name, std::string(m_bodyFault));
    if (rc != CURLE_ABORTED_BY_CALLBACK) m_cxt.status = 2;
    m_cxt.doneLen = writer.GetFileLen();
    FireStatus();
    // Read while the writer is still open; the decision to keep the partial file and the digest
    // check both rest on it.
    const int64_t written = writer.GetFileLen();
    writer.End();
    // The writer is a local object, so the pointer must not outlive this call.
    m_writer = nullptr;

    if (rc != 0) {
        m_digest.reset();
        // Keep only what a later call can continue: a resumable file that is still short.
        const bool resumableLater =
            resumable && info.contentLength > 0 && written > 0 && written < info.contentLength;
        // With 400 of 1000 bytes written, the partial file and its validator both stay, as the
        // next call needs the pair. An empty or full-length file is deleted with its validator.
        if (!resumableLater) {
            if (!XFS::DeleteFileX(temp) && g_pTrace) g_pTrace->TraceErrorLn("delete file %s failed", temp);
            XFS::DeleteFileX(validatorPath);
        }
        TraceCurlError(rc);
        return rc;
    }
    // Flushed and renamed over the old file: a crash leaves the old file or the new one.
    // The digest's helper goes on meanwhile.
    if (!XFS::ReplaceFileX(temp, target)) {
        // The partial file and its validator stay in place, so a later call for the same version
        // finds the full length and only repeats the rename.
        m_digest.reset();
        if (g_pTrace) g_pTrace->TraceErrorLn("move file %s to %s failed", temp, target);
        return -1;
    }
    // Deleted only after the rename: had it gone first, a failed rename would leave a complete
    // partial file that no later call could accept.
    XFS::DeleteFileX(validatorPath);
    if (m_digest) {
        TMD5 digest;
        // Finish waits for the helper. The byte count must equal the file's length, or the digest
        // would describe something other than the file. A download that was truly resumed has no
        // m_digest and leaves m_lastDigestKnown false.
        m_lastDigestKnown = m_digest->Finish(digest) && m_digest->Bytes() == written;
        if (m_lastDigestKnown) m_lastDigest = digest;
        m_digest.reset();
    }
    return 0;
}
