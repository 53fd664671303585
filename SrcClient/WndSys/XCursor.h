#pragma once
// The drawn pointer of a drag in progress: it follows the desktop's pointer position and
// draws the dragged item, or the item's picture at the pointer. It can also hold an
// animated picture of its own, cut into frames and stepped by a timer.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ITimeAxis.h"
#include "XGeometry.h"

class IBitmap;
class ICanvas;

class ICursorItem {
public:
    // The item's picture; may set the offset, the picture's point under the pointer.
    virtual boost::shared_ptr<IBitmap> GetCursorBitmap(XPoint& offset) = 0;
    virtual void Release() = 0;
    virtual bool IsDrawSelf() = 0;
    virtual void DrawAt(ICanvas* canvas, const XPoint& pt) = 0;

protected:
    virtual ~ICursorItem() {}
};

class XCursor : public ITimerSink {
public:
    XCursor() = default;
    ~XCursor() override;

    // False, storing nothing, while the cursor has no picture.
    bool Create(long cursorID, const std::string& name, long value, bool animated, long frameCount, long interval,
                const XPoint& hotSpot, bool flag);
    void Release();
    void Show(bool show);
    void PlayAnimate(bool play);
    void OnTimer(unsigned long id) override;
    void OnDraw(ICanvas* canvas);
    void GetMouseXY(XPoint& pt);
    boost::shared_ptr<IBitmap> GetAttachedBitmap();
    XSize GetMouseSize();

    void SetBitmap(boost::shared_ptr<IBitmap> picture) {
        m_picture = picture;
        m_frames.clear();
    }
    long GetCursorID() const { return m_cursorId; }
    int GetCurFrame() const { return m_curFrame; }
    bool IsPlaying() const { return m_playing; }
    size_t GetFrameCount() const { return m_frames.size(); }

    static void SetCursorItem(ICursorItem* item);
    static ICursorItem* GetCursorItem() { return s_pCursorItem; }

private:
    bool PrepareFrames();

    boost::shared_ptr<IBitmap> m_picture;
    std::vector<boost::shared_ptr<IBitmap>> m_frames;
    int32_t m_cursorId = -1;
    int32_t m_value = 0;
    bool m_animated = false;
    int32_t m_interval = 0;
    int32_t m_frameCount = 0;
    XPoint m_hotSpot;
    bool m_flag = true;
    int32_t m_curFrame = 0;
    bool m_shown = true;
    bool m_playing = false;

    static ICursorItem* s_pCursorItem;
};
