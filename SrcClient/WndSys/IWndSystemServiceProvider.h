#pragma once
// The services the client shell gives the window system.
class IBasicService;
class ICanvas;
class IDisplayMgr;
class IDisplayMode;
class IScript;
class IScriptUpdateManager;
class ISoundEngine;
class ITTFont;
class ITrace;

class IWndSystemServiceProvider {
public:
    virtual IScriptUpdateManager* GetScriptManager() = 0;
    virtual ISoundEngine* GetSoundEngine() = 0;
    virtual IBasicService* GetBasicService() = 0;
    virtual ITTFont* GetTTFont() = 0;
    virtual ITrace* GetTrace() = 0;
    virtual IDisplayMode* GetDisplayMode() = 0;
    virtual ICanvas* GetCanvas() = 0;
    virtual IDisplayMgr* GetDisplayMgr() = 0;
    virtual bool IsEditorMode() = 0;
    virtual IScript* GetScript() = 0;

protected:
    ~IWndSystemServiceProvider() {}
};

// Set from the window system's start to its shut-down.
extern IWndSystemServiceProvider* g_pwsProvider;
