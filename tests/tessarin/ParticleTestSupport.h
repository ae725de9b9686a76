#pragma once
// Shared set-up of the particle tests: the sprite tests' headless retina
// director, the platform's generator seeded, a scene, and every system made
// through the fixture cleaned up afterwards (a scheduled system is held by the
// scheduler until it is cleaned up).

#include <vector>

#include "CCNode.h"
#include "CCParticleSystem.h"
#include "CCParticleSystemQuad.h"
#include "CCScene.h"
#include "SpriteTestSupport.h"
#include "Support/CGPointExtension.h"
#include "platform/Random.h"

namespace particletest {

using platform::Ptr;

class ParticleGLTest : public spritetest::SpriteGLTest {
 protected:
  void SetUp() override {
    SpriteGLTest::SetUp();
    if (HasFatalFailure()) return;
    platform::srandom(7);
    scene = CCScene::node();
  }
  void TearDown() override {
    for (const Ptr<CCNode>& node : made) node->cleanup();
    made.clear();
    scene.reset();
    SpriteGLTest::TearDown();
  }

  template <class T>
  Ptr<T> keep(Ptr<T> node) {
    if (node) made.push_back(Ptr<CCNode>(node.get()));
    return node;
  }
  template <class T = CCParticleSystemQuad>
  Ptr<T> make(unsigned slots) {
    return keep(CCParticleSystem::particleWithTotalParticles<T>(slots));
  }
  // A long-lived, still emitter: life 100, no speed, no variance but `posVar`.
  template <class T = CCParticleSystemQuad>
  Ptr<T> still(unsigned slots, CGPoint posVar = CGPointZero) {
    Ptr<T> s = make<T>(slots);
    s->setLife(100);
    s->setStartSize(4);
    s->setEndSize(4);
    s->setStartColor(ccc4f(1, 1, 1, 1));
    s->setEndColor(ccc4f(1, 1, 1, 1));
    s->setDuration(kCCParticleDurationForever);
    s->setPosVar(posVar);
    return s;
  }
  // Gives birth to n particles at once and writes them (a step without time).
  static void fill(CCParticleSystem* s, unsigned n) {
    for (unsigned i = 0; i < n; ++i) s->addParticle();
    s->update(0);
  }

  Ptr<CCScene> scene;
  std::vector<Ptr<CCNode>> made;
};

}  // namespace particletest
