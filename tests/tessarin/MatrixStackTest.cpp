/*
 * Tests the kmGL matrix stacks, which keep one stack for each of the model-view, projection and
 * texture modes and act on whichever mode is current, along with the kmMat4 builders for
 * orthographic, perspective and look-at matrices. The stacks are global state, so SetUp and
 * TearDown both call kmGLFreeAll, and each test starts from stacks of depth one holding the
 * identity. Misuse, such as popping the last matrix or naming an unknown mode, raises
 * platform::AssertionFailure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Support/kmGL.h"
#include "ccTypes.h"
#include "platform/Assert.h"

namespace {

class MatrixStackTest : public ::testing::Test {
 protected:
  void SetUp() override { kmGLFreeAll(); }
  void TearDown() override { kmGLFreeAll(); }

  static kmMat4 top(kmGLEnum mode) {
    kmMat4 m;
    kmGLGetMatrix(mode, &m);
    return m;
  }
  static bool isIdentity(const kmMat4& m) {
    kmMat4 id;
    kmMat4Identity(&id);
    return kmMat4AreEqual(&m, &id);
  }
};

TEST_F(MatrixStackTest, StacksStartAsOneIdentityWithModelViewCurrent) {
  for (kmGLEnum mode : {KM_GL_MODELVIEW, KM_GL_PROJECTION, KM_GL_TEXTURE}) {
    EXPECT_EQ(kmGLStackDepth(mode), 1u);
    EXPECT_TRUE(isIdentity(top(mode)));
  }
  kmGLTranslatef(1, 2, 3);
  EXPECT_FALSE(isIdentity(top(KM_GL_MODELVIEW)));
  EXPECT_TRUE(isIdentity(top(KM_GL_PROJECTION)));
}

TEST_F(MatrixStackTest, PushDuplicatesAndPopRestores) {
  kmGLTranslatef(5, 0, 0);
  kmMat4 before = top(KM_GL_MODELVIEW);
  kmGLPushMatrix();
  EXPECT_EQ(kmGLStackDepth(KM_GL_MODELVIEW), 2u);
  kmMat4 pushed = top(KM_GL_MODELVIEW);
  EXPECT_TRUE(kmMat4AreEqual(&before, &pushed));
  kmGLTranslatef(0, 7, 0);
  kmMat4 moved = top(KM_GL_MODELVIEW);
  // The matrices are column-major, so elements 12 and 13 hold the x and y translation: 5 from
  // before the push, plus the new 7.
  EXPECT_FLOAT_EQ(moved.mat[12], 5);
  EXPECT_FLOAT_EQ(moved.mat[13], 7);
  kmGLPopMatrix();
  kmMat4 after = top(KM_GL_MODELVIEW);
  EXPECT_TRUE(kmMat4AreEqual(&before, &after));
}

TEST_F(MatrixStackTest, PoppingTheInitialMatrixOrBadModeIsAProgrammingError) {
  EXPECT_THROW(kmGLPopMatrix(), platform::AssertionFailure);  // no stack made yet
  kmGLLoadIdentity();
  EXPECT_THROW(kmGLPopMatrix(), platform::AssertionFailure);
  EXPECT_THROW(kmGLMatrixMode(0x1703), platform::AssertionFailure);
  // The calls that failed left the model-view stack at depth one.
  EXPECT_EQ(kmGLStackDepth(KM_GL_MODELVIEW), 1u);
}

TEST_F(MatrixStackTest, ModesAreIndependentAndMultiplyPostMultiplies) {
  kmGLMatrixMode(KM_GL_PROJECTION);
  kmMat4 ortho;
  kmMat4OrthographicProjection(&ortho, 0, 320, 0, 480, -1024, 1024);
  kmGLLoadIdentity();
  // Multiplying the identity just loaded leaves the projection equal to ortho.
  kmGLMultMatrix(&ortho);
  kmGLMatrixMode(KM_GL_MODELVIEW);
  kmGLTranslatef(160, 240, 0);

  kmMat4 p = top(KM_GL_PROJECTION), mv = top(KM_GL_MODELVIEW), mvp;
  // mvp is projection times model-view. The origin moved to (160, 240) maps to 2 * 160 / 320 - 1 =
  // 0 and 2 * 240 / 480 - 1 = 0.
  kmMat4Multiply(&mvp, &p, &mv);
  // The model-view origin lands at the centre of clip space.
  EXPECT_NEAR(mvp.mat[12], 0.0f, 1e-6);
  EXPECT_NEAR(mvp.mat[13], 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(ortho.mat[0], 2.0f / 320);
  // With near -1024 and far 1024 the depth range is 2048, and the depth scale is -2 / (far -
  // near).
  EXPECT_FLOAT_EQ(ortho.mat[10], -2.0f / 2048);
}

TEST_F(MatrixStackTest, PerspectiveAndLookAtAreTheClassicGlMatrices) {
  kmMat4 persp;
  kmMat4PerspectiveProjection(&persp, 60, 2.0f, 0.1f, 100.0f);
  // A field of view of 60 degrees gives a half angle of pi / 6, so f = cot(30 degrees), about
  // 1.732. Element 0 is f divided by the aspect ratio of 2.
  float f = 1.0f / std::tan(3.14159265f / 6);
  EXPECT_NEAR(persp.mat[0], f / 2, 1e-5);
  EXPECT_NEAR(persp.mat[5], f, 1e-5);
  EXPECT_FLOAT_EQ(persp.mat[11], -1);

  kmVec3 eye, center, up;
  kmVec3Fill(&eye, 0, 0, 10);
  kmVec3Fill(&center, 0, 0, 0);
  kmVec3Fill(&up, 0, 1, 0);
  kmMat4 look;
  kmMat4LookAt(&look, &eye, &center, &up);
  EXPECT_FLOAT_EQ(look.mat[0], 1);
  // An eye at z = 10 looking at the origin moves the world by -10 along z, which is stored in
  // element 14.
  EXPECT_FLOAT_EQ(look.mat[14], -10);
}

TEST_F(MatrixStackTest, FreeAllStartsOver) {
  kmGLPushMatrix();
  kmGLTranslatef(1, 1, 1);
  kmGLFreeAll();
  EXPECT_EQ(kmGLStackDepth(KM_GL_MODELVIEW), 1u);
  EXPECT_TRUE(isIdentity(top(KM_GL_MODELVIEW)));
}

}  // namespace
