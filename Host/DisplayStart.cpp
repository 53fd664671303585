/*
 * Creates the display manager, prints the sizes of its tables, asks it for one piece of music and
 * releases the interface again. Music that is not found changes the printed line, not the result.
 */
#include "DisplayStart.h"

#include <cstdio>

#include "Display/DisplayMgr.h"
#include "Sound/SoundEngine.h"

bool StartDisplayManager() {
    IDisplayMgr* display = nullptr;
    // Both the answer and the pointer are tested, because display is used unchecked from here on.
    if (!CreateDisplayMgr(3, &display) || !display) {
        std::fprintf(stderr, "brisk_host: the display manager could not be created\n");
        return false;
    }
    std::printf("brisk_host: display tables: %zu static objects, %zu magic effects, %zu creature types, %zu creature ids\n",
                display->GetStaticObjectList().size(), display->GetMagicConfigMap().size(),
                display->GetCreatureTypeList().size(), display->GetCreatureIDList(1).size());
    ISoundObjectPtr music = display->GetSoundEngine()->PlayXSound("town");
    std::printf("brisk_host: background music %s (the audio engine stand-in records it, no sound is made)\n",
                music ? "started" : "not found");
    display->Release();
    return true;
}
