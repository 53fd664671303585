/*
 * Splits a full-window fade into a base class with the quad and the draw sequence, and derived
 * classes that supply the uniforms and their values. Call init before draw, and updateData when
 * the values change.
 */
#pragma once
// Full-window quads drawn with the engine's fade programs.
#include "XGeometry.h"

namespace engine {
class GLProgram;
}

struct ScreenRectFadeShaderCxt {
    float alpha;
    XRect rect;
};

struct ScreenCircleFadeShaderCxt {
    float alpha;
    XPoint centre;
    int radius;
};

class ScreenShader {
public:
    virtual ~ScreenShader() {}
    virtual bool init();
    virtual void draw();
    virtual void initShader() = 0;
    virtual void updateShader() = 0;
    // context must point to the Cxt struct of the same derived class, since it is cast without a
    // check; null leaves the old values.
    virtual void updateData(void* context) = 0;

protected:
    engine::GLProgram* m_program = nullptr;
    float m_quad[8] = {};
};

class ScreenRectFadeShader : public ScreenShader {
public:
    void initShader() override;
    void updateShader() override;
    void updateData(void* context) override;

private:
    float m_alpha = 0.0f;
    XRect m_rect;
    int m_uniformAlpha = -1, m_uniformRect = -1, m_uniformMat = -1;
};

class ScreenCircleFadeShader : public ScreenShader {
public:
    void initShader() override;
    void updateShader() override;
    void updateData(void* context) override;

private:
    float m_alpha = 0.0f;
    XPoint m_centre;
    int m_radius = 0;
    int m_uniformAlpha = -1, m_uniformCentre = -1, m_uniformRadius = -1, m_uniformMat = -1;
};
