/*
 * Forwards each query to gp, answering zero, null or false while gp is null, and turns script
 * calls made by name into typed callbacks; a name it does not know is traced and dropped.
 */
#include "ClientNetHost.h"

#include "IClientGlobal.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"

int ClientNetHost::GetNetStatus() { return gp ? gp->GetNetStatus() : 0; }
ITimeAxis* ClientNetHost::GetTimeAxis() { return gp ? gp->GetTimeAxis() : nullptr; }
bool ClientNetHost::HasScript() { return gp && gp->GetScript(); }

void ClientNetHost::RunScriptFunc_sii(const std::string& function, const std::string& s, int i1, int i2) {
    if (function == "HttpDownloadFileProgress") {
        ScriptCallbacks::HttpDownloadFileProgress(s.c_str(), i1, i2);
        return;
    }
    if (g_pTrace) g_pTrace->TraceErrorLn("ClientNetHost: no script callback named %s", function);
}

void InstallClientNetHost() {
    // Static, so the pointer handed over stays valid after this function returns.
    static ClientNetHost host;
    SetNetClientHost(&host);
}
