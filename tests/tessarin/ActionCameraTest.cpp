// The orbit camera action: the eye on its sphere around the recorded centre,
// played forwards and backwards, and the spherical reading of a camera.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "CCActionCamera.h"
#include "CCCamera.h"
#include "CCNode.h"

using platform::Ptr;

namespace {

struct Eye {
  float x, y, z;
};

Eye eyeOf(CCNode* node) {
  Eye e{};
  node->camera()->eye(&e.x, &e.y, &e.z);
  return e;
}

}  // namespace

TEST(ActionCamera, OrbitMovesTheEyeOverAQuarterCircleAroundTheCentre) {
  // The default eye distance is tiny (the float epsilon), so the centre sits
  // at the origin where such offsets are representable.
  Ptr<CCNode> node = CCNode::node();
  node->camera()->setCenter(0, 0, 0);
  const float e = CCCamera::getZEye();
  const float s45 = sinf(0.7853982f);
  const float c45 = cosf(0.7853982f);
  struct Step {
    float t;
    Eye forwards;
  };
  const Step steps[] = {{0, {0, 0, e}}, {0.5f, {e * s45, 0, e * c45}}, {1, {e, 0, 0}}};

  Ptr<CCOrbitCamera> orbit = CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 90, 0, 0);
  Ptr<CCFiniteTimeAction> reversed = orbit->reverse();
  for (bool backwards : {false, true}) {
    CCFiniteTimeAction* action = backwards ? reversed.get() : orbit.get();
    action->startWithTarget(node.get());
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << (backwards ? "reversed" : "forwards") << " t " << step.t);
      action->update(backwards ? 1 - step.t : step.t);
      const Eye eye = eyeOf(node.get());
      EXPECT_NEAR(eye.x, step.forwards.x, e * 1e-5f);
      EXPECT_NEAR(eye.y, step.forwards.y, e * 1e-5f);
      EXPECT_NEAR(eye.z, step.forwards.z, e * 1e-5f);
    }
  }
  // Centre and up vector stay.
  float cx, cy, cz, ux, uy, uz;
  node->camera()->center(&cx, &cy, &cz);
  node->camera()->up(&ux, &uy, &uz);
  EXPECT_EQ(cz, 0);
  EXPECT_EQ(uy, 1);
}

TEST(ActionCamera, SphericalReadingOfAnEyeAtTheCentreIsFinite) {
  Ptr<CCNode> node = CCNode::node();
  node->camera()->setEye(5, 5, 5);
  node->camera()->setCenter(5, 5, 5);
  Ptr<CCOrbitCamera> orbit = CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 0, 0, 0);
  orbit->startWithTarget(node.get());
  float radius = -1, zenith = -1, azimuth = -1;
  orbit->sphericalRadius(&radius, &zenith, &azimuth);
  EXPECT_FLOAT_EQ(zenith, acosf(0));
  EXPECT_EQ(azimuth, 0);
  EXPECT_FLOAT_EQ(radius, FLT_EPSILON / CCCamera::getZEye());

  // An eye on the negative x axis reads azimuth pi.
  node->camera()->setCenter(0, 0, 0);
  node->camera()->setEye(-2 * CCCamera::getZEye(), 0, 0);
  orbit->sphericalRadius(&radius, &zenith, &azimuth);
  EXPECT_FLOAT_EQ(radius, 2);
  EXPECT_FLOAT_EQ(azimuth, 3.1415927f);
}
