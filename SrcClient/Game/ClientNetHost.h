#pragma once
// The downloaders' view of the shell, answered through the service interface (gp).
#include "INetClientHost.h"

class ClientNetHost : public INetClientHost {
public:
    int GetNetStatus() override;
    ITimeAxis* GetTimeAxis() override;
    bool HasScript() override;
    void RunScriptFunc_sii(const std::string& function, const std::string& s, int i1, int i2) override;
};

// Installs the one ClientNetHost as the downloaders' host.
void InstallClientNetHost();
