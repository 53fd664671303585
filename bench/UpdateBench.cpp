// The update thread's patch throughput: the whole update flow (update configuration, patch
// list, the package downloaded, checked against its digest, unpacked and recorded) from a
// local nginx, next to the same package downloaded by the HTTP client, digested by
// OpenSSL's MD5 and unpacked by minizip and zlib, the libraries the flow uses. Ratio =
// that time / flow time (1 means the flow costs only that work). Both sides give the bytes
// they unpacked, and the pair checks them.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "BenchPair.h"
#include "Engine/FileUtils.h"
#include "SrcClient/Update/UpdateTestSupport.h"
#include "support/RecordingTrace.h"

namespace {

const int kFiles = 8;
const int kFileBytes = 4 * 1024 * 1024;  // does not compress: 32 MB of package

struct NullListener : IHttpDownloaderListener {
    void NotifyHttpStatus(HttpDownloader*, HttpDownCxt*) override {}
};

// A writable and an assets folder, the start-up files, a version record one patch behind
// and nginx serving the update configuration, the patch list and the package.
class PatchServer {
public:
    PatchServer() {
        if (!std::getenv("BRISK_SOURCE_DIR")) setenv("BRISK_SOURCE_DIR", BRISK_BENCH_SOURCE_DIR, 1);
        root = "/tmp/brisk-update-bench-" + std::to_string(getpid());
        boost::filesystem::remove_all(root);
        for (const char* d : {"/write", "/assets/StartupRes", "/www/Update", "/www/Patch", "/nginx", "/device"})
            boost::filesystem::create_directories(root + d);
        writable = root + "/write/";
        engine::FileUtils::getInstance()->setWritablePath(writable);
        engine::FileUtils::getInstance()->setAssetsRoot(root + "/assets/");
        g_useSimulateDirectory = true;
        IoServer::GetInstance()->Create();
        gp = g_pGlobal = &shell;
        shell.netKind = 1;  // Wi-Fi
        InstallClientNetHost();
        HttpDownloader::ResetLastNetKind(0);
        SetDeviceDataRoot(root + "/device");
        nginx.reset(new Nginx(root + "/nginx", root + "/www", false));
        const std::string host = "127.0.0.1:" + std::to_string(nginx->Port());
        Write(root + "/assets/StartupRes/Config.scp",
              "Object GameConfig = 1\n{\n DefCfgURL = Update/Update.scp\n ServerList = " + host + "\n}\n");
        Write(root + "/assets/StartupRes/LangRes.scp", "Object Language = 1\n{\n Object zh_cn = 2\n {\n }\n}\n");
        Write(root + "/www/Update/Update.scp", "Object UpdateConfig = 1\n{\n NewestAppVer = 1.0.0.0\n NewestResVer = "
                                               "1.0.0.1\n NewestAppURL = \n PatchInfoURL = Update/PatchList.scp\n}\n");
        std::string entries;
        for (int i = 0; i < kFiles; ++i)
            entries += std::string(i ? "," : "") + "[\"Data/big" + std::to_string(i) + ".bin\",{\"size\":" +
                       std::to_string(kFileBytes + i) + "}]";
        const std::string package = root + "/www/Patch/1.0.0.1_ANDROID_ETC1.zip";
        Write(root + "/zips.json", "[{\"path\":\"" + package + "\",\"entries\":[" + entries + "]}]");
        const std::string listed = RunCommand("/usr/bin/python3 " + UpdatePeer("make_zips.py") + " < " + root + "/zips.json");
        md5 = listed.substr(listed.find(' ') + 1, 32);
        packageBytes = int64_t(boost::filesystem::file_size(package));
        Write(root + "/www/Update/PatchList.scp", "Object PatchConfig = 1\n{\n Object Patch = 2\n {\n  VerFrom = 1.0.0.0\n"
                                                  "  VerTo = 1.0.0.1\n  URL = Patch/1.0.0.1.zip\n  FileMD5 = " + md5 +
                                                  "\n }\n}\n");
        packageUrl = "http://" + host + "/Patch/1.0.0.1_ANDROID_ETC1.zip";
    }
    ~PatchServer() {
        nginx.reset();
        gp = g_pGlobal = nullptr;
        boost::system::error_code ec;
        boost::filesystem::remove_all(root, ec);
    }
    static void Write(const std::string& path, const std::string& text) {
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // One whole flow from version 1.0.0.0; false when it did not reach 1.0.0.1.
    // The bytes of the package's files in the writable folder, -1 when one is missing.
    int64_t Unpacked(const std::string& folder) const {
        int64_t total = 0;
        for (int i = 0; i < kFiles; ++i) {
            boost::system::error_code ec;
            const auto n = boost::filesystem::file_size(folder + "Data/big" + std::to_string(i) + ".bin", ec);
            if (ec) return -1;
            total += int64_t(n);
            boost::filesystem::remove(folder + "Data/big" + std::to_string(i) + ".bin", ec);
        }
        return total;
    }
    // One whole flow from version 1.0.0.0: the bytes it unpacked, -1 when it did not reach 1.0.0.1.
    int64_t RunFlowOnce() {
        Write(writable + "Update/Version.scp", "Object LocalVersion = 1\n{\n LocalResVersion = 1.0.0.0\n LocalResTCType = "
                                               "ETC1\n LocalResLastCopyTheAppVersion = 1.0.0.0\n}\n");
        UpdateUtility u;
        if (!u.LoadGameCfg() || !u.Create()) return Failed();
        const FlowRun run = RunFlow(u, {MsgBoxResult_Yes, MsgBoxResult_Yes});
        const bool ok = run.result && u.GetUpdateStatusContext().localResVersion == "1.0.0.1";
        if (!ok) return Failed();
        trace.Clear();
        return Unpacked(writable);
    }
    // Shows what the flow traced, the first time.
    int64_t Failed() {
        if (!failureShown)
            for (const std::string& l : trace.Texts()) std::fprintf(stderr, "trace: %s\n", l.c_str());
        failureShown = true;
        return -1;
    }
    int64_t Refused(const char* what) {
        if (!failureShown) std::fprintf(stderr, "plain side: %s\n", what);
        failureShown = true;
        return -1;
    }
    // The same package downloaded, its MD5 compared with the listed one, every entry
    // inflated into a file of its own: the bytes unpacked, -1 on a failure.
    int64_t PlainDownloadDigestUnzip() {
        if (downloader.DownLoad(packageUrl, "plain.zip") != 0) return Refused("download");
        const std::string zip = writable + "plain.zip";
        if (FileMd5(zip) != md5) return Refused("digest");
        unzFile in = unzOpen64(zip.c_str());
        if (!in) return Refused("zip open");
        const std::string out = writable + "plain/";
        std::vector<char> buffer(256 * 1024);
        int64_t total = 0;
        for (int rc = unzGoToFirstFile(in); rc == UNZ_OK; rc = unzGoToNextFile(in)) {
            char name[512];
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
                unzOpenCurrentFile(in) != UNZ_OK)
                break;
            const std::string path = out + name;
            boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
            FILE* f = std::fopen(path.c_str(), "wb");
            int n = 0;
            while (f && (n = unzReadCurrentFile(in, buffer.data(), unsigned(buffer.size()))) > 0) {
                if (std::fwrite(buffer.data(), 1, size_t(n), f) != size_t(n)) n = -1;
                if (n < 0) break;
            }
            if (f && std::fclose(f) != 0) n = -1;
            if (unzCloseCurrentFile(in) != UNZ_OK || !f || n < 0) {
                unzClose(in);
                return Refused("inflate");
            }
        }
        unzClose(in);
        total = Unpacked(out);
        boost::system::error_code ec;
        boost::filesystem::remove(zip, ec);
        return total;
    }
    static std::string FileMd5(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return std::string();
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
        std::vector<unsigned char> buffer(256 * 1024);
        size_t n;
        while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) ok = EVP_DigestUpdate(ctx, buffer.data(), n) == 1;
        unsigned char digest[16];
        unsigned size = 0;
        ok = ok && !std::ferror(f) && EVP_DigestFinal_ex(ctx, digest, &size) == 1 && size == 16;
        EVP_MD_CTX_free(ctx);
        std::fclose(f);
        if (!ok) return std::string();
        static const char* const hex = "0123456789ABCDEF";
        std::string text;
        for (unsigned char c : digest) {
            text += hex[c >> 4];
            text += hex[c & 15];
        }
        return text;
    }

    RecordingTrace trace;  // keeps the flow's lines off stderr
    FakeShell shell;
    ResourceMgr resources;
    std::unique_ptr<Nginx> nginx;
    std::string root, writable, packageUrl, md5;
    int64_t packageBytes = 0;
    bool failureShown = false;
    NullListener listener;
    HttpDownloader downloader{&listener};
};

void BM_PatchFlowVsDownloadDigestUnzip(benchmark::State& state) {
    static PatchServer server;
    RunPair(state, [&] { return server.PlainDownloadDigestUnzip(); }, [&] { return server.RunFlowOnce(); });
    if (server.failureShown) state.SkipWithError("a download, the flow or an unpacking failed");
    state.counters["package_MB"] = double(server.packageBytes) / 1e6;
    state.counters["flow_MB_per_s"] =
        state.counters["subject_us"] > 0 ? double(server.packageBytes) / state.counters["subject_us"] : 0;
    state.counters["plain_MB_per_s"] =
        state.counters["baseline_us"] > 0 ? double(server.packageBytes) / state.counters["baseline_us"] : 0;
}

}  // namespace

BENCHMARK(BM_PatchFlowVsDownloadDigestUnzip)->Apply(PairSetup)->Iterations(4)->Unit(benchmark::kMillisecond);
