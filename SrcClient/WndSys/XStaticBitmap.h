#pragma once
// A picture window: still, scrolling endlessly along x or y, a row of small pictures
// spelling a string (a picture font), or flying along a path of stops while its scale,
// rotation and transparency change. Raises "ScrollDistance_MoveEnd" and
// "StaticBitmap_FlyEnd".
#include <string>
#include <vector>

#include "ITimeAxis.h"
#include "XWindow.h"
#include "resource/PicResource.h"

struct tagWndImageEffect {
    int32_t posX = 0;
    int32_t posY = 0;
    int32_t pointStayTime = 0;
    float flySpeed = 0;
    float pointScal = 1;
    float scalSpeed = 0;
    float pointRotation = 0;
    float rotationSpeed = 0;
    int32_t pointAlpha = 255;
    float alphaSpeed = 0;
    uint32_t arriveTick = 0;
};

class XStaticBitmap : public XWindow, public ITimerSink {
public:
    XStaticBitmap() = default;
    ~XStaticBitmap() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool RefreshConfig(IResObject* obj) override;
    int GetWindowType() override { return 15; }
    long OnEraseBkgnd(ICanvas* canvas, XRect& clip) override;

    virtual void SetFlyImgEffectInfo(const std::vector<tagWndImageEffect>& stops);
    virtual float GetScrollXDistance() { return m_xDistance; }
    virtual float GetScrollYDistance() { return m_yDistance; }
    virtual float MoveScrollXDistance(float speed, float distance);
    virtual float MoveScrollYDistance(float speed, float distance);
    virtual void SetXScrollSpeed(float speed);
    virtual void SetYScrollSpeed(float speed);
    virtual void SetImageStartXPos(int x);
    virtual void SetImageStartYPos(int y);
    virtual void SetIsShowImageCenter(bool on) { m_showCenter = on; }
    virtual bool LoadResComplete();
    virtual void SetBmpGroupInfo(const std::string& chars, const std::string& prefix, AlignStyle_X align);
    void OnTimer(unsigned long timerId) override;
    virtual void CenterIamge(ICanvas* canvas, int winW, int winH, int picW, int picH);
    virtual void NotCenterIamge(ICanvas* canvas, int winW, int winH, int picW, int picH);

    bool IsXScroll() const { return m_isXScroll; }
    bool IsYScroll() const { return m_isYScroll; }
    float GetXSpeed() const { return m_xSpeed; }
    float GetYSpeed() const { return m_ySpeed; }
    bool IsDistanceMoving() const { return m_distanceMove; }
    bool IsFlying() const { return m_flying; }
    size_t GetGroupSize() const { return m_group.size(); }
    PicResourceEx& GroupPicture(size_t i) { return m_group[i]; }
    boost::shared_ptr<ICanvas> GetMaskCanvas() const { return m_maskCanvas; }

private:
    // One draw of the picture part (w by h from sx, sy) at x, y with the draw context.
    void DrawPart(ICanvas* canvas, int x, int y, int w, int h, int sx, int sy);
    void DrawGroup(ICanvas* canvas);
    // The script object of the form holding the bitmap; empty without one.
    PyObjectPtr FormObject();
    float StartDistanceMove(bool alongX, float speed, float distance);
    void EndDistanceMove();
    void StepFlight();

    float m_xDistance = 0;
    float m_yDistance = 0;
    bool m_isYScroll = false;
    bool m_isXScroll = false;
    float m_xSpeed = 0;
    float m_ySpeed = 0;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    bool m_showCenter = true;
    bool m_distanceMove = false;
    float m_distanceTarget = 0;
    boost::shared_ptr<ICanvas> m_maskCanvas;
    std::vector<tagWndImageEffect> m_stops;
    bool m_flying = false;
    int32_t m_stopIndex = 0;
    bool m_arrived = false;
    bool m_finished = false;
    std::vector<PicResourceEx> m_group;
    bool m_groupMeasured = false;
    int32_t m_groupHeight = 0;
    int32_t m_groupWidth = 0;
    AlignStyle_X m_groupAlign = ASX_LEFT;
};
