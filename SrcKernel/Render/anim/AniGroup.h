#pragma once
// An animation group: every frame of one sprite sheet (a property list of rectangles
// packed into one texture), filed by action, direction and frame number from the
// frames' keys, drawn through one engine sprite of the group's own. West-facing
// directions are drawn mirrored from the east-facing frames. Attached particle
// effects are drawn with every frame.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "IResource.h"
#include "XNetBuffer.h"

class AniParticle;
class ICanvas;
class IBitmap;
struct XDrawCxt;

// Key of one action and direction: action * 65536 + direction.
inline int32_t MakeAniKey(long action, long direction) { return int32_t(action * 0x10000 + direction); }

// One attached particle effect (the magic objects keep lists of these too).
struct ParticleInfo {
    boost::shared_ptr<AniParticle> particle;
    XPoint offset;
    bool stopped = false;  // set by a list's owner on the effect's stop report
};

class AniGroupAsyncContext : public ResourceAsyncContext {
public:
    AniGroupAsyncContext(bool isPackaged, const std::string& filePath) : ResourceAsyncContext(isPackaged, filePath) {}

    EngineObjectPtr<EngineDictionary> sheet;
    boost::shared_ptr<XNetBuffer<7>> textureData{new XNetBuffer<7>()};
    std::string texturePath;  // where the texture data was read from
};

class AniGroup : public ResourceObject<IResource> {
public:
    struct AnimKeyInfo {
        EngineObjectPtr<EngineSpriteFrame> frame;  // null for a hole
        std::string key;                           // as written in the sheet
    };

    // Frame numbers above this are refused, so a sheet cannot make a vector grow without bound.
    static constexpr int kMaxFrame = 4096;

    AniGroup();
    AniGroup(const std::string& resId, const std::string& path);
    ~AniGroup() override;

    using ResourceObject<IResource>::Open;
    // Queues a load unless one is pending; true in every case. Reopening empties the group.
    bool Open(bool packaged) override;
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext> context) override;
    // Memory size recorded on the texture; 0 without one.
    int GetResourceSize() override;

    virtual void GetOffset(int frame, int& x, int& y);
    virtual int GetWidth(int frame);
    virtual int GetHeight(int frame);
    // The direction form: sets the mirror flag, then draws MakeAniKey(action, direction).
    // twoPartKeys: directions 17..30 mirror (two-part sheet keys) instead of 5..7.
    virtual void Draw(ICanvas* canvas, int x, int y, long action, long direction, int frame, XDrawCxt* cxt,
                      bool twoPartKeys);
    // (x, y): top-left corner of the frame's untrimmed box on the canvas; cxt may be null.
    virtual void Draw(ICanvas* canvas, int x, int y, long key, int frame, XDrawCxt* cxt);
    virtual void DrawByFrame(ICanvas* canvas, int x, int y, int frame, XDrawCxt* cxt);
    // Half the untrimmed width, and the untrimmed width again, of frame 4 (or the last).
    virtual XPoint GetDefaultAnchor(long key);
    virtual bool IsAnimationLoaded(long, long);

    // Empties the frames and drops the sprite; the texture and the effects stay.
    void Close();

    int GetAniCount();
    std::vector<int32_t> GetAniList();  // ascending
    bool HaveAction(long action);
    bool HaveDirection(long action, long direction);

    // Null for an absent key or a hole; a frame past the end (or negative) gives the last.
    EngineSpriteFrame* GetAnimInfo(long key, int frame);
    EngineSpriteFrame* GetAnimInfo(long action, long direction, int frame);
    int GetTotalFrames(long action, long direction);
    int GetTotalFrames(long key);
    int GetTotalFrames();  // every key, holes included

    int GetWidth(long key, int frame);
    int GetHeight(long key, int frame);
    int GetWidth(long action, long direction, int frame);
    int GetHeight(long action, long direction, int frame);
    // Where the trimmed image lies in its untrimmed box, y downward.
    void GetOffset(long key, int frame, int& x, int& y);
    void GetOffset(long action, long direction, int frame, int& x, int& y);
    void GetOriginalSize(XSize& size, long action, long direction, int frame);
    int GetAverageWidth();   // the largest untrimmed width
    int GetAverageHeight();  // the largest untrimmed height

    // A bitmap showing one frame through the group's own sprite (later draws change it).
    boost::shared_ptr<IBitmap> GetBitmap(int frame);
    boost::shared_ptr<IBitmap> GetBitmap(long action, long direction, int frame);

    bool AddAttachParticle(boost::shared_ptr<AniParticle> particle, XPoint offset);
    void RemoveAllParticle() { m_particles.clear(); }
    std::vector<ParticleInfo>& GetAttachedParticle() { return m_particles; }

    // Files a sheet entry by its key; false when the key names no frame to keep.
    bool FileFrame(const std::string& sheetKey, EngineSpriteFrame* frame);
    bool IsMirrored() const { return m_mirror; }
    EngineSprite* GetSprite() const { return m_sprite.Get(); }
    EngineTexture* GetTexture() const { return m_texture.Get(); }

    // Whether the direction form draws a direction mirrored: 5..7 (copies of the
    // east-facing frames), or 17..30 with two-part sheet keys.
    static bool IsMirroredDirection(long direction, bool twoPartKeys);
    // The class-wide name tables; a name not in them reads 0 and is added with 0.
    static int ActionOf(const std::string& name);
    static int DirectionOf(const std::string& name);

protected:
    bool IsReady() const { return GetResourceState() == RS_READY; }
    void AddFrame(long action, long direction, int frame, EngineSpriteFrame* spriteFrame, const std::string& key);
    const AnimKeyInfo* FindInfo(long key, int frame) const;
    int LargestSourceSide(bool height);
    boost::shared_ptr<IBitmap> MakeBitmap(const std::string& path, EngineSpriteFrame* frame);

    typedef std::unordered_map<int32_t, std::vector<AnimKeyInfo>> FrameMap;

    FrameMap m_frames;
    EngineObjectPtr<EngineSprite> m_sprite;
    EngineObjectPtr<EngineTexture> m_texture;
    WPixel m_lastColor;
    bool m_colorSet;  // m_lastColor holds a colour given to the sprite
    bool m_mirror;
    std::vector<ParticleInfo> m_particles;
};

// Magic effect animations (type 1).
class MagicAni : public AniGroup {
public:
    MagicAni(const std::string& resId, const std::string& path) : AniGroup(resId, path) {}
    enResourceType GetResourceType() override { return RT_MAGIC_ANI; }
};

// Creature part animations (type 2).
class PartAni : public AniGroup {
public:
    PartAni(const std::string& resId, const std::string& path) : AniGroup(resId, path) {}
    enResourceType GetResourceType() override { return RT_PART_ANI; }
};

typedef boost::shared_ptr<AniGroup> AniGroupPtr;
