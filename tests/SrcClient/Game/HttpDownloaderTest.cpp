/*
 * Runs HttpDownloader against server processes on the local machine and checks the stored file,
 * the partial file, the server's request log, the trace and the listener's records. The fixture
 * gives a test a fresh folder and a server whose behaviour is chosen by the URL or, for the
 * stalling peer, by Fault. Resume tests work in pairs of calls: the first is cut and leaves a
 * partial file with its validator beside it, the second must continue it or start over. The
 * writable path, network host, last network kind and protocol settings are process-wide, so the
 * fixtures and tests set and reset them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Crypt/CryptService.h"
#include "HttpDownloader.h"
#include "HttpHeadParse.h"
#include "Engine/FileUtils.h"
#include "INetClientHost.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"

using namespace nettest;

namespace {

// Builds the body the tests expect from the server. The i / 251 term breaks the 256-byte period of
// i * 7, so a piece written 256 bytes too early or late shows; byte 251 of version 0 is (1757 + 1)
// % 256 = 222. Raising the version by one changes every byte, so a file mixed from two versions
// shows too.
std::string Content(size_t size, int version) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 7 + i / 251 + size_t(version)) % 256);
    return s;
}

// A file that cannot be opened reads as an empty string, so a match with non-empty content also
// proves that the file exists, and a missing partial file has size 0.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Does not make the folder and reports no failure: a test has to create the folder first.
void WriteFile(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Stores the progress records by value, so a test can read the whole sequence after DownLoad has
// returned. Status 0 comes first, 1 marks progress and 2 the finished file.
struct Listener : IHttpDownloaderListener {
    std::vector<HttpDownCxt> records;
    std::vector<int> statuses;
    int64_t cancelAfter = -1;  // cancel once this many bytes are done
    void NotifyHttpStatus(HttpDownloader*, HttpDownCxt* cxt) override { records.push_back(*cxt); }
    // Decides from the newest record: with cancelAfter 20000 the answer turns true at the first
    // record of 20000 bytes or more. The default of -1 and an empty record list both mean no
    // cancel.
    bool GetCancelDownload() override {
        return cancelAfter >= 0 && !records.empty() && records.back().doneLen >= cancelAfter;
    }
    void SetDownloadStatus(enDownloadStatus s) override { statuses.push_back(s); }
};

// A scripted network kind: answers kinds[i] at the i-th query, then the last one.
struct NetHost : INetClientHost {
    std::vector<int> kinds;
    std::atomic<size_t> calls{0};
    int GetNetStatus() override {
        // The index stops at the last entry: {1, 1, 1, 2} answers 1 three times and 2 from the
        // fourth query on. The test for an empty list keeps size() - 1 from wrapping round.
        const size_t i = calls++;
        return kinds.empty() ? 0 : kinds[std::min(i, kinds.size() - 1)];
    }
    ITimeAxis* GetTimeAxis() override { return nullptr; }
    bool HasScript() override { return false; }
    void RunScriptFunc_sii(const std::string&, const std::string&, int, int) override {}
};

class DownloaderTest : public ::testing::Test {
protected:
    // The server has to run before its port can go into base, and the folder, named after the
    // test, is wiped before it becomes the writable path that relative destinations are taken
    // from. The last network kind is static in HttpDownloader and would otherwise carry over from
    // the test before.
    void SetUp() override {
        fixture = std::make_unique<PeerProcess>(std::vector<std::string>{PeerScript("http_fixture.py"), "60"});
        base = "http://127.0.0.1:" + std::to_string(fixture->Port());
        root = TestTmp() + "/dl_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str());
        engine::FileUtils::getInstance()->setWritablePath(root);
        HttpDownloader::ResetLastNetKind(0);
        dl.AddForbiddenContentType("text/html");
        dl.AddForbiddenContentType("text/vnd.wap.wml");
    }
    void TearDown() override { SetNetClientHost(nullptr); }
    // With clear left on, the next call shows just the requests made after this one. Tests call it
    // and drop the result to set aside the requests of a first download.
    std::string Log(bool clear = true) {
        HttpDownloader probe(nullptr);
        HttpClientLog l;
        return l.Get(base, clear);
    }
    struct HttpClientLog {
        // Reads the log through a separate Python process, so the downloader under test takes no
        // part in fetching the evidence. If the process cannot be started the result is empty.
        std::string Get(const std::string& base, bool clear) {
            std::string out;
            std::string cmd = "/usr/bin/python3 -c \"import urllib.request,sys;sys.stdout.write(urllib.request."
                              "urlopen('" + base + "/log" + (clear ? "?clear=1" : "") + "').read().decode())\"";
            FILE* p = popen(cmd.c_str(), "r");
            char buf[4096];
            size_t n;
            while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            if (p) pclose(p);
            return out;
        }
    };
    std::string Partial(const std::string& dir, const std::string& name, int64_t len) {
        return root + dir + "/" + HttpDownloader::PartialName(name, len);
    }

    RecordingTrace trace;
    std::unique_ptr<PeerProcess> fixture;
    std::string base, root;
    // Declared before dl, which holds its address: members are destroyed in reverse order, so the
    // listener outlives the downloader.
    Listener listener;
    HttpDownloader dl{&listener};
};

// A validator goes back to the server in an If-Range line: one with a control character
// could add request lines of its own, so it counts as none (the file is fetched whole).
TEST(DownloaderHead, ValidatorsWithControlCharactersAreRefused) {
    RecordingTrace trace;
    struct Case {
        const char* line;
        const char* etag;
        const char* lastModified;
    } cases[] = {
        {"ETag: \"5a-3\"\r\n", "\"5a-3\"", ""},
        {"ETag: \"a\rX-Injected: 1\"\r\n", "", ""},
        {"etag: \"a\x01\"\r\n", "", ""},
        {"Last-Modified: Sun, 27 Dec 2026 10:00:00 GMT\r\n", "", "Sun, 27 Dec 2026 10:00:00 GMT"},
        {"Last-Modified: Sun\x7f\r\n", "", ""},
    };
    // A new HTTP_RES_INFO for each line keeps a validator accepted in one case from showing up in
    // the next. The refused bytes are a carriage return, 0x01 and 0x7f; the last one would slip
    // through a check that looks only for values below 0x20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HTTP_RES_INFO info;
        httphead::ParseHeaderLine(c.line, info);
        EXPECT_EQ(info.etag, c.etag);
        EXPECT_EQ(info.lastModified, c.lastModified);
    }
    EXPECT_TRUE(TraceHas(trace, "ETag with a control character ignored: the file is not resumed"));
}

// Pins the result as a fixed string. A partial file is found again by this name, so a change to
// how it is formed would orphan the unfinished downloads already on a disk.
TEST(DownloaderNames, PartialNameIsTheMd5OfNameAndLength) {
    EXPECT_EQ(HttpDownloader::PartialName("patch.zip", 1234), "6BD8E38E412CBFC5A6BE1E321A75E60D.partial");
}

TEST_F(DownloaderTest, FreshDownloadWithoutRangesFetchesTheWholeFile) {
    const std::string url = base + "/file/a.bin?size=70000";
    ASSERT_EQ(dl.DownLoad(url, "Update/a.bin"), 0);
    EXPECT_EQ(ReadFile(root + "Update/a.bin"), Content(70000, 0));
    EXPECT_FALSE(Exists(Partial("Update", "a.bin", 70000)));
    // The digest is taken over name and length joined as text, here a.bin70000; substr(0, 32) cuts
    // the .partial ending off the 32 hex digits.
    EXPECT_TRUE(TraceHas(trace, "Download file name: a.bin70000, MD5: " +
                          HttpDownloader::PartialName("a.bin", 70000).substr(0, 32)));
    const std::string log = Log();
    EXPECT_NE(log.find("HEAD /file/a.bin?size=70000 range=bytes=0- if-range=\"\""), std::string::npos) << log;
    EXPECT_NE(log.find("GET /file/a.bin?size=70000 range=bytes=0- if-range=-"), std::string::npos) << log;
    ASSERT_GE(listener.records.size(), 2u);
    EXPECT_EQ(listener.records.front().status, 0);
    EXPECT_EQ(listener.records.back().status, 2);
    EXPECT_EQ(listener.records.back().doneLen, 70000);
    EXPECT_EQ(listener.records.back().fileName, "a.bin");
}

// With the digest on, a file's MD5 comes from its bytes as they were written: known for a
// file fetched whole (under one block, over several, or a resume answered with the whole
// file), unknown for a cut transfer, a resumed file, or with the digest off.
TEST_F(DownloaderTest, DigestWhileWritingIsTheFilesOwnOrUnknown) {
    CryptSerivce crypt;
    auto fileMd5 = [&](const std::string& rel) { return crypt.CalculateMD5FromFile(rel.c_str()).toString(); };
    dl.SetDigestWhileWriting(true);
    TMD5 d;
    // The larger size is 2.5 MiB plus 5 bytes, so the file does not end on a power-of-two block
    // boundary.
    for (const char* size : {"70000", "2621445"}) {
        const std::string name = std::string("w") + size + ".bin";
        ASSERT_EQ(dl.DownLoad(base + "/file/" + name + "?size=" + size, "g/" + name), 0);
        ASSERT_TRUE(dl.LastFileMD5(d)) << size;
        EXPECT_EQ(d.toString(), fileMd5("g/" + name)) << size;
    }
    const std::string q = "?size=1500000&ranges=1&etag=1";
    ASSERT_NE(dl.DownLoad(base + "/file/r.bin" + q + "&drop=600000", "g/r.bin"), 0);
    // d still holds the digest of the file before, so the return value alone says whether it
    // belongs to this download.
    EXPECT_FALSE(dl.LastFileMD5(d));
    ASSERT_EQ(dl.DownLoad(base + "/file/r.bin" + q, "g/r.bin"), 0);
    EXPECT_EQ(ReadFile(root + "g/r.bin"), Content(1500000, 0));
    // The second call wrote just the bytes after the cut and did not see the first part, so the
    // digest stays unknown although the file is complete.
    EXPECT_FALSE(dl.LastFileMD5(d));
    ASSERT_NE(dl.DownLoad(base + "/file/i.bin" + q + "&drop=600000", "g/i.bin"), 0);
    // ignorerange makes the server answer the resume with the whole file. Writing starts again at
    // byte 0, so the digest covers all of it.
    ASSERT_EQ(dl.DownLoad(base + "/file/i.bin" + q + "&version=0&ignorerange=1", "g/i.bin"), 0);
    ASSERT_TRUE(dl.LastFileMD5(d));
    EXPECT_EQ(d.toString(), fileMd5("g/i.bin"));
    dl.SetDigestWhileWriting(false);
    ASSERT_EQ(dl.DownLoad(base + "/file/o.bin?size=70000", "g/o.bin"), 0);
    EXPECT_FALSE(dl.LastFileMD5(d));
}

// A cut connection leaves the partial file; the next call continues it from its length
// and names the version it continues.
TEST_F(DownloaderTest, DroppedTransferResumesWithIfRange) {
    // Either an ETag or a Last-Modified date may serve as the If-Range value. The second call's
    // URL lacks drop, yet it finds the partial file, because the query is no part of the partial
    // name.
    for (const char* validator : {"etag=1", "lm=1"}) {
        const std::string q = std::string("?size=90000&ranges=1&") + validator;
        ASSERT_NE(dl.DownLoad(base + "/file/r.bin" + q + "&drop=30000", "d/r.bin"), 0) << validator;
        const std::string partial = Partial("d", "r.bin", 90000);
        ASSERT_EQ(ReadFile(partial).size(), 30000u) << validator;
        EXPECT_TRUE(TraceHas(trace, "error : ", TL_ERROR));
        Log();
        listener.records.clear();
        ASSERT_EQ(dl.DownLoad(base + "/file/r.bin" + q, "d/r.bin"), 0) << validator;
        EXPECT_EQ(ReadFile(root + "d/r.bin"), Content(90000, 0)) << validator;
        EXPECT_FALSE(Exists(partial));
        const std::string log = Log();
        const std::string want = std::string(validator) == "etag=1" ? "if-range=\"v0-90000\"" : "if-range=Wed, 01 Jan";
        EXPECT_NE(log.find("GET /file/r.bin" + q + " range=bytes=30000- " + want), std::string::npos) << log;
        bool sawResumedProgress = false;
        // Progress of a resumed download counts from the start of the file: totalLen is the full
        // 90000, not the 60000 bytes still to fetch.
        for (auto& r : listener.records)
            if (r.status == 1 && r.totalLen == 90000 && r.doneLen >= 30000) sawResumedProgress = true;
        EXPECT_TRUE(sawResumedProgress);
    }
}

// A partial file of another version of the same length is never spliced: with a changed
// validator, or with a server that answers a resume with the whole file.
TEST_F(DownloaderTest, ChangedFileIsFetchedWholeInsteadOfSpliced) {
    const std::string q = "?size=50000&ranges=1&etag=1";
    ASSERT_NE(dl.DownLoad(base + "/file/c.bin" + q + "&version=0&drop=20000", "c.bin"), 0);
    ASSERT_EQ(dl.DownLoad(base + "/file/c.bin" + q + "&version=1", "c.bin"), 0);
    EXPECT_EQ(ReadFile(root + "c.bin"), Content(50000, 1));
    // The request for the new version starts at byte 0 and names no validator. The &version=1 in
    // the searched text keeps the first, cut request from matching.
    EXPECT_NE(Log().find("GET /file/c.bin" + q + "&version=1 range=bytes=0- if-range=-"), std::string::npos);

    // Here the content is unchanged and only the form of the answer differs. Appending it to the
    // 20000 bytes kept would give 70000 bytes, which the comparison catches.
    ASSERT_NE(dl.DownLoad(base + "/file/i.bin" + q + "&drop=20000", "i.bin"), 0);
    ASSERT_EQ(dl.DownLoad(base + "/file/i.bin" + q + "&version=0&ignorerange=1", "i.bin"), 0);
    EXPECT_EQ(ReadFile(root + "i.bin"), Content(50000, 0));
}

TEST_F(DownloaderTest, PartialFileThatIsCompleteIsMovedWithoutABodyRequest) {
    const std::string q = "?size=4000&ranges=1&etag=1";
    ASSERT_NE(dl.DownLoad(base + "/file/k.bin" + q + "&drop=1000", "k/k.bin"), 0);
    const std::string partial = Partial("k", "k.bin", 4000);
    // The cut download has left its validator beside the partial file. Only the data is replaced,
    // by all 4000 bytes, as if the process had stopped between the last write and the move.
    WriteFile(partial, Content(4000, 0));
    Log();
    ASSERT_EQ(dl.DownLoad(base + "/file/k.bin" + q, "k/k.bin"), 0);
    EXPECT_EQ(ReadFile(root + "k/k.bin"), Content(4000, 0));
    EXPECT_EQ(Log().find("GET "), std::string::npos);
}

// Without a length every partial file would look complete: it is fetched afresh.
TEST_F(DownloaderTest, UnknownLengthNeverCountsAPartialAsComplete) {
    const std::string q = "?size=3000&ranges=1&etag=1&nolength=1";
    // An unknown length goes into the partial name as 0. The planted validator has the form the
    // server uses for version 0 and 3000 bytes, so it gives no reason to reject the file; only the
    // missing length does, as these five bytes are not fewer than 0.
    WriteFile(root + HttpDownloader::PartialName("n.bin", 0), "stale");
    WriteFile(root + HttpDownloader::PartialName("n.bin", 0) + ".validator", "\"v0-3000\"");
    ASSERT_EQ(dl.DownLoad(base + "/file/n.bin" + q, "n.bin"), 0);
    EXPECT_EQ(ReadFile(root + "n.bin"), Content(3000, 0));
}

TEST_F(DownloaderTest, ForbiddenContentTypeTouchesNothing) {
    // The type arrives in capitals with a charset, while the forbidden entry is a bare lower-case
    // text/html: the comparison has to ignore case and parameters. The refusal comes before the
    // target folder is made.
    ASSERT_EQ(dl.DownLoad(base + "/file/p.html?size=10&ctype=TEXT/HTML;%20charset=utf-8", "newdir/p.html"), -1);
    EXPECT_TRUE(TraceHas(trace, "retrieve wrong content-type: text/html", TL_ERROR));
    EXPECT_FALSE(Exists(root + "newdir"));
}

// Names from the server or the URL are taken only as one plain name inside the folder.
TEST_F(DownloaderTest, NamesFromServerOrUrl) {
    struct Case {
        std::string query;  // after /file/
        std::string stored; // empty: refused
    };
    // The first two names come from the Content-Disposition header, quoted and unquoted, the third
    // from the URL with %20 decoded, and an empty URL name falls back to TempFile.tmp. The refused
    // ones contain .., a slash or a backslash. Some are sent as %2F or %2e, so the check has to
    // look at the decoded name.
    const std::vector<Case> cases = {
        {"x.bin?size=10&cd=attachment&cdname=a%20b.zip&quote=1", "a b.zip"},
        {"x.bin?size=10&cd=inline&cdname=plain.dat", "plain.dat"},
        {"patch%20one.zip?size=10", "patch one.zip"},
        {"?size=10", "TempFile.tmp"},
        {"x.bin?size=10&cd=attachment&cdname=../evil.zip&quote=1", ""},
        {"x.bin?size=10&cd=attachment&cdname=..", ""},
        {"x.bin?size=10&cd=inline&cdname=sub%5Cevil.zip", ""},
        {"..%2Fescape.bin?size=10", ""},
        {"%2e%2e?size=10", ""},
    };
    for (const auto& c : cases) {
        std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "dest'").c_str());
        // The trailing slash leaves the file name to the server or the URL. From dest/,
        // ../evil.zip and ../escape.bin would land directly in root, which is where the refused
        // cases look.
        const int rc = dl.DownLoad(base + "/file/" + c.query, "dest/");
        if (c.stored.empty()) {
            EXPECT_EQ(rc, -1) << c.query;
            EXPECT_TRUE(TraceHas(trace, "download refused", TL_ERROR)) << c.query;
            EXPECT_FALSE(Exists(root + "escape.bin") || Exists(root + "evil.zip")) << c.query;
        } else {
            EXPECT_EQ(rc, 0) << c.query;
            EXPECT_EQ(ReadFile(root + "dest/" + c.stored), Content(10, 0)) << c.query;
        }
    }
}

TEST_F(DownloaderTest, HttpErrorsAndRedirects) {
    // Transfer errors come back as libcurl's own codes, 22 being an HTTP error status, while -1
    // marks a refusal by the downloader itself.
    EXPECT_EQ(dl.DownLoad(base + "/status/404", "e/x.bin"), 22);
    EXPECT_TRUE(TraceHas(trace, "error : HTTP response code said error", TL_ERROR));
    EXPECT_TRUE(TraceHas(trace, "detail: ", TL_ERROR));
    EXPECT_FALSE(Exists(root + "e"));

    const std::string target = base + "/file/moved.bin?size=500";
    // With a bare folder as destination the name comes from the URL the redirect ended at, not
    // from the one first asked for.
    EXPECT_EQ(dl.DownLoad(base + "/redirect?to=" + target, "m/"), 0);
    EXPECT_EQ(ReadFile(root + "m/moved.bin"), Content(500, 0));
    // Only http and https redirects are followed.
    EXPECT_NE(dl.DownLoad(base + "/redirect?to=file:///etc/hostname", "f/"), 0);
    EXPECT_FALSE(Exists(root + "f/hostname"));
}

TEST_F(DownloaderTest, CancelKeepsThePartialFile) {
    listener.cancelAfter = 20000;
    // The body comes in 100 small delayed chunks, which leaves time for the cancel at 20000 bytes
    // to take effect before the end. 42 is libcurl's code for a transfer aborted by a callback.
    const std::string q = "?size=400000&ranges=1&etag=1&chunk=4000&delay=10";
    EXPECT_EQ(dl.DownLoad(base + "/file/slow.bin" + q, "s/slow.bin"), 42);
    EXPECT_EQ(listener.statuses, std::vector<int>{DOWNLOAD_CANCELLED});
    const size_t kept = ReadFile(Partial("s", "slow.bin", 400000)).size();
    EXPECT_GE(kept, 20000u);
    EXPECT_LT(kept, 400000u);
    EXPECT_NE(listener.records.back().status, 2) << "an aborted download reports no end";
}

TEST_F(DownloaderTest, ProgressCarriesSpeedSamples) {
    const std::string q = "?size=300000&chunk=10000&delay=50";
    ASSERT_EQ(dl.DownLoad(base + "/file/sp.bin" + q, "sp.bin"), 0);
    // The highest sample is taken, so records without a speed do no harm. The limits are wide
    // because timing varies with the load of the machine, yet they are only a factor of 40 apart,
    // so a unit wrong by 1000 still fails.
    int64_t speed = 0;
    for (auto& r : listener.records)
        if (r.status == 1) speed = std::max(speed, r.speed);
    EXPECT_GT(speed, 50000);
    EXPECT_LT(speed, 2000000);
}

// Wi-Fi to mobile aborts with status 6; mobile to Wi-Fi aborts without a status.
TEST_F(DownloaderTest, NetworkKindSwitchAbortsTheTransfer) {
    struct Case {
        std::vector<int> kinds;
        std::vector<int> statuses;
    };
    // Both directions return 42, so the list of statuses is what tells them apart.
    const std::vector<Case> cases = {{{1, 1, 1, 2}, {DOWNLOAD_NET_CHANGED}}, {{2, 2, 2, 1}, {}}};
    const std::string q = "?size=200000&chunk=2000&delay=5";
    for (const auto& c : cases) {
        NetHost host;
        host.kinds = c.kinds;
        SetNetClientHost(&host);
        // The last kind seen outlives a download; without the reset, the first query of a case
        // could be compared with the final kind of the case before.
        HttpDownloader::ResetLastNetKind(0);
        listener.statuses.clear();
        EXPECT_EQ(dl.DownLoad(base + "/file/w.bin" + q, "w.bin"), 42);
        EXPECT_EQ(listener.statuses, c.statuses);
        // host ends with this pass of the loop, so its address must not stay registered.
        SetNetClientHost(nullptr);
    }
    // A steady kind downloads to the end.
    NetHost steady;
    steady.kinds = {1};
    SetNetClientHost(&steady);
    EXPECT_EQ(dl.DownLoad(base + "/file/w.bin" + q, "w.bin"), 0);
}

// A failed download that cannot be continued (the server has no ranges) leaves nothing.
TEST_F(DownloaderTest, AFailureLeavesNoPartialFileThatCannotBeResumed) {
    // The URL lacks ranges=1, which is what separates this cut download from the ones whose
    // partial file is kept.
    EXPECT_NE(dl.DownLoad(base + "/file/u.bin?size=50000&drop=20000", "u/u.bin"), 0);
    EXPECT_FALSE(Exists(Partial("u", "u.bin", 50000)));
    EXPECT_FALSE(Exists(root + "u/u.bin"));
}

// A peer whose answers contradict what it announced.
class HostileDownloadTest : public DownloaderTest {
protected:
    void SetUp() override {
        DownloaderTest::SetUp();
        hostile = std::make_unique<PeerProcess>(
            std::vector<std::string>{SourceDir() + "/tests/SrcClient/Game/peers/hostile_http.py", "60"});
        hbase = "http://127.0.0.1:" + std::to_string(hostile->Port());
    }
    // The content the hostile peer serves: byte 1000 is 1000 % 251 = 247, while byte 0 is 0, so a
    // body written at the wrong one of these offsets shows.
    static std::string Bytes(size_t size) {
        std::string s(size, '\0');
        for (size_t i = 0; i < size; ++i) s[i] = char(i % 251);
        return s;
    }
    // A partial file of the first bytes, started with the peer's validator.
    void StartedPartial(const std::string& name, int64_t size, size_t have) {
        // Both files are needed: the validator is what the resume names in If-Range. The folder h
        // must exist already, as WriteFile does not make it.
        WriteFile(Partial("h", name, size), Bytes(have));
        WriteFile(Partial("h", name, size) + ".validator", "\"h\"");
    }
    std::string HostileLog() { return HttpClientLog().Get(hbase, true); }

    std::unique_ptr<PeerProcess> hostile;
    std::string hbase;
};

TEST_F(HostileDownloadTest, ARangeThatDoesNotContinueTheFileIsFetchedWhole) {
    std::system(("mkdir -p '" + root + "h'").c_str());
    StartedPartial("w.bin", 5000, 1000);
    // One call makes both requests found in the log below: the resume from 1000, whose answer
    // starts elsewhere, and then a GET from byte 0.
    ASSERT_EQ(dl.DownLoad(hbase + "/wrongstart/w.bin?size=5000", "h/w.bin"), 0);
    EXPECT_EQ(ReadFile(root + "h/w.bin"), Bytes(5000));
    EXPECT_TRUE(TraceHas(trace, "range of the answer does not start at 1000, w.bin is fetched whole"));
    const std::string log = HostileLog();
    EXPECT_NE(log.find("GET /wrongstart/w.bin?size=5000 range=bytes=1000- if-range=\"h\""), std::string::npos) << log;
    EXPECT_NE(log.find("GET /wrongstart/w.bin?size=5000 range=bytes=0- if-range=-"), std::string::npos) << log;

    // A server that never answers the range asked for gets no file.
    EXPECT_EQ(dl.DownLoad(hbase + "/alwayswrong/a.bin?size=5000", "h/a.bin"), 18);
    EXPECT_FALSE(Exists(root + "h/a.bin"));
    EXPECT_TRUE(TraceHas(trace, "range of the answer is not the one asked for", TL_ERROR));
}

TEST_F(HostileDownloadTest, BodiesThatDifferFromTheAnnouncedLengthAreNotTaken) {
    std::system(("mkdir -p '" + root + "h'").c_str());
    // A body that is too short leaves a correct beginning, 4990 of 5000 bytes, which can be
    // resumed. One that is too long leaves nothing, and a range with an impossible length leaves
    // the earlier 1000 bytes untouched. All four return 18, libcurl's code for a partial file.
    struct Case {
        const char* mode;
        size_t partialBefore;  // 0: a fresh download
        const char* fault;
        size_t partialAfter;   // 0: none left
    } cases[] = {
        {"short", 0, "a body shorter than announced", 4990},
        {"long", 0, "a body longer than announced", 0},
        {"shortrange", 1000, "a body shorter than its range", 4990},
        {"hugerange", 1000, "a length past the 64-bit limit", 1000},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.mode) + ".bin";
        if (c.partialBefore) StartedPartial(name, 5000, c.partialBefore);
        EXPECT_EQ(dl.DownLoad(hbase + "/" + c.mode + "/" + name + "?size=5000", "h/" + name), 18) << c.mode;
        EXPECT_FALSE(Exists(root + "h/" + name)) << c.mode;
        EXPECT_TRUE(TraceHas(trace, name + ": " + c.fault + ", the file is not taken", TL_ERROR)) << c.mode;
        const std::string partial = Partial("h", name, 5000);
        if (c.partialAfter) {
            EXPECT_EQ(ReadFile(partial), Bytes(c.partialAfter)) << c.mode << ": kept for a resume";
        } else {
            EXPECT_FALSE(Exists(partial)) << c.mode;
        }
    }
    // The short file resumes from where it stopped once the server answers right.
    EXPECT_EQ(dl.DownLoad(hbase + "/good/short.bin?size=5000", "h/short.bin"), 0);
    EXPECT_EQ(ReadFile(root + "h/short.bin"), Bytes(5000));
    // The path changed from /short/ to /good/, but name and length did not, so the partial file is
    // found and just the last 10 bytes are fetched.
    EXPECT_NE(HostileLog().find("GET /good/short.bin?size=5000 range=bytes=4990- if-range=\"h\""), std::string::npos);
}

TEST_F(HostileDownloadTest, ALengthPastSixtyFourBitsIsRefused) {
    // The refusal comes before the folder h is made, so this test does not create it beforehand.
    EXPECT_EQ(dl.DownLoad(hbase + "/hugeprobe/x.bin?size=10", "h/x.bin"), -1);
    EXPECT_TRUE(TraceHas(trace, "server claims a length that does not fit, download refused", TL_ERROR));
    EXPECT_FALSE(Exists(root + "h"));
    EXPECT_EQ(dl.GetDownFileLen(hbase + "/hugeprobe/x.bin?size=10"), 0);
}

// A peer that stalls: silent on the header request, a byte a second on the body, or
// stopping after some bytes. Each ends at the stall limit with libcurl's time-out, and the
// bytes kept are resumed by the next call.
class StalledDownloadTest : public DownloaderTest {
protected:
    // The base SetUp wipes root, so the served folder can be made below it only afterwards. The
    // stall limit of 2 seconds is a process-wide setting, which TearDown puts back to the
    // defaults.
    void SetUp() override {
        DownloaderTest::SetUp();
        folder = root + "served";
        std::system(("mkdir -p '" + folder + "'").c_str());
        WriteFile(folder + "/pkg.bin", Content(50000, 3));
        peer = std::make_unique<FaultyPeer>(folder);
        NetProtocolConfig net;
        net.stallSeconds = 2;
        SetNetProtocolConfig(net);
    }
    void TearDown() override {
        SetNetProtocolConfig(NetProtocolConfig());
        DownloaderTest::TearDown();
    }
    // The download's result and whether it ended well within a limit far above the stall's.
    int TimedDownLoad(const std::string& path, const std::string& dest, bool* inTime) {
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = dl.DownLoad(peer->Base() + path, dest);
        *inTime = std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30);
        return rc;
    }
    std::string folder;
    std::unique_ptr<FaultyPeer> peer;
};

TEST_F(StalledDownloadTest, StallsEndAtTheLimitAndTheRetryResumes) {
    // For trickle, 1 stands for at least one byte, because the count depends on timing. The 20000
    // bytes are compared exactly.
    struct Case {
        const char* mode;
        size_t kept;  // bytes of the partial file left for the retry
    } cases[] = {{"silent", 0}, {"trickle", 1}, {"stall:20000", 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::system(("rm -rf '" + root + "d'").c_str());
        ASSERT_TRUE(peer->Fault("/pkg.bin", c.mode));
        bool inTime = false;
        EXPECT_EQ(TimedDownLoad("/pkg.bin", "d/pkg.bin", &inTime), 28);
        EXPECT_TRUE(inTime);
        EXPECT_TRUE(TraceHas(trace, "error : Timeout was reached", TL_ERROR));
        EXPECT_FALSE(Exists(root + "d/pkg.bin"));
        const std::string partial = Partial("d", "pkg.bin", 50000);
        if (c.kept > 1) {
            EXPECT_EQ(ReadFile(partial), Content(50000, 3).substr(0, c.kept));
        } else if (c.kept == 1) {
            EXPECT_GE(ReadFile(partial).size(), 1u);
        }
        // The retry asks for the rest only and the file is whole.
        const size_t have = ReadFile(partial).size();
        EXPECT_EQ(TimedDownLoad("/pkg.bin", "d/pkg.bin", &inTime), 0);
        const std::string ranges = peer->Ranges("/pkg.bin");
        // Ranges separates its entries by commas, and the last one belongs to the retry. With a
        // single entry rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken.
        EXPECT_EQ(ranges.substr(ranges.rfind(',') + 1), "bytes=" + std::to_string(have) + "-") << ranges;
        EXPECT_EQ(ReadFile(root + "d/pkg.bin"), Content(50000, 3));
        EXPECT_FALSE(Exists(partial));
    }
}

TEST_F(StalledDownloadTest, ACancelEndsTheHeaderRequestToo) {
    ASSERT_TRUE(peer->Fault("/pkg.bin", "silent"));
    // Says yes from the first query on. Listener would wait for a record, and a silent header
    // request may bring none.
    struct Cancel : Listener {
        bool GetCancelDownload() override { return true; }
    } cancel;
    NetProtocolConfig net;
    // Raised past the 30 second bound below, so that a quick return can come from the cancel alone
    // and not from the stall limit.
    net.stallSeconds = 60;
    SetNetProtocolConfig(net);
    HttpDownloader d(&cancel);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(d.DownLoad(peer->Base() + "/pkg.bin", "c/pkg.bin"), 42);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(cancel.statuses, std::vector<int>{DOWNLOAD_CANCELLED});
}

// A transfer that started on https follows redirects on https only.
TEST_F(StalledDownloadTest, HttpsIsNeverRedirectedToAnotherScheme) {
    const std::string certs = root + "certs";
    ASSERT_TRUE(MakeTestCertificates(certs)) << ReadFile(certs + "/openssl.log");
    // This config replaces the one from SetUp, its 2 second stall limit included. The CA file lets
    // the certificate made for this test be verified.
    NetProtocolConfig net;
    net.caFile = certs + "/ca.pem";
    SetNetProtocolConfig(net);
    FaultyPeer tls(folder, certs + "/server.pem", certs + "/server.key");
    ASSERT_TRUE(tls.Fault("/to-http.bin", "redirect:" + peer->Base() + "/pkg.bin", 0));
    ASSERT_TRUE(tls.Fault("/to-https.bin", "redirect:" + tls.Base() + "/pkg.bin", 0));
    // 1 is libcurl's code for an unsupported protocol: the redirect is refused before any request
    // goes out, which the peer's count of 0 confirms.
    EXPECT_EQ(dl.DownLoad(tls.Base() + "/to-http.bin", "r/a.bin"), 1);
    EXPECT_TRUE(TraceHas(trace, "error : Unsupported protocol", TL_ERROR));
    EXPECT_EQ(peer->Count("/pkg.bin"), 0) << "the plain http server was never asked";
    EXPECT_FALSE(Exists(root + "r/a.bin"));
    EXPECT_EQ(dl.DownLoad(tls.Base() + "/to-https.bin", "r/b.bin"), 0);
    EXPECT_EQ(ReadFile(root + "r/b.bin"), Content(50000, 3));
    // A transfer that started on http may still move to https.
    ASSERT_TRUE(peer->Fault("/up.bin", "redirect:" + tls.Base() + "/pkg.bin", 0));
    EXPECT_EQ(dl.DownLoad(peer->Base() + "/up.bin", "r/c.bin"), 0);
}

}  // namespace
