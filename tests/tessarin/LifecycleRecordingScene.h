#pragma once
// A scene that writes each life-cycle message it receives, and its end
// ("gone"), to a log the test owns, as "<name> <message>", for the director
// and transition tests to compare with the order they expect.

#include <string>
#include <utility>
#include <vector>

#include "CCScene.h"

namespace tessarintest {

class LifecycleRecordingScene : public CCScene {
 public:
  void onEnter() override {
    CCScene::onEnter();
    record("enter");
  }
  void onEnterTransitionDidFinish() override {
    CCScene::onEnterTransitionDidFinish();
    record("enterDidFinish");
  }
  void onExitTransitionDidStart() override {
    record("exitWillStart");
    CCScene::onExitTransitionDidStart();
  }
  void onExit() override {
    record("exit");
    CCScene::onExit();
  }
  void cleanup() override {
    record("cleanup");
    CCScene::cleanup();
  }

 protected:
  ~LifecycleRecordingScene() override { record("gone"); }

  // Made by a subclass's factory, which names the scene and gives it the log.
  template <class Scene>
  static platform::Ptr<Scene> recording(std::vector<std::string>* log, std::string name) {
    platform::Ptr<Scene> scene = create<Scene>();
    scene->log_ = log;
    scene->name_ = std::move(name);
    return scene;
  }

  void record(const std::string& what) {
    if (log_) log_->push_back(name_ + " " + what);
  }

 private:
  std::vector<std::string>* log_ = nullptr;  // not owned: outlives the scene
  std::string name_;
};

}  // namespace tessarintest
