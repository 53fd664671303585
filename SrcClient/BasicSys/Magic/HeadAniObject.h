#pragma once
// A short row of pictures over a creature's head (a texture, or a text spelled with one
// picture per character) that grows, fades and drifts for its exist time and then
// vanishes, shrinks and fades out, or keeps its last look. Owned and drawn by its creature.
#include <string>
#include <vector>

#include "ITimeAxis.h"
#include "TTick.h"
#include "XGeometry.h"
#include "resource/PicResource.h"

class CreatureView;
class ICanvas;

// Disappear types: vanish at the end of the exist time, or shrink and fade until invisible.
enum enHeadAniDisappear : int {
    HAD_VANISH = 1,
    HAD_FADE = 2,
};

struct HeadAniInfo {
    float scale = 1.0f;
    float scaleSpeed = 0.0f;
    int32_t alpha = 255;
    int32_t alphaSpeed = 0;
    float xSpeed = 0.0f;
    float ySpeed = 0.0f;
    int32_t disappearType = HAD_FADE;
    float disappearScaleSpeed = 0.0f;
    int32_t disappearAlphaSpeed = 0;
    float disappearXSpeed = 0.0f;
    float disappearYSpeed = 0.0f;
    std::string effectMark;  // magic id of the background; empty for none
    int32_t tallestPicture = 0;
    TTick beginTime;
    int32_t existTime = 1200;  // ms of the appear phase
    XPoint position;           // top-left corner of the row, once laid out
    std::vector<PicResourceEx> pictures;

    // Appends a picture of the path and starts its request.
    void AddPicture(const std::string& path);
};

// The creature view hands its description over as the creation context.
typedef HeadAniInfo HeadAniCreateContext;

class HeadAniObject : public ITimerSink {
public:
    static constexpr unsigned long kStepTimer = 3;
    static constexpr unsigned long kStepMs = 100;

    explicit HeadAniObject(CreatureView* owner);
    void OnTimer(unsigned long id) override;
    ~HeadAniObject() override;
    // The origin and sort value are not used: the row keeps the screen place of its first draw.
    virtual void OnDraw(ICanvas* canvas, const XPoint& origin, unsigned long sort);
    // Requests the pictures not held yet; true once every one is held.
    virtual bool LoadResComplete();

    bool Create(HeadAniCreateContext* context);
    // Starts the steps once; later calls do nothing.
    void BeginHeadAni();

    bool IsStarted() const { return m_started; }
    bool IsLaidOut() const { return m_laidOut; }
    const HeadAniInfo& GetInfo() const { return m_info; }
    float GetXOffset() const { return m_xOffset; }
    float GetYOffset() const { return m_yOffset; }

private:
    HeadAniInfo m_info;
    bool m_started;
    CreatureView* m_owner;
    float m_xOffset;
    float m_yOffset;
    bool m_laidOut;
};
