#include "ScriptFrame.h"

#include "FileSystem/IoServer.h"
#include "BasicClientGlobal.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "ScriptModuleList.h"
#include "script/ScriptUpdateManager.h"

namespace {

// The host's stand-in for the shell's services: the IO server, the script manager
// and the script host.
class HostGlobal : public BasicClientGlobal {
public:
    IIoServer* GetIoServer() override { return IoServer::GetInstance(); }
    IScriptUpdateManager* GetScriptManager() override { return ScriptUpdateManager::GetInstance(); }
    ITrace* GetTrace() override { return g_pTrace; }
    IScript* GetScript() override { return script; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }

    IScript* script = nullptr;
};

}  // namespace

std::string RunSampleScripts() {
    static HostGlobal global;
    gp = g_pGlobal = &global;
    IPY_RegisterModules();
    global.script = CreateScriptModule("Data/Script");
    std::string answer;
    if (global.script != nullptr) {
        ScriptCallbacks::GPLogInActivate();
        const char packet[] = {'\x01', '\x02', '\0', 'x'};
        answer = ScriptCallbacks::OnParsePack(packet, sizeof(packet));
    }
    gp = g_pGlobal = nullptr;
    return answer;
}
