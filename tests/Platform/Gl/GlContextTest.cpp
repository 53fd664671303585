// The headless context, frame read-back in file row order, and PNG writing.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "Gl/FrameCapture.h"
#include "Gl/GlContext.h"
#include "Gl/GlHeaders.h"
#include "Platform/GlTestSupport.h"

using namespace engine;

namespace {

// Tests the headless GL context, the read-back of a framebuffer and the PNG writer against real GL
// and libpng. Each test first makes the program's one shared context current, or skips with the
// reason when there is none. The read-back test draws two rows of different colours, reads them,
// saves them and loads the file again, so one set of bytes is checked at every stage. Tests share
// the context, so GL objects and state changed in one have to be put back.
class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!gltest::SharedContext(&reason)) GTEST_SKIP() << "no EGL display: " << reason;
        gltest::SharedContext(&reason)->MakeCurrent();
    }
};

TEST_F(GlContextTest, IsOpenGlEsOnTheHeadlessDisplay) {
    std::string reason;
    GlContext* shared = gltest::SharedContext(&reason);
    EXPECT_FALSE(shared->Renderer().empty());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES", 0), 0u) << version;

    // A second context can be made, used and dropped; the first is current again after.
    {
        GlContext other;
        ASSERT_TRUE(other.Create(&reason)) << reason;
        EXPECT_TRUE(other.IsValid());
    }
    EXPECT_TRUE(shared->MakeCurrent());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlContextTest, ReadBackGivesTheTopRowFirstAndSavesAsPng) {
    GLuint rb = 0, fbo = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 3, 2);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits the second clear to y = 1, so y = 0 keeps its blue.
    glScissor(0, 1, 3, 1);  // GL's upper row
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    std::vector<uint8_t> px = ReadFramebufferRGBA(0, 0, 3, 2);
    ASSERT_EQ(px.size(), 3u * 2 * 4);
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255})) << "top row";
    // A row is 3 pixels of 4 bytes, so byte 12 begins the second row, which is GL's y = 0.
    EXPECT_EQ(std::vector<uint8_t>(px.begin() + 12, px.begin() + 16), (std::vector<uint8_t>{0, 0, 255, 255}))
        << "bottom row";
    EXPECT_TRUE(ReadFramebufferRGBA(0, 0, 0, 2).empty());

    const std::string path = gltest::TempPath("readback.png");
    ASSERT_TRUE(SavePngRGBA(path, 3, 2, px.data()));
    png_image img;
    // libpng's simplified API expects a zeroed struct with only the version filled in before
    // reading begins.
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format: 3 * 2 *
    // 4 = 24 bytes here.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means tightly packed rows, top row first, the same layout as px.
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, px);

    // The writer reports failure for a directory that does not exist, and below for a zero width.
    EXPECT_FALSE(SavePngRGBA(gltest::TempPath("missing-dir/x.png"), 3, 2, px.data()));
    EXPECT_FALSE(SavePngRGBA(path, 0, 2, px.data()));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &rb);
}

}  // namespace
