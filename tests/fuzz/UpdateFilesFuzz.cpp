// The updater's readers of what a patch server sends and of its own record: the first
// byte picks the file (0 the version record, 1 the update configuration, 2 the patch
// list, by its value modulo 3), the rest is its text, and the updater reads it as a start
// does. A reader that answers true must leave data that holds together.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "BasicClientGlobal.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "UpdateUtility.h"
#include "resource/ResourceMgr.h"
#include "FuzzCheck.h"

namespace {

class Shell : public BasicClientGlobal {
public:
    std::string GetAppVersion() override { return "1.0.0.0"; }
};

void Write(const std::string& path, const std::string& bytes) {
    boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Env {
    Env() {
        char name[] = "/tmp/fuzz_update_XXXXXX";
        const char* made = mkdtemp(name);
        CHECK(made);
        root = made;
        writable = root + "/write/";
        const std::string assets = root + "/assets/";
        boost::filesystem::create_directories(writable);
        engine::FileUtils::getInstance()->setWritablePath(writable);
        engine::FileUtils::getInstance()->setAssetsRoot(assets);
        g_useSimulateDirectory = true;
        CHECK(IoServer::GetInstance()->Create());
        gp = g_pGlobal = &shell;
        SetDeviceDataRoot(root + "/device");
        Write(assets + "StartupRes/Config.scp", "Object GameConfig = 1\n{\n ServerList = 127.0.0.1:9\n}\n");
        Write(assets + "StartupRes/LangRes.scp", "Object Language = 1\n{\n Object zh_cn = 2\n {\n  VerNumError = v\n }\n}\n");
    }
    ~Env() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(root, ec);
    }
    Shell shell;
    ResourceMgr resources;
    std::string root, writable;
};

Env& Environment() {
    static Env env;
    return env;
}

void Record(Env& env, const std::string& text) {
    Write(env.writable + "Update/Version.scp", text);
    UpdateUtility u;
    CHECK(u.LoadGameCfg() && u.LoadLangRes());
    if (u.LoadResVersion()) {
        // A record that loads gives a version a later start reads back the same.
        const std::string version = u.GetUpdateStatusContext().localResVersion;
        CHECK(CVersion::IsReadable(version));
        UpdateUtility again;
        CHECK(again.LoadGameCfg() && again.LoadLangRes() && again.LoadResVersion());
        CHECK(CVersion(again.GetUpdateStatusContext().localResVersion) == CVersion(version));
    }
}

void UpdateConfig(Env& env, const std::string& text) {
    Write(env.writable + "Update/Update.scp", text);
    UpdateUtility u;
    if (u.LoadUpdateCfg(false)) {
        const tagUpdateStatus s = u.GetUpdateStatusContext();
        CHECK(s.newAppVersion == u.GetUpdateConfig().NewestAppVer);
        CHECK(s.newResVersion == u.GetUpdateConfig().NewestResVer);
    }
    CHECK(u.LoadUpdateCfg(true));
}

void PatchList(Env& env, const std::string& text) {
    Write(env.writable + "Update/Update.scp",
          "Object UpdateConfig = 1\n{\n NewestResVer = 1.0.0.9\n PatchInfoURL = Update/PatchList.scp\n}\n");
    Write(env.writable + "Update/PatchList.scp", text);
    UpdateUtility u;
    CHECK(u.LoadUpdateCfg(false));
    u.SetLocalResVersion("1.0.0.0");
    std::vector<SPatchInfo> chain;
    if (!u.BuildPatchChain(chain)) return;
    // A chain walks up from the local version to the newest, each step from the last.
    CVersion at("1.0.0.0");
    std::set<uint64_t> seen;
    for (const SPatchInfo& p : chain) {
        CHECK(p.range.from == at);
        CHECK(at < p.range.to);
        CHECK(seen.insert(p.range.to.GetValue()).second);
        at = p.range.to;
    }
    CHECK(at == CVersion("1.0.0.9"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Env& env = Environment();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: Record(env, text); break;
    case 1: UpdateConfig(env, text); break;
    default: PatchList(env, text); break;
    }
    return 0;
}
