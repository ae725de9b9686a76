// Shader programs: the uniform cache, the built-in uniforms taken from the
// matrix stacks, and the GL state functions, checked against real GL state.
// Values changed behind the cache's back show which calls were skipped.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "Support/kmGL.h"
#include "ccGLStateCache.h"
#include "platform/Assert.h"
#include "platform/Log.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

namespace {

// Uses all three matrices, so that none of them is optimised away.
const char* kMatricesVertex = R"(
attribute vec4 a_position;
void main() {
  gl_Position = CC_PMatrix * (CC_MVMatrix * a_position) + CC_MVPMatrix * a_position * 0.001;
})";
// Reading CC_Random01 gives this program a random uniform, so it can be compared with one that
// lacks it.
const char* kRandomFragment = R"(
void main() { gl_FragColor = CC_Random01; })";
const char* kPlainFragment = R"(
void main() { gl_FragColor = vec4(1.0); })";

// Reads all 16 floats of a mat4 uniform back from GL.
kmMat4 uniformMatrix(GLuint program, GLint location) {
  kmMat4 m;
  glGetUniformfv(program, location, m.mat);
  return m;
}

// Values 100 to 115 sent straight to GL. Finding them still in place after setUniformsForBuiltins
// shows that the engine made no upload.
kmMat4 sentinel() {
  kmMat4 m;
  for (int i = 0; i < 16; ++i) m.mat[i] = 100.0f + float(i);
  return m;
}

// Bytewise comparison, so the matrices must match exactly, with no tolerance.
bool equal(const kmMat4& a, const kmMat4& b) { return memcmp(a.mat, b.mat, sizeof(a.mat)) == 0; }

// The position attribute is bound before linking so that it takes its fixed index. updateUniforms
// then looks up the built-in locations. A failed link is a non-fatal expectation, and the program
// is still returned.
platform::Ptr<CCGLProgram> linkedProgram(const char* vertex, const char* fragment) {
  auto program = platform::makeObject<CCGLProgram>();
  program->initWithVertexShaderByteArray(vertex, fragment);
  program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
  EXPECT_TRUE(program->link());
  program->updateUniforms();
  return program;
}

using GLProgramTest = testsupport::GLTestFixture;

}  // namespace

TEST(GLProgramUniformCache, SkipsUnchangedValuesAndKeepsALaterValueAtItsOwnSize) {
  auto program = platform::makeObject<CCGLProgram>();  // the cache needs no GL
  const float one[4] = {1, 2, 3, 4};
  const float other[4] = {1, 2, 3, 5};
  const float longer[8] = {1, 2, 3, 4, 6, 7, 8, 9};
  // Location -1 is never reported as a change.
  EXPECT_FALSE(program->updateUniformLocation(-1, one, sizeof(one)));
  EXPECT_TRUE(program->updateUniformLocation(3, one, sizeof(one)));
  // The same bytes at the same location are skipped.
  EXPECT_FALSE(program->updateUniformLocation(3, one, sizeof(one)));
  EXPECT_TRUE(program->updateUniformLocation(3, other, sizeof(other)));
  // A larger value is stored whole: sending it again is skipped, and a change
  // in its second half is seen.
  EXPECT_TRUE(program->updateUniformLocation(3, longer, sizeof(longer)));
  // Sending the 8-float value again is skipped, so all 32 bytes were stored.
  EXPECT_FALSE(program->updateUniformLocation(3, longer, sizeof(longer)));
  float changed[8];
  memcpy(changed, longer, sizeof(changed));
  changed[7] = 0;
  EXPECT_TRUE(program->updateUniformLocation(3, changed, sizeof(changed)));
  EXPECT_TRUE(program->updateUniformLocation(3, one, sizeof(one)));  // a shorter value is a change too
  // Each location keeps its own value.
  EXPECT_TRUE(program->updateUniformLocation(4, one, sizeof(one)));
}

TEST_F(GLProgramTest, UnchangedMatricesAreNotSentAgain) {
  // Resets the kazmath matrix stacks so earlier tests leave no matrices behind.
  kmGLFreeAll();
  auto program = linkedProgram(kMatricesVertex, kPlainFragment);
  const GLuint name = program->program();
  const GLint p = program->uniformLocation(kCCUniformPMatrix), mv = program->uniformLocation(kCCUniformMVMatrix),
              mvp = program->uniformLocation(kCCUniformMVPMatrix);
  ASSERT_NE(p, -1);
  ASSERT_NE(mv, -1);
  ASSERT_NE(mvp, -1);
  EXPECT_FALSE(program->usesTime());

  kmGLMatrixMode(KM_GL_PROJECTION);
  kmMat4 ortho;
  kmMat4OrthographicProjection(&ortho, 0, 320, 0, 480, -1024, 1024);
  kmGLLoadMatrix(&ortho);
  kmGLMatrixMode(KM_GL_MODELVIEW);
  kmGLLoadIdentity();
  program->use();
  program->setUniformsForBuiltins();
  // Identity model-view, so the projection slot must hold the loaded ortho exactly.
  EXPECT_TRUE(equal(uniformMatrix(name, p), ortho));

  // Overwrite all three behind the cache; unchanged stacks send nothing.
  const kmMat4 mark = sentinel();
  // Written directly through GL, so the cache still holds the old values.
  for (GLint location : {p, mv, mvp}) glUniformMatrix4fv(location, 1, GL_FALSE, mark.mat);
  program->setUniformsForBuiltins();
  for (GLint location : {p, mv, mvp}) EXPECT_TRUE(equal(uniformMatrix(name, location), mark));

  // A new model-view matrix sends slots 1 and 2 only.
  kmGLTranslatef(10, 20, 0);
  program->setUniformsForBuiltins();
  kmMat4 modelView, product;
  kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
  kmMat4Multiply(&product, &ortho, &modelView);
  // The projection is unchanged and keeps the sentinel. The model-view slot gets the translated
  // matrix, and the combined slot gets ortho times model-view.
  EXPECT_TRUE(equal(uniformMatrix(name, p), mark));
  EXPECT_TRUE(equal(uniformMatrix(name, mv), modelView));
  EXPECT_TRUE(equal(uniformMatrix(name, mvp), product));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  kmGLFreeAll();
}

TEST_F(GLProgramTest, RandomNumbersAreDrawnOnlyForProgramsThatUseThem) {
  auto plain = linkedProgram(kMatricesVertex, kPlainFragment);
  auto random = linkedProgram(kMatricesVertex, kRandomFragment);
  EXPECT_EQ(plain->uniformLocation(kCCUniformRandom01), -1);
  ASSERT_NE(random->uniformLocation(kCCUniformRandom01), -1);

  // The first value after seeding with 7 is the one a program that draws a number would consume.
  srandom(7);
  const long expected = ::random();
  srandom(7);
  plain->use();
  plain->setUniformsForBuiltins();
  // The plain program drew no number, so after reseeding the same first value comes out.
  EXPECT_EQ(::random(), expected);

  srandom(7);
  random->use();
  random->setUniformsForBuiltins();
  float values[4];
  glGetUniformfv(random->program(), random->uniformLocation(kCCUniformRandom01), values);
  // The first component is that first random() value divided by 2^31, which keeps it within [0,
  // 1).
  EXPECT_FLOAT_EQ(values[0], float(expected / 2147483648.0));
  for (float v : values) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
}

TEST_F(GLProgramTest, TimeVectorsAtFrameZero) {
  // A new director starts at frame 0, where the time vectors are sin(0)=0 and cos(0)=1 in every
  // component.
  CCDirector::purgeSharedDirector();  // a fresh director is at frame 0
  auto sinOnly = linkedProgram(kMatricesVertex, "void main() { gl_FragColor = CC_SinTime + CC_CosTime; }");
  EXPECT_TRUE(sinOnly->usesTime());
  // It uses time even without CC_Time, whose location is -1.
  EXPECT_EQ(sinOnly->uniformLocation(kCCUniformTime), -1);
  sinOnly->use();
  sinOnly->setUniformsForBuiltins();
  float sinTime[4], cosTime[4];
  glGetUniformfv(sinOnly->program(), sinOnly->uniformLocation(kCCUniformSinTime), sinTime);
  glGetUniformfv(sinOnly->program(), sinOnly->uniformLocation(kCCUniformCosTime), cosTime);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sinTime[i], 0.0f);
    EXPECT_EQ(cosTime[i], 1.0f);
  }
  CCDirector::purgeSharedDirector();
}

TEST_F(GLProgramTest, AttributeMasksTouchOnlyTheArraysThatChange) {
  for (GLuint i = 0; i < 3; ++i) glDisableVertexAttribArray(i);
  // The arrays were disabled directly in GL, so the cache is invalidated to make it match.
  glStateInvalidateCache();
  auto enabled = [](GLuint index) {
    GLint value = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    return value != 0;
  };

  glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
  EXPECT_TRUE(enabled(0) && enabled(1) && enabled(2));

  // Disabled behind the cache: the same mask again makes no call.
  glDisableVertexAttribArray(2);
  // The cache still records array 2 as enabled, so the same mask makes no call and array 2 stays
  // off.
  glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
  EXPECT_FALSE(enabled(2));
  glEnableVertexAttribArray(2);

  // 7 then 3: array 2 is disabled and arrays 0 and 1 are left alone.
  glDisableVertexAttribArray(0);
  // Array 0 was turned off directly. Because the new mask only drops array 2, array 0 is not
  // touched and stays off.
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagColor);
  EXPECT_FALSE(enabled(0));
  EXPECT_TRUE(enabled(1));
  EXPECT_FALSE(enabled(2));
  glEnableVertexAttribArray(0);

  // After invalidating, everything asked for is enabled again.
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glStateInvalidateCache();
  // With the cache invalidated, each array the mask asks for is enabled again, whatever GL held.
  glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
  EXPECT_TRUE(enabled(0) && enabled(1) && enabled(2));

  glStateEnableVertexAttribs(kCCAttribFlagNone);
  EXPECT_FALSE(enabled(0) || enabled(1) || enabled(2));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLProgramTest, BlendingOneZeroTurnsBlendingOff) {
  glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &source);
  glGetIntegerv(GL_BLEND_DST_RGB, &destination);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
  // ONE, ZERO leaves the colour unchanged, so blending is disabled instead of setting that
  // function.
  glStateBlendFunc(GL_ONE, GL_ZERO);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLProgramTest, TheDerivativesDirectiveMovesToTheFirstLine) {
  const std::string fragment =
      "varying mediump vec2 v;\n#extension GL_OES_standard_derivatives : enable\n"
      "void main() { gl_FragColor = vec4(fwidth(v), 0.0, 1.0); }\n";
  auto program = platform::makeObject<CCGLProgram>();
  testsupport::LogCapture log;
  // With no vertex shader only the fragment shader is made, so exactly one shader is attached.
  ASSERT_TRUE(program->initWithVertexShaderByteArray(nullptr, fragment.c_str()));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Tessarin: USING IOS9 shaders"}));
  GLuint shaders[2];
  GLsizei count = 0;
  glGetAttachedShaders(program->program(), 2, &count, shaders);
  ASSERT_EQ(count, 1);
  char source[2048];
  glGetShaderSource(shaders[0], sizeof(source), nullptr, source);
  const std::string text = source;
  // rfind from position 0 tests for a prefix: the directive must come before the precision line.
  EXPECT_EQ(text.rfind("#extension GL_OES_standard_derivatives : enable\nprecision mediump float;\n", 0), 0u);
  // The directive's original line is left empty in the body after the include marker.
  EXPECT_NE(text.find("//CC INCLUDES END\n\nvarying mediump vec2 v;\n\n\nvoid main()"), std::string::npos);
  EXPECT_FALSE(program->link());  // no vertex shader

  const std::string twice = fragment + "#extension GL_OES_standard_derivatives : enable\n";
  auto broken = platform::makeObject<CCGLProgram>();
  // A second directive is an assertion failure, thrown as platform::AssertionFailure.
  EXPECT_THROW(broken->initWithVertexShaderByteArray(nullptr, twice.c_str()), platform::AssertionFailure);
  broken->link();
}
