/*
 * Keeps an engine control button beside the window button and passes it the caption tint and, when
 * 9-slice splitting is on, a background picture sized to the bitmap. The tint and background steps
 * do nothing while no control exists.
 */
#include "XEngineButton.h"

#include "Engine/Scale9Sprite.h"
#include "resource/PicResource.h"
#include "resource/ResourceMgr.h"

void XEngineButton::MakeControl() { m_control.Reset(engine::ControlButton::create()); }

bool XEngineButton::Create(XWindow* parent, IResObject* obj, int id) {
    // Made before the base Create, so a colour or picture hook run from there already finds the
    // control.
    MakeControl();
    return XButtonCore::Create(parent, obj, id);
}

bool XEngineButton::Create(XWindow* parent, int id) {
    const bool made = XButtonCore::Create(parent, id);
    // Runs even when the base Create fails; the returned value is the base's alone.
    MakeControl();
    return made;
}

void XEngineButton::OnCaptionColorSet(const long* rgb) {
    if (m_control.Get())
        m_control->setColor(engine::Color3B(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])));
}

void XEngineButton::OnDraw(ICanvas* canvas, XRect& clip) {
    XWindow::OnDraw(canvas, clip);
    XButtonCore::OnDraw(canvas, clip);
}

void XEngineButton::SetBitmap(const std::string& path, const XDrawCxt*) {
    m_resPath = path;
    m_picture = ResourceMgr::GetInstance()->RequestPic(path, false);
    // The path and the requested picture are kept even when this returns early.
    if (!m_is9Split || !m_picture || !m_picture->GetBitmap() || !m_control.Get()) return;
    SetWindowRect(m_rect);
    EngineObjectPtr<EngineScale9Sprite> sprite =
        ResourceMgr::GetInstance()->CreateAndGet9SpritePtr(m_picture->GetBitmap(), m_split9);
    const engine::Size size(float(m_picture->GetWidth()), float(m_picture->GetHeight()));
    m_control->setPreferredSize(size);
    m_control->setContentSize(size);
    m_control->setAdjustBackgroundImage(true);
    const engine::Size content = m_control->getContentSize();
    // Half the content size: an 80 by 30 content area gives the position (40, 15).
    m_control->setPosition(engine::Vec2(content.width / 2, content.height / 2));
    m_control->initWithBackgroundSprite(sprite.Get());
}
