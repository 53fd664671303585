/*
 * Draws quads that cover the whole window through the engine's fade programs, with an alpha and a
 * rectangle or circle as shader inputs. init has to run first, because it sizes the quad and has
 * the derived class look up its program and uniform locations. updateData then copies the caller's
 * values into members, and draw sends them to the program together with the current matrix. The
 * quad keeps the window size from init, while updateData reads the height anew.
 */
#include "ScreenEffect/ScreenShader.h"

#include "Engine/Director.h"
#include "Engine/ShaderCache.h"
#include "Gl/EngineLog.h"
#include "Gl/GlHeaders.h"

namespace {

engine::Size WindowSize() { return engine::Director::getInstance()->getWinSize(); }

}  // namespace

bool ScreenShader::init() {
    const engine::Size s = WindowSize();
    // x,y pairs in triangle strip order, so that the two triangles share a diagonal: a 960 by 640
    // window gives (0,0), (960,0), (0,640), (960,640).
    const float q[8] = {0, 0, s.width, 0, 0, s.height, s.width, s.height};
    for (int i = 0; i < 8; ++i) m_quad[i] = q[i];
    initShader();
    return true;
}

void ScreenShader::draw() {
    // glUniform calls act on the program in use, so this has to come before updateShader.
    if (m_program) m_program->use();
    engine::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    updateShader();
    engine::EnableVertexAttribs(engine::kVertexAttribFlagPosition);
    // With no array buffer bound, GL reads m_quad as client memory; with one bound it would take
    // the pointer as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, m_quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// ---- rectangle

void ScreenRectFadeShader::initShader() {
    m_program = engine::ShaderCache::getInstance()->getProgram(engine::kShaderScreenRectFade);
    if (!m_program) return;
    const GLuint p = m_program->getProgram();
    m_uniformAlpha = glGetUniformLocation(p, "CC_ScreenAlpha");
    m_uniformRect = glGetUniformLocation(p, "CC_ScreenRect");
    m_uniformMat = glGetUniformLocation(p, "CC_MVPMatrix");
    // GL ignores glUniform calls on location -1, so a missing uniform is logged and the others
    // still take effect.
    if (m_uniformAlpha == -1) engine::LogError("ScreenRectFadeShader m_nUniformAlpha ==-1");
    if (m_uniformRect == -1) engine::LogError("ScreenRectFadeShader m_nUniformRect ==-1");
    if (m_uniformMat == -1) engine::LogError("ScreenRectFadeShader m_uUniformMat ==-1");
}

void ScreenRectFadeShader::updateData(void* context) {
    if (!context) return;
    const ScreenRectFadeShaderCxt* c = static_cast<const ScreenRectFadeShaderCxt*>(context);
    m_alpha = c->alpha;
    m_rect = c->rect;
    const int H = int(WindowSize().height);
    // Measures y from the opposite window edge. With H = 640, top 100 and bottom 300 become 540
    // and 340, so top is the larger number afterwards.
    m_rect.top = H - m_rect.top;
    m_rect.bottom = H - m_rect.bottom;
}

void ScreenRectFadeShader::updateShader() {
    float mvp[16];
    engine::GetMVPMatrix(mvp);
    glUniform1f(m_uniformAlpha, m_alpha);
    glUniform4f(m_uniformRect, float(m_rect.left), float(m_rect.top), float(m_rect.right), float(m_rect.bottom));
    glUniformMatrix4fv(m_uniformMat, 1, GL_FALSE, mvp);
}

// ---- circle

void ScreenCircleFadeShader::initShader() {
    m_program = engine::ShaderCache::getInstance()->getProgram(engine::kShaderScreenCircleFade);
    if (!m_program) return;
    const GLuint p = m_program->getProgram();
    m_uniformAlpha = glGetUniformLocation(p, "shader_alpha");
    m_uniformCentre = glGetUniformLocation(p, "shader_circle_pos");
    m_uniformRadius = glGetUniformLocation(p, "shader_circle_radius");
    m_uniformMat = glGetUniformLocation(p, "CC_MVPMatrix");
}

void ScreenCircleFadeShader::updateData(void* context) {
    if (!context) return;
    const ScreenCircleFadeShaderCxt* c = static_cast<const ScreenCircleFadeShaderCxt*>(context);
    m_alpha = c->alpha;
    m_centre = c->centre;
    m_radius = c->radius;
    // With a height of 640, y = 100 becomes 540. The radius is a length and needs no flip.
    m_centre.y = int(WindowSize().height) - m_centre.y;
}

void ScreenCircleFadeShader::updateShader() {
    float mvp[16];
    engine::GetMVPMatrix(mvp);
    glUniform1f(m_uniformAlpha, m_alpha);
    glUniform2f(m_uniformCentre, float(m_centre.x), float(m_centre.y));
    glUniform1f(m_uniformRadius, float(m_radius));
    glUniformMatrix4fv(m_uniformMat, 1, GL_FALSE, mvp);
}
