/*
 * Gives each updater test its own environment and a way to drive the update flow to its end. The
 * fixture swaps the global shell pointer for its own FakeShell, shortens the network poll and
 * moves the device folder under the test's root, then puts these process-wide settings back in
 * TearDown. Tests lay down configuration, record and packages first, then call the updater
 * directly or through RunFlow. They judge it by the status block, the files left behind, the trace
 * lines and what the shell recorded.
 */
#pragma once
// The updater's tests: a stand-in shell behind gp, per-test writable, assets and device
// folders, zips written by Python's zipfile, a local nginx serving a fixture tree, and a
// runner that drives the flow on its own thread while answering its questions.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "BasicClientGlobal.h"
#include "ClientNetHost.h"
#include "HttpDownloader.h"
#include "NginxPeer.h"
#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "UpdateSettings.h"
#include "UpdateUtility.h"
#include "network/NetProtocolConfig.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "script/IScriptUpdateManager.h"

// The shell as the updater sees it: the network kind, the app package and its installer.
class FakeShell : public BasicClientGlobal {
public:
    // Atomic, so a test can switch the kind while the update thread is reading it, without taking
    // the mutex.
    std::atomic<int> netKind{0};
    // These strings have no lock, so set them before the update thread starts.
    std::string packageFile, packageName = "com.example.game", appVersion = "1.0.0.0";
    int GetNetStatus() override {
        std::lock_guard<std::mutex> lock(mutex);
        if (!script.empty()) {
            const int kind = script.front();
            script.erase(script.begin());
            // Only scripted reads are timed, so entry i is the moment the i-th kind of the current
            // script was taken, and a test can measure the gaps between polls.
            scriptTimes.push_back(std::chrono::steady_clock::now());
            return kind;
        }
        return netKind.load();
    }
    // The next reads answer these kinds, one each, then netKind again.
    void Script(const std::vector<int>& kinds) {
        std::lock_guard<std::mutex> lock(mutex);
        script = kinds;
        scriptTimes.clear();
    }
    std::vector<std::chrono::steady_clock::time_point> ScriptTimes() {
        std::lock_guard<std::mutex> lock(mutex);
        return scriptTimes;
    }
    std::string GetAppVersion() override { return appVersion; }
    std::string GetAppPackageFile() override { return packageFile; }
    std::string GetAppPackageName() override { return packageName; }
    // Installs nothing: the path is only kept, in call order, for Installed() to report.
    void InstallApp(const std::string& path) override {
        std::lock_guard<std::mutex> lock(mutex);
        installed.push_back(path);
    }
    std::vector<std::string> Installed() {
        std::lock_guard<std::mutex> lock(mutex);
        return installed;
    }

private:
    std::mutex mutex;
    std::vector<std::string> installed;
    std::vector<int> script;
    std::vector<std::chrono::steady_clock::time_point> scriptTimes;
};

inline std::string SourceDir() {
    const char* s = std::getenv("BRISK_SOURCE_DIR");
    return s ? s : ".";
}

inline std::string UpdatePeer(const std::string& name) { return SourceDir() + "/tests/SrcClient/Update/peers/" + name; }

// Returns what the command wrote to standard output. The exit status is dropped and a failed start
// also gives an empty string, so callers must check the effect, such as whether the zip exists.
inline std::string RunCommand(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

class UpdateTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // Strips the seven characters of "/write/", so "/tmp/t1/write/" gives "/tmp/t1". This
        // relies on writable ending in exactly that, slash included.
        root = writable.substr(0, writable.size() - std::string("/write/").size());
        ASSERT_TRUE(IoServer::GetInstance()->Create());
        m_savedGp = gp;
        gp = g_pGlobal = &shell;
        InstallClientNetHost();
        // The last network kind is static and outlives a test; 0 matches the fresh shell's
        // netKind, so no change of network carries over from the test before.
        HttpDownloader::ResetLastNetKind(0);
        device = root + "/device";
        SetDeviceDataRoot(device);
        UpdateSettings s;
        s.netPollMs = 20;
        SetUpdateSettings(s);
        served = root + "/www";
        boost::filesystem::create_directories(served);
    }
    void TearDown() override {
        if (HasFailure())
            for (auto& l : trace.Lines()) std::fprintf(stderr, "trace %d: %s\n", l.first, l.second.c_str());
        SetNetClientHost(nullptr);
        // The shell is a member of this fixture, so both globals must let go of it before the
        // fixture is destroyed.
        gp = g_pGlobal = m_savedGp;
        SetUpdateSettings(UpdateSettings());
        SetDeviceDataRoot("/data/data");
        SetNetProtocolConfig(NetProtocolConfig());
        ResourceLoadThread::GetInstance()->Release();
        FileTest::TearDown();
    }

    // Zips from a JSON list (see peers/make_zips.py); answers path -> MD5.
    std::map<std::string, std::string> MakeZips(const std::string& json) {
        const std::string in = root + "/zips.json";
        WriteFile(in, json);
        std::map<std::string, std::string> digests;
        // The JSON goes through a file, which spares it shell quoting. The output is split on
        // white space into pairs, so a package path must not contain spaces; if the script prints
        // nothing, the map is empty.
        std::istringstream lines(RunCommand("/usr/bin/python3 " + UpdatePeer("make_zips.py") + " < " + in));
        std::string path, md5;
        while (lines >> path >> md5) digests[path] = md5;
        return digests;
    }

    // The start-up configuration and the language texts, packaged.
    void WriteStartupFiles(const std::string& gameConfig) {
        // The closing brace follows gameConfig directly, so the text passed in must end with its
        // own newline.
        WriteFile(assets + "StartupRes/Config.scp", "Object GameConfig = 1\n{\n" + gameConfig + "}\n");
        std::string lang = "Object Language = 1\n{\n Object zh_cn = 2\n {\n";
        // Each text is its own key after "T:", so a test can tell from the status which message
        // was chosen. Those with %s also show the argument, as in "T:ExtractPackageFail " followed
        // by the package path.
        for (const char* k : {"DownUpdateCfgFail", "DownloadNewAppFail", "DownPatchListFail", "LoadPatchCfgFail",
                              "VerNumError", "ExtractFile", "BeginUpdateNewApp", "ReinstallAndTryAgain",
                              "LoadLocalResVerFail", "FinishApplyPatch", "StartUpdate"})
            lang += std::string("  ") + k + " = T:" + k + "\n";
        lang += "  DownPatchFail = T:DownPatchFail %s\n  ExtractPackageFail = T:ExtractPackageFail %s\n";
        lang += "  DeletePackage = delete %s\n  PreFinishApplyPatch = record %s\n  Empty = \n";
        lang += " }\n}\n";
        WriteFile(assets + "StartupRes/LangRes.scp", lang);
    }

    void WriteRecord(const std::string& res, const std::string& tc, const std::string& lastCopy) {
        WriteFile(writable + "Update/Version.scp", "Object LocalVersion = 1\n{\n LocalResVersion = " + res +
                                                       "\n LocalResTCType = " + tc +
                                                       "\n LocalResLastCopyTheAppVersion = " + lastCopy + "\n}\n");
    }

    bool TraceHas(const std::string& part) {
        for (auto& l : trace.Lines())
            if (l.second.find(part) != std::string::npos) return true;
        return false;
    }

    std::string RecordValue(const std::string& key) {
        const std::string text = ReadFile(writable + "Update/Version.scp");
        const size_t at = text.find(key + " = ");
        if (at == std::string::npos) return "<none>";
        const size_t end = text.find_first_of("\r\n", at);
        return text.substr(at + key.size() + 3, end - at - key.size() - 3);
    }

    ResourceMgr resources;
    FakeShell shell;
    std::string root, device, served;

private:
    IClientGlobal* m_savedGp = nullptr;
};

// Runs the flow on an update thread of its own; this thread plays the start-up screen,
// answering each question with the next answer (No when they run out) and calling
// onStatus with every copy of the block it takes.
struct FlowRun {
    bool result = false;
    std::vector<std::string> questions;
    // Parallel to questions: the same index describes the same box.
    std::vector<bool> downloadButtons;
};

// Without a job, DoUpdateThread is run. The block is sampled about every 2 ms, so onStatus can
// miss short-lived states and even the last one; read the final status from u after the return.
inline FlowRun RunFlow(UpdateUtility& u, std::vector<enMsgBoxResult> answers,
                       const std::function<void(const tagUpdateStatus&)>& onStatus = {},
                       const std::function<bool(UpdateUtility&)>& job = {}) {
    FlowRun run;
    std::atomic<bool> done{false};
    std::thread t([&] {
        run.result = job ? job(u) : u.DoUpdateThread();
        done = true;
    });
    size_t next = 0;
    while (!done) {
        const tagUpdateStatus s = u.GetUpdateStatusContext();
        if (onStatus) onStatus(s);
        // A box counts as a new question only while its result is still None, which keeps one
        // already answered from being recorded twice.
        if (s.showMsgBox && s.msgBoxResult == MsgBoxResult_None) {
            run.questions.push_back(s.msgBoxText);
            run.downloadButtons.push_back(s.msgBoxDownloadButtons);
            // With one answer and two questions, the first takes answers[0] and the second gets
            // No. The answer is stored before the box is hidden, so the update thread does not
            // find it closed and still unanswered.
            u.SetMsgBoxResult(next < answers.size() ? answers[next++] : MsgBoxResult_No);
            u.SetShowMsgBox(false, "", false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The join comes before run is returned, as the thread writes run.result through a reference
    // to this local.
    t.join();
    return run;
}
