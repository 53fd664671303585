#pragma once
// The script interface class of module _IPY_GAMEPROCESS: scene, camera, trails, the cloud
// form, process effects, terrain blocks and tile-screen conversions. No state of its own.
#include <cstdint>

#include "IpyStructs.h"

class IPY_GAMEPROCESS final {
public:
    IPY_GAMEPROCESS() {}
    ~IPY_GAMEPROCESS() {}

    void LoadScene(int, const char*, const char*);
    bool ChangeScene(const char* mapFile, int x, int y, const char* enviId, int value, bool flag);
    bool SetCameraMoveToPos(int x, int y, int speed = 200);
    void SetCameraFollowHero(int speed = 2000);
    void SwitchBlade(bool on = true);
    void SetBladeInfo(int red = 0, int green = 0, int blue = 0, int alpha = 255, int stroke = 8);
    void SwitchAutoCallPyMouseMsg(bool on = true);
    void SetCloudForm(const char* name);
    intptr_t GetCloudFormMark();
    intptr_t CreateProcessEffectObj(const char* name, int x, int y, int value = -1);
    void RemoveProcessEffectObj(intptr_t mark);
    void SetLayerScrollConfficent(intptr_t mark, float x, float y);
    bool IsTerrainBlock(int x, int y);
    void SetTerrainBlock(int x, int y);
    void ClearTerrainBlock(int x, int y);
    virtual IpyPos ScreenToTile(int x, int y);
    virtual IpyPos TileToScreen(int x, int y);
};
