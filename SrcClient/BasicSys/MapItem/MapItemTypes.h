#pragma once
// Kinds of map items and the records a view is created from. The contexts are packed:
// SStaticObjectCreateContext is the 46-byte item record of the map file.
#include <cstdint>
#include <cstring>
#include <string>

// Class of a map item view; 11 marks a view not yet stamped by the factory.
enum enMapItemClassID : int {
    MIC_STATIC_OBJECT = 0,
    MIC_REJECTED = 1,
    MIC_MAGIC_OBJECT = 2,
    MIC_CREATURE_3 = 3,
    MIC_CREATURE = 4,
    MIC_GOODS = 5,
    MIC_TRANSPORT = 6,
    MIC_ARMATURE_CREATURE = 7,
    MIC_RESOURCE_BOX = 8,
    MIC_AFTER_IMAGE = 9,
    MIC_HURT_FLASH = 10,
    MIC_NONE = 11,
};

// Game object kind, as the script constants gotNone .. gotMax.
enum enThing_Class : int {
    gotNone = 0,
    gotPlayer = 1,
    gotNPC = 2,
    gotItem = 3,
    gotFlyObj = 4,
    gotMax = 5,
};

// Minimap picture kind; 10 is the default of a new item.
enum enMINI_PIC_TYPE : int {
    MINI_PIC_DEFAULT = 10,
};

// Blocking kind of a line test: none, flying, diffusion, terrain.
enum enTestBlock : int {
    TB_NONE = 0,
    TB_FLY = 1,
    TB_DIFFUSE = 2,
    TB_TERRAIN = 3,
};

#pragma pack(push, 1)
struct SMapItemViewCreateContext {
    char ResID[30];
    int32_t scriptObjId;
    int32_t thingClass;
    SMapItemViewCreateContext() { std::memset(this, 0, sizeof(*this)); }
    std::string GetResID() const { return std::string(ResID, strnlen(ResID, sizeof(ResID))); }
};

struct SStaticObjectCreateContext : SMapItemViewCreateContext {
    int32_t anchorOffsetX;
    int32_t anchorOffsetY;
    SStaticObjectCreateContext() : anchorOffsetX(0), anchorOffsetY(0) {}
};

struct SCreateCreatureViewContext : SMapItemViewCreateContext {
    uint8_t fadeIn;
    SCreateCreatureViewContext() : fadeIn(0) {}
};
#pragma pack(pop)

static_assert(sizeof(SMapItemViewCreateContext) == 38, "context record is 38 bytes");
static_assert(sizeof(SStaticObjectCreateContext) == 46, "map file item record is 46 bytes");
static_assert(sizeof(SCreateCreatureViewContext) == 39, "creature context is 39 bytes");

// In memory only: the id of the magic effect shown on the goods.
struct SCreateArticleContext : SMapItemViewCreateContext {
    std::string effectId;
};

// Frame counter of a simple looping animation. Counts are full ints, so sheets of more
// than 255 frames keep their length.
struct SSimpleAniContext {
    int32_t interval;
    int32_t frameCount;
    int32_t curFrame;

    SSimpleAniContext() { Clear(); }
    void Clear() {
        interval = 0;
        frameCount = 0;
        curFrame = 0;
        interval = 200;
    }
    void NextFrame() {
        ++curFrame;
        if (curFrame >= frameCount) curFrame = 0;
    }
    int Frames() const { return frameCount; }
    int GetCurFrame() const { return curFrame; }
    // A frame past the count becomes the last one; the count itself is kept as given.
    void SetCurFrame(int n) { curFrame = n <= frameCount ? n : frameCount - 1; }
};
