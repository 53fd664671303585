#include "ScriptFrame.h"

#include "FileSystem/IoServer.h"
#include "IClientGlobal.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "ScriptModuleList.h"
#include "script/ScriptUpdateManager.h"

namespace {

// The host's stand-in for the shell's services: the IO server, the script manager
// and the script host.
class HostGlobal : public IClientGlobal {
public:
    IIoServer* GetIoServer() override { return IoServer::GetInstance(); }
    IScriptUpdateManager* GetScriptManager() override { return ScriptUpdateManager::GetInstance(); }
    boost::shared_ptr<ICreatureView> GetHero() override { return {}; }
    IMapView* GetMapView() override { return nullptr; }
    ITimeAxis* GetTimeAxis() override { return nullptr; }
    ITTFont* GetTTFont() override { return nullptr; }
    ITTFont* GetTTFontWithOutline() override { return nullptr; }
    ISoundEngine* GetSoundEngine() override { return nullptr; }
    ITrace* GetTrace() override { return g_pTrace; }
    IEventServer* GetEventServer() override { return nullptr; }
    IDisplayMgr* GetDisplayMgr() override { return nullptr; }
    bool IsEditorMode() override { return false; }
    IDisplayMode* GetDisplayMode() override { return nullptr; }
    IBasicService* GetBasicService() override { return nullptr; }
    IScript* GetScript() override { return script; }
    void SetHero(boost::shared_ptr<ICreatureView>) override {}
    ICanvas* GetCanvas() override { return nullptr; }
    IAppNetworkLink* GetAppNL() override { return nullptr; }
    IKeywordFilter* GetKeywordFilter() override { return nullptr; }
    const char* GetGameVer() override { return ""; }
    bool IsConnected() override { return false; }
    boost::shared_ptr<IMapItemView> Find(long, enThing_Class) override { return {}; }
    boost::shared_ptr<ICreatureView> GetCreatureView(long, enThing_Class) override { return {}; }
    boost::shared_ptr<ICreatureView> GetActor(long) override { return {}; }
    boost::shared_ptr<ICreatureView> GetMonster(long) override { return {}; }
    boost::shared_ptr<IArticleView> GetStaticModel(long) override { return {}; }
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
