#pragma once
// The app's common screens on a headless phone, built from the real app
// package: a fresh home and user defaults, the screen kit indexing the
// "UI-Common" and "UI-Quorvin" folders, English preferred. The seat set-up
// screen is stood in for by ShellTestSettingLayer, reached through "%@Name".
// Every click of a screen-kit control is counted.

#include <map>
#include <optional>
#include <string>

#include "CCLayer.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "platform/UIAlertView.h"
#include "platform/UserDefaults.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"

// The stand-in seat set-up screen, found by the class name
// "ShellTestSettingLayer".
class ShellTestSettingLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(ShellTestSettingLayer)
  static platform::Ptr<ShellTestSettingLayer> node() { return create<ShellTestSettingLayer>(); }
  // The play mode as the screen found it while being made, as a set-up
  // screen reads it.
  bool init() override {
    if (!CCLayer::init()) return false;
    modeWhenMade = platform::UserDefaults::standardUserDefaults().integerForKey("KEY_PLAYER_MODAL");
    return true;
  }
  int64_t modeWhenMade = -1;
};

namespace shelltest {

class ShellScreenFixture : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  // Runs the scene as the first one and lets its first frame pass.
  void runScene(CCScene* scene);
  // Pushes a scene holding `layer` over a running game scene (the stand-in
  // screen, run first when nothing runs yet), as the game screen opens its
  // options and help, and lets it enter.
  void pushOverGame(CCLayer* layer);
  // Steps long enough for a slide between scenes to finish.
  void finishTransition() { stepFrames(25, 0.02); }
  // The first layer of class T in the running scene (or a transition's
  // incoming scene), searched depth-first.
  template <class T>
  T* find() const {
    return dynamic_cast<T*>(findIn(incomingScene(), [](CCNode* node) { return dynamic_cast<T*>(node) != nullptr; }));
  }
  CCScene* incomingScene() const;
  // The class of the transition now running, or "".
  std::string transitionName() const;
  // The alert on the screen, when exactly one is.
  platform::UIAlertView* onlyAlert() const;

  platform::Ptr<CCScene> game;  // the scene pushOverGame pushes over
  int clicks = 0;               // "OnClickEventNotification" posts since SetUp

 private:
  template <class Pred>
  static CCNode* findIn(CCNode* node, Pred pred);
  std::optional<testsupport::ScopedAppHome> home_;
};

template <class Pred>
CCNode* ShellScreenFixture::findIn(CCNode* node, Pred pred) {
  if (!node) return nullptr;
  if (pred(node)) return node;
  if (!node->children()) return nullptr;
  for (platform::Object* child : *node->children()) {
    if (CCNode* hit = findIn(dynamic_cast<CCNode*>(child), pred)) return hit;
  }
  return nullptr;
}

}  // namespace shelltest
