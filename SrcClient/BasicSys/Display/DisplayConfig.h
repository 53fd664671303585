#pragma once
// Records of the display configuration tables: static objects, magic effects, creature
// parts and their particles, screen shakes, creature action sounds, creature types and
// creatures.
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "IResource.h"  // SParticleFile
#include "XGeometry.h"

class OccupantTileDiamond;

// One row of "Data/Configs/Static.txt".
struct StaticObjectConfig {
    std::string category;
    std::string resId;
    std::string path;
    XPoint anchor;
    XPoint sortOff1;
    XPoint sortOff2;
    long layer = 100;
    long occType = 0;
    // Shared by copies of the record; none when the row carries no shape.
    boost::shared_ptr<OccupantTileDiamond> occupant;
};

// One row of "Data/Configs/Magic.txt".
struct MagicObjectConfig {
    std::string id;
    std::string aniPath;
    XPoint picOffset;
    long frameInterval = 0;
    long drawMode = 0;
    bool directional = false;
    bool rotated = false;
    long playCount = 0;
    XPoint tileOffset;
    long shakeId = 0;
    long shakeFrame = 0;
    std::string soundKey;
    long fallSpeed = 0;
    bool halfHeight = false;
    bool fullHeight = false;
    bool drawWhileHidden = false;
    std::vector<std::string> endEffects;
    long startFrame = 0;
    long layer = 100;
    std::vector<SParticleFile> particles;
    long value = 0;       // column 2, kept only
    long extraValue = 0;  // no column fills it
    float scale = 1.0f;
};

// One row of "Data/Configs/Part.txt".
struct SCreaturePartParam {
    std::string resId;
    std::string path;
    std::string baseName;
    long partType = 0;  // 0 body, 1 weapon, 2 back equipment, 3 ride equipment
    std::vector<long> creatureTypes;
    std::vector<SParticleFile> particles;
};

// The short form of a part handed to editors.
struct PartResParam {
    std::string resId;
    std::string baseName;
};

// One row of "Data/Configs/ShakeScreen.txt".
struct ScreenShakeConfig {
    long id = 0;
    long holdTicks = 0;
    long interval = 0;
    XPoint amplitude;  // x, y in pixels
    float decayX = 0.0f;
    float decayY = 0.0f;
};

const int kCreatureActionCount = 33;

// One row of "Data/Configs/CreatureActionSound.txt".
struct CreatureActionSoundConfig {
    std::vector<std::string> excluded;  // creature ResIDs that play none of these sounds
    std::string sounds[kCreatureActionCount];
};

// Draw order of the four creature parts in one frame; entries outside 0..3 draw nothing.
struct FrameDrawOrder {
    int8_t order[4] = {-1, -1, -1, -1};
};

// Frame key of the draw-order table: action << 16 | dir << 8 | frame.
inline unsigned long MakeKey(int action, int dir, int frame) {
    return (static_cast<unsigned long>(action) << 16) | (static_cast<unsigned long>(dir) << 8) |
           static_cast<unsigned long>(frame);
}

// 0 "body", 1 "weapon", 2 "backEquip", 3 "rideEquip", 4 for any other name.
int PartNameToIndex(const char* name);
// The name of part 0..3, "" otherwise.
const char* PartIndexToName(int index);

// One object of "Data/Configs/CreatureType.scp". The defaults are those of a new type.
struct CreatureTypeConfig {
    CreatureTypeConfig();
    bool IsDirEnable(int dir) const { return dir >= 0 && dir < 8 && dirEnable[dir] != 0; }

    std::string name;
    long id = 0;
    XPoint anchor;
    long halfHeightOffset = 0;
    long heightOffset = 0;
    long bloodLength = 50;
    long corpseTime = 5;
    long dieAni = 0;
    bool shadow = false;
    float runSpeed = 360.0f;
    unsigned char dirEnable[8];
    short actionDelayLevel[kCreatureActionCount];
    long keyFrames[10][kCreatureActionCount];
    boost::unordered_map<unsigned long, FrameDrawOrder> frameOrders;
    bool armature = false;
};

// One part of a creature.
struct CreaturePartConfig {
    std::string resId;
    long pal[3] = {0, 0, 0};
    bool IsValid() const { return !resId.empty(); }
    bool HavePalSetting() const { return pal[0] != 0 || pal[1] != 0 || pal[2] != 0; }
};

// One object of "Data/Configs/Creature.scp".
struct CreatureViewConfig {
    long creatureType = 0;
    long scriptId = 0;
    std::string resId;
    CreaturePartConfig parts[4];  // body, weapon, backEquip, rideEquip
};

// Category and id of a static object, ordered by the id alone.
struct ResourceKey {
    std::string category;
    std::string id;
    bool operator<(const ResourceKey& other) const { return id < other.id; }
};
