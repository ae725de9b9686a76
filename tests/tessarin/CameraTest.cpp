// The look-at camera: identity until moved, rebuilt once per change, and a
// node whose camera was only read draws as one without a camera.
#include <gtest/gtest.h>

#include "CCCamera.h"
#include "CCNode.h"
#include "Support/kmGL.h"

using platform::Ptr;

namespace {

kmMat4 identity() {
  kmMat4 m;
  kmMat4Identity(&m);
  return m;
}

// The model-view top after `apply`, starting from the identity.
template <class Fn>
kmMat4 modelViewAfter(Fn apply) {
  kmGLMatrixMode(KM_GL_MODELVIEW);
  kmGLPushMatrix();
  kmGLLoadIdentity();
  apply();
  kmMat4 top;
  kmGLGetMatrix(KM_GL_MODELVIEW, &top);
  kmGLPopMatrix();
  return top;
}

void expectMatrixNear(const kmMat4& a, const kmMat4& b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.mat[i], b.mat[i], 1e-5f) << "element " << i;
}

}  // namespace

TEST(Camera, NewCameraIsTheIdentityAlthoughItsEyeIsNotAtTheOrigin) {
  Ptr<CCCamera> camera = CCCamera::camera();
  float x, y, z;
  camera->eye(&x, &y, &z);
  EXPECT_EQ(z, 1.1920929e-7f);
  EXPECT_FALSE(camera->dirty());
  expectMatrixNear(modelViewAfter([&] { camera->locate(); }), identity());
}

TEST(Camera, MovedEyeTranslatesOnceAndRestoreBringsBackTheIdentity) {
  Ptr<CCCamera> camera = CCCamera::camera();
  camera->setEye(0, 0, 10);
  EXPECT_TRUE(camera->dirty());
  const kmMat4 first = modelViewAfter([&] { camera->locate(); });
  EXPECT_FALSE(camera->dirty());
  kmMat4 expected;
  kmMat4Translation(&expected, 0, 0, -10);
  expectMatrixNear(first, expected);
  expectMatrixNear(modelViewAfter([&] { camera->locate(); }), expected);  // reused, not rebuilt

  camera->restore();
  EXPECT_FALSE(camera->dirty());
  expectMatrixNear(camera->lookupMatrix(), identity());
}

TEST(Camera, ReadingANodesCameraDoesNotChangeItsDrawing) {
  auto makeNode = [] {
    Ptr<CCNode> node = CCNode::node();
    node->setPosition(CGPointMake(30, 40));
    node->setContentSize(CGSizeMake(20, 10));
    node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    node->setRotation(15);
    return node;
  };
  Ptr<CCNode> withoutCamera = makeNode();
  Ptr<CCNode> withCamera = makeNode();
  ASSERT_NE(withCamera->camera(), nullptr);  // created on first read
  const kmMat4 plain = modelViewAfter([&] { withoutCamera->transform(); });
  expectMatrixNear(modelViewAfter([&] { withCamera->transform(); }), plain);

  // A moved camera applies its look-at matrix around the anchor point.
  withCamera->camera()->setEye(0, 0, 10);
  EXPECT_NEAR(modelViewAfter([&] { withCamera->transform(); }).mat[14], plain.mat[14] - 10, 1e-4f);
}
