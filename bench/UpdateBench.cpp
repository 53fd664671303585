// The update thread's patch throughput: the whole update flow (update configuration, patch
// list, the package downloaded, checked against its digest, unpacked and recorded) from a
// local nginx, next to a plain download of the same package by the HTTP client. Ratio =
// plain download time / flow time (1 means the flow costs only its download).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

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
        const std::string md5 = listed.substr(listed.find(' ') + 1, 32);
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
    bool RunFlowOnce() {
        Write(writable + "Update/Version.scp", "Object LocalVersion = 1\n{\n LocalResVersion = 1.0.0.0\n LocalResTCType = "
                                               "ETC1\n LocalResLastCopyTheAppVersion = 1.0.0.0\n}\n");
        UpdateUtility u;
        if (!u.LoadGameCfg() || !u.Create()) return Failed();
        const FlowRun run = RunFlow(u, {MsgBoxResult_Yes, MsgBoxResult_Yes});
        const bool ok = run.result && u.GetUpdateStatusContext().localResVersion == "1.0.0.1";
        if (!ok) return Failed();
        trace.Clear();
        return true;
    }
    // Shows what the flow traced, the first time.
    bool Failed() {
        if (!failureShown)
            for (const std::string& l : trace.Texts()) std::fprintf(stderr, "trace: %s\n", l.c_str());
        failureShown = true;
        return false;
    }
    bool PlainDownload() {
        const int result = downloader.DownLoad(packageUrl, "plain.zip");
        if (result != 0 && !failureShown) {
            failureShown = true;
            std::fprintf(stderr, "plain download of %s: %d\n", packageUrl.c_str(), result);
        }
        return result == 0;
    }

    RecordingTrace trace;  // keeps the flow's lines off stderr
    FakeShell shell;
    ResourceMgr resources;
    std::unique_ptr<Nginx> nginx;
    std::string root, writable, packageUrl;
    int64_t packageBytes = 0;
    bool failureShown = false;
    NullListener listener;
    HttpDownloader downloader{&listener};
};

void BM_PatchFlowVsPlainDownload(benchmark::State& state) {
    static PatchServer server;
    bool ok = true;
    RunPair(state, [&] { ok &= server.PlainDownload(); }, [&] { ok &= server.RunFlowOnce(); });
    if (!ok) state.SkipWithError("a download or the flow failed");
    state.counters["package_MB"] = double(server.packageBytes) / 1e6;
    state.counters["flow_MB_per_s"] =
        state.counters["subject_us"] > 0 ? double(server.packageBytes) / state.counters["subject_us"] : 0;
    state.counters["plain_MB_per_s"] =
        state.counters["baseline_us"] > 0 ? double(server.packageBytes) / state.counters["baseline_us"] : 0;
}

}  // namespace

BENCHMARK(BM_PatchFlowVsPlainDownload)->Apply(PairSetup)->Iterations(4)->Unit(benchmark::kMillisecond);
