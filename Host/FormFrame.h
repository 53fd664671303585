#pragma once
// Loads the sample form through the window system and saves one painted frame as PNG.
#include <string>

#include "IClientGlobal.h"
#include "IWndSystemServiceProvider.h"
#include "ScriptFrame.h"
#include "ITrace.h"
#include "script/IScriptUpdateManager.h"

class IBasicService;
class ICanvas;
class IRenderSystem;
class XWindow;

// The screen of the host's forms.
const int kHostFormWidth = 480;
const int kHostFormHeight = 320;

class HostDisplay : public IDisplayMode {
public:
    int GetDisplayWidth() const override { return kHostFormWidth; }
    int GetDisplayHeight() const override { return kHostFormHeight; }
    int GetMaxDisplayWidth() override { return kHostFormWidth; }
    int GetMaxDisplayHeight() override { return kHostFormHeight; }
};

// The shell's side of the window system, as far as the host needs it: no script host.
class HostWndProvider : public IWndSystemServiceProvider {
public:
    HostWndProvider(IBasicService* hub, ICanvas* canvas) : m_hub(hub), m_canvas(canvas) {}
    IScriptUpdateManager* GetScriptManager() override { return ::GetScriptManager(); }
    ISoundEngine* GetSoundEngine() override { return nullptr; }
    IBasicService* GetBasicService() override { return m_hub; }
    ITTFont* GetTTFont() override { return nullptr; }
    ITrace* GetTrace() override { return g_pTrace; }
    IDisplayMode* GetDisplayMode() override { return &m_display; }
    ICanvas* GetCanvas() override { return m_canvas; }
    IDisplayMgr* GetDisplayMgr() override { return nullptr; }
    bool IsEditorMode() override { return false; }
    IScript* GetScript() override { return HostScript(); }

private:
    IBasicService* m_hub;
    ICanvas* m_canvas;
    HostDisplay m_display;
};

// False when the form did not load or the frame could not be saved.
bool DrawFormFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png);

// True once every window of the tree that names a picture holds a loaded one.
bool PicturesReady(XWindow* w);
