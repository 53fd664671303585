#pragma once
// The pieces of rich text: an item knows its size, draws itself at a place, may split
// itself to wrap, and reacts to the pointer. Items are freed only through Release.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ITTFont.h"
#include "ITimeAxis.h"
#include "XDrawCxt.h"
#include "XGeometry.h"
#include "memory/PoolObject.h"
#include "resource/PicResource.h"

class ICanvas;
class IItemContainer;
class XWindow;

// 32 bits wide: any number a halign tag gives is kept (and places a line like 0).
enum enHorzAlign : int32_t { HA_LEFT = 0, HA_CENTER = 1, HA_RIGHT = 2 };
enum enLinkUnderlineType : int32_t { LUT_NONE = 0, LUT_ALWAYS = 1, LUT_HOVER = 2 };
// The parser's text colour selector: the parser's current colour.
enum enColorValue { CV_CURRENT = 23 };

// Link-style bits of a piece of a split item.
enum { LS_CONTINUES_EARLIER = 1, LS_CONTINUES_LATER = 2 };

class XItem : public ITimerSink, public PoolObject<6> {
public:
    enum { TYPE_BASE = 0, TYPE_CHAR = 1, TYPE_IMAGE = 2, TYPE_CARET = 3, TYPE_TEXT = 4 };

    XItem();
    XItem(const XItem& other);
    XItem& operator=(const XItem&) = delete;

    void OnTimer(unsigned long) override {}
    ~XItem() override;
    virtual bool CanSplit() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int CalcSplitPos(int) { return -1; }
    virtual void SplitItem(int, XItem*&, XItem*&) {}
    virtual void SetLinkStyle(int bits) { m_linkStyle |= uint32_t(bits); }
    virtual int GetLinkStyle() { return int(m_linkStyle); }
    virtual void SetOffset(int offset) { m_offset = offset; }
    virtual int GetOffset() { return m_offset; }
    virtual void SetParent(int parent) { m_parent = parent; }
    virtual int GetParent() { return m_parent; }
    virtual void SetUserData(unsigned long v) { m_userData = uint32_t(v); }
    virtual unsigned long GetUserData() { return m_userData; }
    virtual void Release();
    virtual void OnDraw(ICanvas*, int, int, XRect&, int) {}
    virtual void Emit() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseExit() {}
    virtual int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt);
    virtual int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt);
    virtual bool SaveToHtml(FILE*) { return true; }
    virtual int GetType() { return TYPE_BASE; }
    virtual std::string GetCopyContent() { return std::string(); }
    virtual void SetLinkChoosen(int) {}
    // Whether the item is wider than `width`; a text answers without measuring the
    // part of it that lies past `width`.
    virtual bool IsWiderThan(int width) { return GetWidth() > width; }

    // Takes bits out of the link style (the control, when lines before a piece go).
    void ClearLinkStyle(int bits) { m_linkStyle &= ~uint32_t(bits); }
    void SetOffsetY(int y) { m_offsetY = y; }
    int GetOffsetY() const { return m_offsetY; }
    void SetEventToWindow(XWindow* w) { m_eventTarget = w; }
    XWindow* GetEventToWindow() const { return m_eventTarget; }
    void SetContainer(IItemContainer* c) { m_container = c; }
    IItemContainer* GetContainer() const { return m_container; }
    void SetProperty(const std::string& key, const std::string& value) { m_properties[key] = value; }
    std::string GetProperty(const std::string& key) const;

protected:
    XWindow* m_eventTarget;
    uint32_t m_linkStyle;
    int32_t m_offset;
    int32_t m_offsetY;
    int32_t m_width;
    int32_t m_height;
    int32_t m_parent;
    IItemContainer* m_container;
    uint32_t m_userData;
    std::unordered_map<std::string, std::string> m_properties;
};

// Sends a clicked link's user data to the scripts ("OnClickLinkItem"), when there is a
// script host and the data is not empty.
void ReportLinkClick(const std::string& userData);

// Releases an item; nothing for null.
inline void ReleaseItem(XItem* item) {
    if (item) item->Release();
}

class XItemText : public XItem {
public:
    XItemText();
    XItemText(const XItemText&) = default;

    virtual void SetText(const char* text);
    virtual int CalcSize();

    bool CanSplit() override { return true; }
    int GetWidth() override;
    int GetHeight() override;
    int CalcSplitPos(int width) override;
    void SplitItem(int width, XItem*& first, XItem*& rest) override;
    bool IsWiderThan(int width) override;
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;
    int GetType() override { return TYPE_TEXT; }
    std::string GetCopyContent() override { return std::string(Chars(), Bytes()); }

    void SetTextColor(WPixel c) { m_textColor = c; }
    WPixel GetTextColor() const { return m_textColor; }
    void SetTextBckColor(WPixel c) { m_backColor = c; }
    WPixel GetTextBckColor() const { return m_backColor; }
    void SetFont(boost::shared_ptr<ITTFont> font) {
        m_font = font;
        m_prefix.clear();
    }
    boost::shared_ptr<ITTFont> GetFont() const { return m_font; }
    const std::string& GetText() const {
        Own();
        return m_text;
    }

protected:
    // A copy of the same class; the pieces of a split.
    virtual XItemText* Clone() const { return new XItemText(*this); }
    // The text: its own bytes, or the end of a text shared with the pieces it was cut from.
    const char* Chars() const { return m_whole ? m_whole->c_str() + m_from : m_text.c_str(); }
    size_t Bytes() const { return m_whole ? m_whole->size() - m_from : m_text.size(); }
    // Copies a shared end into the item's own text.
    void Own() const;

    WPixel m_textColor;
    WPixel m_backColor;
    boost::shared_ptr<ITTFont> m_font;
    // Empty while m_whole is set: the rest of a split reads the whole's text from m_from on,
    // so splitting a long text line by line copies no rest.
    mutable std::string m_text;
    mutable boost::shared_ptr<const std::string> m_whole;
    size_t m_from = 0;

private:
    // Measures the widths of the first `bytes` bytes' prefixes into m_prefix, unless done.
    void MeasurePrefixes(size_t bytes);

    // The prefix widths IsWiderThan measured, for the split that follows it.
    std::vector<int> m_prefix;
};

class XItemLinkText : public XItemText {
public:
    XItemLinkText();
    XItemLinkText(const XItemLinkText&) = default;

    int CalcSize() override;
    virtual enLinkUnderlineType SetUnderlineType(enLinkUnderlineType type);

    void OnMouseEnter() override;
    void OnMouseExit() override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    void SetLinkChoosen(int id) override;
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;

    void SetNotVisitedColor(WPixel c) { m_notVisited = c; }
    void SetVisitedColor(WPixel c) { m_visitedColor = c; }
    void SetRolloverColor(WPixel c) { m_rollover = c; }
    void SetChoosenColor(WPixel c) { m_chosenColor = c; }
    WPixel GetRolloverColor() const { return m_rollover; }
    WPixel GetVisitedColor() const { return m_visitedColor; }
    WPixel GetNotVisitedColor() const { return m_notVisited; }
    void SetVisited(bool v) { m_visited = v; }
    bool IsVisited() const { return m_visited; }
    void SetDrawUnderline(bool on);
    bool IsDrawUnderline() const { return m_drawUnderline; }
    enLinkUnderlineType GetUnderlineType() const { return m_underlineType; }
    void SetLinkId(int id) { m_linkId = id; }
    bool IsChoosen() const { return m_chosen; }

protected:
    XItemText* Clone() const override { return new XItemLinkText(*this); }

    WPixel m_notVisited;
    WPixel m_visitedColor;
    WPixel m_rollover;
    WPixel m_chosenColor;
    bool m_visited;
    bool m_underPointer;
    enLinkUnderlineType m_underlineType;
    bool m_drawUnderline;
    int32_t m_linkId;
    bool m_chosen;
};

// A text followed by a countdown of seconds: "text (n)".
class XItemTimerText : public XItemText {
public:
    enum { TIMER_ID = 2000 };
    explicit XItemTimerText(int seconds);
    XItemTimerText(const XItemTimerText& other);
    ~XItemTimerText() override;

    void SetTimerText(const std::string& text, int seconds);
    void OnShow();
    void OnTimer(unsigned long id) override;
    void SplitItem(int width, XItem*& first, XItem*& rest) override;
    int GetSecondsLeft() const { return m_left; }

protected:
    XItemText* Clone() const override { return new XItemTimerText(*this); }

private:
    int32_t m_left;
    std::string m_base;
    int32_t m_initial;
    int32_t m_endTime;
};

class XItemImage : public XItem {
public:
    enum { FRAME_TIMER = 0 };
    XItemImage();

    virtual bool IsValid();

    void OnTimer(unsigned long id) override;
    void Release() override;
    bool CanSplit() override { return false; }
    int GetType() override { return TYPE_IMAGE; }
    std::string GetCopyContent() override { return m_copyText; }
    int GetWidth() override;
    int GetHeight() override;
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;

    void SetBitmap(const PicResourceEx& pic) { m_pic = pic; }
    void SetBackBitmap(const PicResourceEx& pic) { m_back = pic; }
    void SetDelay(int ms) { m_delay = ms; }
    void SetImageOffset(XPoint p) { m_imageOffset = p; }
    void SetCopyContent(const std::string& text) { m_copyText = text; }
    void SetDrawCxt(const XDrawCxt& cxt) { m_cxt = cxt; }
    void SetFrameCount(int n);
    int GetFrameCount() const { return m_frameCount; }
    int GetCurrentFrame() const { return m_frame; }

protected:
    // Frames used for drawing and measuring: a count below 1 draws as one frame.
    int Frames() const { return m_frameCount > 0 ? m_frameCount : 1; }
    static bool Ready(PicResourceEx& pic);

    PicResourceEx m_pic;
    XPoint m_imageOffset;
    PicResourceEx m_back;
    int32_t m_frameCount;
    int32_t m_frame;
    int32_t m_delay;
    std::string m_copyText;
    XDrawCxt m_cxt;
    bool m_timerSet;
};

// A picture whose release sends its "userdata" to the scripts.
class XItemLinkImage : public XItemImage {
public:
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
};

// One character typed into the chat line edit.
class XItemChar : public XItem {
public:
    XItemChar();
    virtual bool IsValid() { return true; }
    bool CanSplit() override { return false; }
    int GetWidth() override { return m_font ? int(m_font->GetLength(m_text.c_str())) : 0; }
    int GetHeight() override { return m_font ? int(m_font->GetHeight()) : 0; }
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;
    int GetType() override { return TYPE_CHAR; }
    std::string GetCopyContent() override { return m_text; }

    void SetFont(ITTFont* font) { m_font = font; }
    void SetText(const char* text) { m_text = text ? text : ""; }
    const std::string& GetText() const { return m_text; }
    void SetColor(WPixel c) { m_color = c; }

private:
    std::string m_text;
    WPixel m_color;
    ITTFont* m_font;
};

// The caret of the chat line edit.
class XItemCaret : public XItem {
public:
    XItemCaret() : m_color(255, 255, 255) {}
    virtual bool IsValid() { return true; }
    bool CanSplit() override { return false; }
    int GetWidth() override { return 1; }
    int GetHeight() override { return 0; }
    int GetType() override { return TYPE_CARET; }
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;
    void SetForeColor(WPixel c) { m_color = c; }

private:
    WPixel m_color;
};
