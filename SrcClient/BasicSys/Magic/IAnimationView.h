#pragma once
// Animated effect views and the listener told when an effect has played out.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "MapItem/MapItem.h"
#include "XGeometry.h"

class AniGroup;
class IBitmap;
struct MagicObjectConfig;
struct ParticleInfo;

// Phase of an effect's frame animation.
enum enMagicState : int {
    MS_IDLE = 0,   // nothing stepped before the animation is loaded
    MS_BEGIN = 1,  // frame 0 up to the loop start
    MS_LOOP = 2,   // the loop range, while loops are left
    MS_END = 3,    // the frames after the loop end, then the effect ends
};

class IAnimationView;

class IEffectListener {
public:
    // The effect has ended and left the map.
    virtual void OnMagicPlayOver(boost::shared_ptr<IAnimationView> magic) = 0;
    // `follower` was created and started because `ended` ended.
    virtual void AddEndMagicObject(boost::shared_ptr<IAnimationView> follower, boost::shared_ptr<IAnimationView> ended) = 0;
};

class IAnimationView : public IMapItemView {
public:
    virtual void PlayAni(bool) {}
    virtual bool IsPlaying() { return false; }
    virtual void SetNameColor(WPixel colour) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetPlayNum(long loops) = 0;
    virtual long GetPlayNum() = 0;
    virtual bool SetListener(IEffectListener* listener) = 0;
    virtual IEffectListener* GetListener() = 0;
    virtual bool SetCurrentFrame(long frame) = 0;
    virtual long GetCurrentFrame() = 0;
    virtual long GetTotalFrame() = 0;
    virtual void NextFrame() = 0;
    virtual boost::shared_ptr<AniGroup> GetResourceObject() = 0;
    virtual boost::shared_ptr<IBitmap> GetBitmap() = 0;
    virtual bool AddAttachParticle(const std::string& file, XPoint offset) = 0;
    virtual void RemoveAllParticle() = 0;
    virtual std::vector<ParticleInfo>& GetAttachedParticle() = 0;
    virtual bool Start(const XPoint&) { return true; }
    virtual bool RefreshConfig(const MagicObjectConfig* row) = 0;
    virtual void SetDrawClip(const XRect& clip) = 0;
    virtual void OnParticleStop(int id) = 0;
    virtual bool SetDirection(long dir) = 0;
    virtual void SetScal(float scale) = 0;

    using IMapItemView::RefreshConfig;
};

typedef boost::shared_ptr<IAnimationView> AnimationViewPtr;
