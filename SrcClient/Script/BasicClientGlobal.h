#pragma once
// A service object that serves nothing: every operation the interface leaves pure
// answers null, false, an empty text or an empty pointer. Programs and tests that stand
// in for the shell derive from it and override what they serve.
#include "IClientGlobal.h"

class BasicClientGlobal : public IClientGlobal {
public:
    IIoServer* GetIoServer() override { return nullptr; }
    IScriptUpdateManager* GetScriptManager() override { return nullptr; }
    boost::shared_ptr<ICreatureView> GetHero() override { return {}; }
    IMapView* GetMapView() override { return nullptr; }
    ITimeAxis* GetTimeAxis() override { return nullptr; }
    ITTFont* GetTTFont() override { return nullptr; }
    ITTFont* GetTTFontWithOutline() override { return nullptr; }
    ISoundEngine* GetSoundEngine() override { return nullptr; }
    ITrace* GetTrace() override { return nullptr; }
    IEventServer* GetEventServer() override { return nullptr; }
    IDisplayMgr* GetDisplayMgr() override { return nullptr; }
    bool IsEditorMode() override { return false; }
    IDisplayMode* GetDisplayMode() override { return nullptr; }
    IBasicService* GetBasicService() override { return nullptr; }
    IScript* GetScript() override { return nullptr; }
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
    enGameInitState GetCurStage() override { return eGameInit_Constructed; }
};
