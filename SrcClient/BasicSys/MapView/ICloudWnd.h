#pragma once
// What the map view asks of the cloud window drawn behind its terrain: place it, show
// it, and draw its layers, each following the camera at its own rate.
class ICanvas;

class ICloudWnd {
public:
    virtual void MoveWindowTo(long x, long y) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void RenderMultilayerScrollWnd(ICanvas* canvas, long x, long y) = 0;

protected:
    ~ICloudWnd() {}
};
