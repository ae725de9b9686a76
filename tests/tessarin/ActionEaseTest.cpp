// Ease actions: every curve against reference values computed here in double
// from the curve's formula (and against a literal table), the end values of the
// exponential and elastic curves, and the reversals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

// Records the progress the ease hands it.
class EaseProbe : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(EaseProbe)
  static Ptr<EaseProbe> make() {
    // A duration of 1 keeps elapsed time and progress equal when the probe is driven on its own.
    auto p = platform::makeObject<EaseProbe>();
    p->initWithDuration(1);
    return p;
  }
  // Only records t. The probe needs no target, so eases can drive it without a node.
  void update(ccTime t) override { last = t; }
  // Not a value any curve here produces at the sampled points, so it shows when update was never
  // called.
  float last = -100;
};

}  // namespace

OBJECT_DEFINE_CLASS(EaseProbe, CCActionInterval)

namespace {

// The constants as the curves take them (float values, here exactly in double).
const double kPi = 3.1415927f;
// The period that curves built without one are compared against.
const double kPeriod = 0.3f;

// Four parabolas, split at 1/2.75, 2/2.75 and 2.5/2.75. For example, t = 0.25 falls in the first:
// 7.5625 * 0.0625 = 0.47265625, the bounce-out table value.
double bounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

// The ends are returned exactly. Elsewhere it is a decaying sine with phase period / 4. For
// example, t = 0.5 with period 0.3 gives -2^-5 * 0.5 = -0.015625, the table value.
double elasticIn(double t, double period) {
  if (t == 0 || t == 1) return t;
  const double s = period / 4, u = t - 1;
  return -std::pow(2, 10 * u) * std::sin((u - s) * kPi * 2 / period);
}

// Mirror of elasticIn, rising from the start and settling on 1. For example, t = 0.5 gives 2^-5 *
// 0.5 + 1 = 1.015625.
double elasticOut(double t, double period) {
  if (t == 0 || t == 1) return t;
  const double s = period / 4;
  return std::pow(2, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}

// u = 2t - 1 splits the curve at t = 0.5: below, half an elastic-in; above, half an elastic-out
// shifted up to end at 1.
double elasticInOut(double t, double period) {
  if (t == 0 || t == 1) return t;
  const double s = period / 4, u = 2 * t - 1;
  if (u < 0) return -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * kPi * 2 / period);
  return std::pow(2, -10 * u) * std::sin((u - s) * kPi * 2 / period) * 0.5 + 1;
}

// o is the overshoot. For example, t = 0.5 and o = 1.70158 give 0.25 * (1.35079 - 1.70158) =
// -0.0876975, the table value.
double backIn(double t, double o) { return t * t * ((o + 1) * t - o); }

// make wraps a probe in the ease under test, reference gives the expected progress in double, and
// literal holds fixed samples.
struct Curve {
  const char* name;
  std::function<Ptr<CCActionEase>(CCActionInterval*)> make;
  std::function<double(double)> reference;
  float literal[3];  // at t = 0.25, 0.5 and 0.75
};

std::vector<Curve> curves() {
  // o is the overshoot of back-in and back-out; the in-out curve uses it scaled by 1.525.
  const double o = 1.70158, oo = 1.70158 * 1.525;
  return {
      {"CCEaseIn",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseIn::actionWithAction(a, 2)); },
       [](double t) { return std::pow(t, 2); },
       {0.062500f, 0.250000f, 0.562500f}},
      {"CCEaseOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseOut::actionWithAction(a, 2)); },
       [](double t) { return std::pow(t, 0.5); },
       {0.500000f, 0.707107f, 0.866025f}},
      {"CCEaseInOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseInOut::actionWithAction(a, 2)); },
       [](double t) { return 2 * t < 1 ? 0.5 * std::pow(2 * t, 2) : 1 - 0.5 * std::pow(2 - 2 * t, 2); },
       {0.125000f, 0.500000f, 0.875000f}},
      {"CCEaseExponentialIn",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseExponentialIn::actionWithAction(a)); },
       [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)) - 0.001; },
       {0.004524f, 0.030250f, 0.175777f}},
      {"CCEaseExponentialOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseExponentialOut::actionWithAction(a)); },
       [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); },
       {0.823223f, 0.968750f, 0.994476f}},
      {"CCEaseExponentialInOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseExponentialInOut::actionWithAction(a)); },
       [](double t) {
         // u = 2t. For example, t = 0.25 gives u = 0.5 and 0.5 * 2^-5 = 0.015625, the table value.
         const double u = t / 0.5;
         return u < 1 ? 0.5 * std::pow(2, 10 * (u - 1)) : 0.5 * (2 - std::pow(2, -10 * (u - 1)));
       },
       {0.015625f, 0.500000f, 0.984375f}},
      {"CCEaseSineIn",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseSineIn::actionWithAction(a)); },
       [](double t) { return 1 - std::cos(t * kPi / 2); },
       {0.076120f, 0.292893f, 0.617317f}},
      {"CCEaseSineOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseSineOut::actionWithAction(a)); },
       [](double t) { return std::sin(t * kPi / 2); },
       {0.382683f, 0.707107f, 0.923880f}},
      {"CCEaseSineInOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseSineInOut::actionWithAction(a)); },
       [](double t) { return -0.5 * (std::cos(kPi * t) - 1); },
       {0.146447f, 0.500000f, 0.853553f}},
      {"CCEaseElasticIn",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseElasticIn::actionWithAction(a)); },
       [](double t) { return elasticIn(t, kPeriod); },
       {-0.005524f, -0.015625f, 0.088388f}},
      {"CCEaseElasticOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseElasticOut::actionWithAction(a)); },
       [](double t) { return elasticOut(t, kPeriod); },
       {0.911612f, 1.015625f, 1.005524f}},
      {"CCEaseElasticInOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseElasticInOut::actionWithAction(a)); },
       [](double t) { return elasticInOut(t, kPeriod); },
       {-0.007813f, 0.500000f, 1.007812f}},
      {"CCEaseBounceIn",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseBounceIn::actionWithAction(a)); },
       [](double t) { return 1 - bounce(1 - t); },
       {0.027344f, 0.234375f, 0.527344f}},
      {"CCEaseBounceOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseBounceOut::actionWithAction(a)); },
       [](double t) { return bounce(t); },
       {0.472656f, 0.765625f, 0.972656f}},
      {"CCEaseBounceInOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseBounceInOut::actionWithAction(a)); },
       [](double t) { return t < 0.5 ? (1 - bounce(1 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5; },
       {0.117188f, 0.500000f, 0.882812f}},
      {"CCEaseBackIn",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseBackIn::actionWithAction(a)); },
       [o](double t) { return backIn(t, o); },
       {-0.064137f, -0.087698f, 0.182590f}},
      {"CCEaseBackOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseBackOut::actionWithAction(a)); },
       [o](double t) {
         // u = t - 1 runs from -1 to 0, so the curve ends at 0 + 1 = 1 and overshoots 1 just
         // before.
         const double u = t - 1;
         return u * u * ((o + 1) * u + o) + 1;
       },
       {0.817410f, 1.087698f, 1.064137f}},
      {"CCEaseBackInOut",
       [](CCActionInterval* a) { return Ptr<CCActionEase>(CCEaseBackInOut::actionWithAction(a)); },
       [oo](double t) {
         // The back-in-out curve: each half is a back curve scaled by one half, using the larger
         // overshoot.
         const double u = 2 * t;
         if (u < 1) return u * u * ((oo + 1) * u - oo) / 2;
         const double v = u - 2;
         return v * v * ((oo + 1) * v + oo) / 2 + 1;
       },
       {-0.099682f, 0.500000f, 1.099682f}},
  };
}

TEST(ActionEaseTest, EveryCurveMatchesItsFormulaAndTheReferenceTable) {
  Ptr<CCNode> node = CCNode::node();
  for (const Curve& curve : curves()) {
    auto probe = EaseProbe::make();
    Ptr<CCActionEase> ease = curve.make(probe.get());
    ASSERT_TRUE(ease) << curve.name;
    // The runtime class name must match the expected name, so a maker that built the wrong ease
    // fails here.
    EXPECT_EQ(ease->classInfo()->name(), curve.name);
    ease->startWithTarget(node.get());
    // Starting the ease starts the inner action on the same target.
    EXPECT_EQ(probe->target(), node.get());
    // 41 samples, 0 to 1 in steps of 0.025, with the ends included.
    for (int i = 0; i <= 40; ++i) {
      const float t = static_cast<float>(i) / 40;
      ease->update(t);
      // The float curve must agree with the double formula to 1e-6 at every sample.
      EXPECT_NEAR(probe->last, curve.reference(t), 1e-6) << curve.name << " at t = " << t;
    }
    const float ts[] = {0.25f, 0.5f, 0.75f};
    // Then the fixed table at 0.25, 0.5 and 0.75, which does not depend on the reference formulas.
    for (int i = 0; i < 3; ++i) {
      ease->update(ts[i]);
      EXPECT_NEAR(probe->last, curve.literal[i], 1e-6) << curve.name << " at t = " << ts[i];
    }
    ease->stop();
    // Stopping the ease also stops the inner action, which clears its target.
    EXPECT_EQ(probe->target(), nullptr);
  }
  CCDirector::purgeSharedDirector();
}

TEST(ActionEaseTest, EndValuesOfTheExponentialAndElasticCurves) {
  auto probe = EaseProbe::make();
  auto in = CCEaseExponentialIn::actionWithAction(probe.get());
  // At t = 1 the exponential-in curve gives 2^0 - 0.001 = 0.999, not exactly 1.
  in->update(1);
  EXPECT_FLOAT_EQ(probe->last, 0.999f);
  // At t = 1/1024, 2^(10 * (t - 1)) is about 0.00098, which is less than the subtracted 0.001.
  in->update(1.0f / 1024);
  EXPECT_LT(probe->last, 0);  // just above t = 0 it dips below 0
  auto inOut = CCEaseExponentialInOut::actionWithAction(probe.get());
  // At 0, exponential-in-out gives 0.5 * 2^-10 = 0.00048828125; at 1 it gives 0.5 * (2 - 2^-10) =
  // 0.99951171875. Neither end is exact.
  inOut->update(0);
  EXPECT_EQ(probe->last, 0.00048828125f);
  inOut->update(1);
  EXPECT_EQ(probe->last, 0.99951171875f);
  // Exponential-out special-cases t = 1, so it gives exactly 1.
  CCEaseExponentialOut::actionWithAction(probe.get())->update(1);
  EXPECT_EQ(probe->last, 1.0f);
  // All three elastic curves give their ends exactly.
  for (auto ease : {Ptr<CCActionEase>(CCEaseElasticIn::actionWithAction(probe.get())),
                    Ptr<CCActionEase>(CCEaseElasticOut::actionWithAction(probe.get())),
                    Ptr<CCActionEase>(CCEaseElasticInOut::actionWithAction(probe.get()))}) {
    ease->update(0);
    EXPECT_EQ(probe->last, 0.0f);
    ease->update(1);
    EXPECT_EQ(probe->last, 1.0f);
  }
  // Bounce: 1 at t = 1 in float arithmetic.
  CCEaseBounceOut::actionWithAction(probe.get())->update(1);
  EXPECT_EQ(probe->last, 1.0f);

  // A period of 0 becomes 0.45 at the first update inside (0, 1); copies carry it.
  auto elastic = CCEaseElasticInOut::actionWithAction(probe.get(), 0);
  // t = 1 is an end, so the period stays 0 there.
  elastic->update(1);
  EXPECT_EQ(elastic->period(), 0);
  // Inside (0, 1) the zero period is replaced by 0.45, and the value follows the formula with it.
  elastic->update(0.3f);
  EXPECT_FLOAT_EQ(elastic->period(), 0.45f);
  EXPECT_NEAR(probe->last, elasticInOut(0.3f, 0.45f), 1e-6);
  // The copy carries the replaced period, not the original 0.
  EXPECT_FLOAT_EQ(platform::ptr_cast<CCEaseElasticInOut>(elastic->copy())->period(), 0.45f);
}

TEST(ActionEaseTest, ReversalsWrapTheReversedActionInTheMatchingCurve) {
  auto move = CCMoveBy::actionWithDuration(2, ccp(10, 0));
  auto easeIn = platform::ptr_cast<CCEaseIn>(CCEaseIn::actionWithAction(move.get(), 2)->reverse());
  ASSERT_TRUE(easeIn);  // the same class, rate 1 / rate
  EXPECT_FLOAT_EQ(easeIn->rate(), 0.5f);
  EXPECT_FLOAT_EQ(easeIn->duration(), 2);
  Ptr<CCNode> node = CCNode::node();
  // The reversed ease wraps the reversed move, -10 over 2 s. Starting at x = 10 and updating to 1
  // must end at the origin.
  node->setPosition(ccp(10, 0));
  easeIn->startWithTarget(node.get());
  easeIn->update(1);
  EXPECT_EQ(node->position(), ccp(0, 0));

  // The in-out ease reverses to the same rate, 3, unlike ease-in, which takes 1 / rate.
  EXPECT_FLOAT_EQ(platform::ptr_cast<CCEaseInOut>(CCEaseInOut::actionWithAction(move.get(), 3)->reverse())->rate(), 3);
  // Each reversal must have the expected class: in and out swap, and in-out stays in-out.
  const struct {
    Ptr<CCFiniteTimeAction> reversed;
    const char* expected;
  } pairs[] = {
      {CCEaseExponentialIn::actionWithAction(move.get())->reverse(), "CCEaseExponentialOut"},
      {CCEaseExponentialOut::actionWithAction(move.get())->reverse(), "CCEaseExponentialIn"},
      {CCEaseExponentialInOut::actionWithAction(move.get())->reverse(), "CCEaseExponentialInOut"},
      {CCEaseSineIn::actionWithAction(move.get())->reverse(), "CCEaseSineOut"},
      {CCEaseSineOut::actionWithAction(move.get())->reverse(), "CCEaseSineIn"},
      {CCEaseElasticIn::actionWithAction(move.get(), 0.4f)->reverse(), "CCEaseElasticOut"},
      {CCEaseElasticOut::actionWithAction(move.get())->reverse(), "CCEaseElasticIn"},
      {CCEaseBounceIn::actionWithAction(move.get())->reverse(), "CCEaseBounceOut"},
      {CCEaseBounceOut::actionWithAction(move.get())->reverse(), "CCEaseBounceIn"},
      {CCEaseBackIn::actionWithAction(move.get())->reverse(), "CCEaseBackOut"},
      {CCEaseBackOut::actionWithAction(move.get())->reverse(), "CCEaseBackIn"},
      {CCEaseBackInOut::actionWithAction(move.get())->reverse(), "CCEaseBackInOut"},
  };
  for (const auto& p : pairs) {
    ASSERT_TRUE(p.reversed);
    EXPECT_EQ(p.reversed->classInfo()->name(), p.expected);
    // Each reversed ease wraps the reversed move, which is still a CCMoveBy.
    auto inner = platform::ptr_cast<CCActionEase>(p.reversed)->inner();
    ASSERT_TRUE(inner->isKindOfClass(CCMoveBy::staticClass()));
  }
  // pairs[5] is elastic-in with period 0.4; its reverse, an elastic-out, keeps 0.4.
  EXPECT_FLOAT_EQ(platform::ptr_cast<CCEaseElasticOut>(pairs[5].reversed)->period(), 0.4f);
  // The plain elastic base has no reverse; asking for one fails the assertion.
  EXPECT_THROW(CCEaseElastic::actionWithAction(move.get())->reverse(), platform::AssertionFailure);
  // An ease needs an inner action; a null one fails the assertion.
  EXPECT_THROW(CCEaseIn::actionWithAction(nullptr, 2), platform::AssertionFailure);
  CCDirector::purgeSharedDirector();
}

TEST(ActionEaseTest, EasedMoveRunByTheManagerEndsWhereTheMoveWould) {
  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<CCNode> node = CCNode::node();
  auto eased = CCEaseOut::actionWithAction(CCMoveTo::actionWithDuration(1, ccp(100, 0)).get(), 2);
  // A copy keeps the rate, and it is the copy that runs.
  auto copy = platform::ptr_cast<CCEaseOut>(eased->copy());
  ASSERT_TRUE(copy);
  EXPECT_FLOAT_EQ(copy->rate(), 2);
  manager->addAction(copy.get(), node.get(), false);
  // The uncounted first step.
  manager->update(0.1f);
  // 0.25 s of the 1 s move: progress 0.25 eases to sqrt(0.25) = 0.5, so x = 50.
  manager->update(0.25f);
  EXPECT_NEAR(node->position().x, 50, 1e-3);  // sqrt(0.25)
  // Three more steps reach 1.0 s. The move ends exactly at 100, and the manager drops it.
  for (int i = 0; i < 3; ++i) manager->update(0.25f);
  EXPECT_EQ(node->position(), ccp(100, 0));
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
  manager->removeAllActions();
  node.reset();
  CCDirector::purgeSharedDirector();
}

}  // namespace
