#pragma once
// What the downloaders ask of the client shell: the device's network kind, the timer
// axis and the script host's progress call. The shell installs its implementation; with
// none installed the network kind is 0, there is no timer axis and no script host.
#include <string>

#include "ITimeAxis.h"

class INetClientHost {
public:
    virtual ~INetClientHost() {}
    // 0 none, 1 Wi-Fi, 2 mobile network.
    virtual int GetNetStatus() = 0;
    virtual ITimeAxis* GetTimeAxis() = 0;
    virtual bool HasScript() = 0;
    // Calls the script function by name with the arguments built by "(sii)".
    virtual void RunScriptFunc_sii(const std::string& function, const std::string& s, int i1, int i2) = 0;
};

INetClientHost* GetNetClientHost();
void SetNetClientHost(INetClientHost* host);
