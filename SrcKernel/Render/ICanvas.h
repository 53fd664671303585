/*
 * Declares the surface that bitmaps, 9-slice boxes, text and shapes are drawn on. A caller makes
 * it with Create, draws between one of the begin calls and EndDraw, and then takes the result with
 * GetBitmap or SaveToFile. Bitmap classes route their own Draw calls back into the matching
 * overload here, so the canvas holds the drawing code and the bitmap supplies the image.
 */
#pragma once
// A drawing surface. Coordinates have their origin at the top-left corner and y growing
// downward; the canvas converts them to the engine's y-up coordinates with its height.
#include <string>

#include <boost/shared_ptr.hpp>

#include "XGeometry.h"

class IBitmap;
class IScale9Bitmap;
class ITTFont;
struct XDrawCxt;

class ICanvas {
public:
    virtual bool Create(int w, int h) = 0;
    virtual void Release() = 0;
    virtual bool BeginDraw(WPixel color) = 0;  // cleared to the colour, alpha included
    // Keeps what an earlier pass drew, where BeginDraw would wipe it.
    virtual bool BeginDrawNoClear() = 0;
    virtual bool EndDraw() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual bool Draw(int x, int y, IBitmap* bitmap) = 0;
    // Draws only a w x h part of the bitmap; sx and sy are the part's top-left corner inside the
    // bitmap, x and y its place on the canvas.
    virtual bool Draw(int x, int y, int w, int h, IBitmap* bitmap, int sx, int sy) = 0;
    virtual bool DrawFullScreen(IBitmap* bitmap, bool wrap, float offset) = 0;
    virtual void Draw(int x, int y, const XRect& clip, IScale9Bitmap* bitmap, XDrawCxt* cxt) = 0;
    virtual bool Draw(IBitmap* bitmap, int x, int y, XDrawCxt* cxt) = 0;
    virtual bool Draw(IBitmap* bitmap, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) = 0;
    virtual bool DrawClipText(ITTFont* font, int x, int y, const char* text, WPixel color, const XRect& clip,
                              int alpha) = 0;
    virtual bool DrawClipTextEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2,
                                const XRect& clip, int alpha) = 0;
    virtual bool Clear(WPixel) { return false; }
    virtual bool DrawBox(const XRect& rect, WPixel color, unsigned long unused, int alpha) = 0;
    virtual bool DrawLine(const XPoint& a, const XPoint& b, WPixel color, unsigned long unused, int alpha) = 0;
    virtual bool DrawString(ITTFont*, int /*x*/, int /*y*/, const char*, WPixel /*color*/, int /*alpha*/) {
        return false;
    }
    virtual bool DrawStringEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2,
                              int alpha) = 0;
    virtual boost::shared_ptr<IBitmap> GetBitmap() = 0;
    virtual bool BindMask(const std::string&) { return false; }
    virtual bool DrawRectangle(const XRect& rect, WPixel color) = 0;
    virtual bool BeginDrawLighting(float x1, float y1, float x2, float y2, float unused) = 0;
    virtual bool SaveToFile(const std::string& path) = 0;

protected:
    // Protected and not virtual, so nobody can delete a canvas through this interface; a shared
    // pointer still works because it is built from the concrete class and remembers that deleter.
    ~ICanvas() {}
};

typedef boost::shared_ptr<ICanvas> ICanvasPtr;
