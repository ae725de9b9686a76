// The built-in programs: all eight compile and link at GL ES 2.0, keep their
// keys, survive a purge in the hands of their users, and shade as specified.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCShaderCache.h"
#include "Support/kmGL.h"
#include "ccGLStateCache.h"
#include "platform/Log.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

namespace {

const char* const kKeys[] = {kCCShader_PositionTextureColor,   kCCShader_PositionTextureColorAlphaTest,
                             kCCShader_PositionColor,          kCCShader_PositionTexture,
                             kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
                             kCCShader_Position_uColor,        kCCShader_PositionLengthTexureColor};

const GLfloat kUnitTexCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};

class ShaderCacheTest : public testsupport::GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    CCShaderCache::purgeSharedShaderCache();
  }
  void TearDown() override {
    CCShaderCache::purgeSharedShaderCache();
    if (texture_) glDeleteTextures(1, &texture_);
    kmGLFreeAll();
    GLTestFixture::TearDown();
  }

  // Fills the surface with one quad drawn by `program` over a 1x1 texture of
  // colour `texel`, with vertex colour `color` and blending off.
  void drawQuad(CCGLProgram* program, const GLubyte texel[4], const GLfloat color[4],
                const GLfloat* texCoords = kUnitTexCoords) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!texture_) glGenTextures(1, &texture_);
    glStateBindTexture2D(texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glStateBlendFunc(GL_ONE, GL_ZERO);

    kmGLFreeAll();  // identity matrices: positions are clip coordinates
    program->use();
    program->setUniformsForBuiltins();
    static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat colors[] = {color[0], color[1], color[2], color[3], color[0], color[1], color[2], color[3],
                              color[0], color[1], color[2], color[3], color[0], color[1], color[2], color[3]};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glStateEnableVertexAttribs(kCCAttribFlagNone);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  GLuint texture_ = 0;
};

}  // namespace

TEST_F(ShaderCacheTest, AllEightProgramsCompileAndLinkAtGLES2) {
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_EQ(version.rfind("OpenGL ES 2.0", 0), 0u) << version << " (run with MESA_GLES_VERSION_OVERRIDE=2.0)";

  testsupport::LogCapture log;
  CCShaderCache* cache = CCShaderCache::sharedShaderCache();
  EXPECT_EQ(log.countContaining("Tessarin: USING IOS9 shaders"), 16);
  EXPECT_EQ(log.countContaining("Failed to link"), 0);
  EXPECT_EQ(log.countContaining("OpenGL error"), 0);
  for (const char* key : kKeys) {
    CCGLProgram* program = cache->programForKey(key);
    ASSERT_NE(program, nullptr) << key;
    EXPECT_NE(program->program(), 0u) << key;
    GLint linked = 0;
    glGetProgramiv(program->program(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << key;
    EXPECT_NE(program->uniformLocation(kCCUniformMVPMatrix), -1) << key;
    EXPECT_FALSE(program->usesTime()) << key;
  }
  // The attributes sit at their fixed indices.
  CCGLProgram* lengthProgram = cache->programForKey(kCCShader_PositionLengthTexureColor);
  EXPECT_EQ(glGetAttribLocation(lengthProgram->program(), "a_texcoord"), GLint(kCCVertexAttrib_TexCoords));
  EXPECT_EQ(glGetAttribLocation(lengthProgram->program(), "a_color"), GLint(kCCVertexAttrib_Color));
  CCGLProgram* colorProgram = cache->programForKey(kCCShader_PositionColor);
  EXPECT_EQ(glGetAttribLocation(colorProgram->program(), "a_color"), GLint(kCCVertexAttrib_Color));
  EXPECT_EQ(colorProgram->uniformLocation(kCCUniformSampler), -1);
}

TEST_F(ShaderCacheTest, KeysAnswerTheSameProgramUntilAPurge) {
  CCShaderCache* cache = CCShaderCache::sharedShaderCache();
  platform::Ptr<CCGLProgram> held(cache->programForKey(kCCShader_PositionTextureColor));
  EXPECT_EQ(cache->programForKey(kCCShader_PositionTextureColor), held.get());
  EXPECT_EQ(cache->programForKey("ShaderNoSuchThing"), nullptr);

  CCShaderCache::purgeSharedShaderCache();
  CCShaderCache* fresh = CCShaderCache::sharedShaderCache();
  EXPECT_NE(fresh->programForKey(kCCShader_PositionTextureColor), held.get());
  // The program a user holds still draws.
  const GLubyte white[4] = {255, 255, 255, 255};
  const GLfloat green[4] = {0, 1, 0, 1};
  drawQuad(held.get(), white, green);
  expectPixel(320, 480, {0, 255, 0, 255});
}

TEST_F(ShaderCacheTest, AlphaTestAndAlphaOnlyProgramsShadeAsSpecified) {
  CCShaderCache* cache = CCShaderCache::sharedShaderCache();
  const GLfloat red[4] = {1, 0, 0, 1};

  // The alpha-only program takes coverage from the texture and colour from the vertex.
  const GLubyte halfCovered[4] = {0, 255, 0, 128};
  drawQuad(cache->programForKey(kCCShader_PositionTextureA8Color), halfCovered, red);
  expectPixel(10, 10, {255, 0, 0, 128}, 1);

  // The alpha test discards a texel whose alpha equals the threshold and keeps
  // one above it.
  CCGLProgram* alphaTest = cache->programForKey(kCCShader_PositionTextureColorAlphaTest);
  const GLint threshold = glGetUniformLocation(alphaTest->program(), kCCUniformAlphaTestValue);
  ASSERT_NE(threshold, -1);
  const GLubyte opaqueWhite[4] = {255, 255, 255, 255};
  alphaTest->use();
  alphaTest->setUniformLocationWithF1(threshold, 1.0f);
  drawQuad(alphaTest, opaqueWhite, red);
  expectPixel(10, 10, {0, 0, 255, 255});  // the clear colour: discarded
  alphaTest->use();
  alphaTest->setUniformLocationWithF1(threshold, 0.99f);
  drawQuad(alphaTest, opaqueWhite, red);
  expectPixel(10, 10, {255, 0, 0, 255});
}

TEST_F(ShaderCacheTest, TheShapeProgramDrawsAnAntialiasedDisc) {
  // Texture coordinates from -1 to 1 across the surface: a disc of radius 1.
  const GLfloat disc[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const GLubyte unused[4] = {0, 0, 0, 0};
  const GLfloat halfWhite[4] = {1, 1, 1, 0.5f};
  drawQuad(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTexureColor), unused, halfWhite,
           disc);
  expectPixel(320, 480, {128, 128, 128, 128}, 1);  // the centre, premultiplied
  expectPixel(2, 2, {0, 0, 0, 0});                 // a corner lies outside the disc
  // The coverage falls from full to none within the last pixels inside the rim
  // (at y = 480 the rim is at x = 0 and 640).
  testsupport::Rgba inside = readPixel(5, 480), rim = readPixel(0, 480);
  EXPECT_GT(inside[3], 100);
  EXPECT_LT(rim[3], inside[3]);
}
