#include "ClientSystems.h"

#include <cstdio>
#include <cstdlib>

#include "BasicService.h"
#include "Engine/Director.h"
#include "IRenderSystem.h"
#include "IScript.h"
#include "ScriptModuleList.h"
#include "XProfilerMgr.h"
#include "font/XFontMgr.h"
#include "memory/HeapMgr.h"
#include "network/HttpRequestThread.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

IBasicService* IClientSystems::CreateHub() { return CreateBasicService(10, false, false); }
bool IClientSystems::CreateFontMgr() { return XFontMgr::GetInstance()->Create(); }
bool IClientSystems::CreateResourceMgr() { return ResourceMgr::GetInstance()->Create(); }
bool IClientSystems::CreateHttpRequestThread() { return HttpRequestThread::GetInstance()->Create(); }
IRenderSystem* IClientSystems::CreateRenderSystem(const RSCreateContext& ctx) { return XCreateRenderSystem(ctx); }

void IClientSystems::InstallMainLoopHook(void (*hook)()) { engine::Director::getInstance()->setMainLoopHook(hook); }

boost::shared_ptr<ITTFont> IClientSystems::GetFont(const char* name) { return XFontMgr::GetInstance()->GetFont(name); }

IScript* IClientSystems::CreateScript(const std::string& scriptDir) {
    IPY_RegisterModules();
    return CreateScriptModule(scriptDir);
}

bool IClientSystems::CreateDisplayMgr(IDisplayMgr** out) {
    *out = nullptr;
    return true;
}

void IClientSystems::ClearFontTextureCache() { XFontMgr::GetInstance()->ClearFontTextureCache(); }
void IClientSystems::CheckDelete() { HeapMgr::GetInstance()->CheckDelete(); }
std::string IClientSystems::TakeHttpResponse() { return HttpRequestThread::GetInstance()->GetHttpResponse(); }
void IClientSystems::CheckCreate() { ResourceLoadThread::GetInstance()->CheckCreate(); }
void IClientSystems::LogProfiler() { XProfilerMgr::GetInstance().Log(); }
void IClientSystems::ReleaseHeap() { HeapMgr::GetInstance()->Release(); }
void IClientSystems::ReleaseResourceMgr() { ResourceMgr::GetInstance()->Release(); }

void IClientSystems::EndProcess(int status, const std::string& reason) {
    if (status != 0) std::fprintf(stderr, "brisk: %s\n", reason.empty() ? "the client failed" : reason.c_str());
    std::fflush(nullptr);
    std::exit(status);
}
