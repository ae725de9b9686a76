#pragma once
// A scene that writes each life-cycle message it receives, and its end
// ("gone"), to a log the test owns, as "<name> <message>", for the director
// and transition tests to compare with the order they expect. It can also ask
// for a change of scenes inside one of those messages.

#include <functional>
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
    asked("enter");
  }
  void onEnterTransitionDidFinish() override {
    CCScene::onEnterTransitionDidFinish();
    record("enterDidFinish");
    asked("enterDidFinish");
  }
  void onExitTransitionDidStart() override {
    asked("exitWillStart");
    record("exitWillStart");
    CCScene::onExitTransitionDidStart();
  }
  void onExit() override {
    asked("exit");
    record("exit");
    CCScene::onExit();
  }
  void cleanup() override {
    asked("cleanup");
    record("cleanup");
    CCScene::cleanup();
  }

  // Runs `ask` (a change of scenes) inside the message `message` ("enter",
  // "enterDidFinish", "exitWillStart", "exit", "cleanup", or "gone": the
  // destructor) the first time it comes: after an entering message's own
  // work, before a leaving one's.
  void askDuring(std::string message, std::function<void()> ask) {
    askMessage_ = std::move(message);
    ask_ = std::move(ask);
  }

 protected:
  ~LifecycleRecordingScene() override {
    record("gone");
    asked("gone");
  }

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
  void asked(const std::string& message) {
    if (message != askMessage_ || !ask_) return;
    std::function<void()> ask = std::move(ask_);
    ask_ = nullptr;
    ask();
  }

  std::vector<std::string>* log_ = nullptr;  // not owned: outlives the scene
  std::string name_;
  std::string askMessage_;
  std::function<void()> ask_;
};

}  // namespace tessarintest
