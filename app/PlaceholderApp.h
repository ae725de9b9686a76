#pragma once
// What the executable shows until the game's own application delegate takes
// over: the screen cleared to a colour, a touch moves to the next colour and
// marks the finger with a white square. Enough to see that the window, the
// frame loop, touches and screenshots work end to end.

#include "platform/Application.h"
#include "platform/DisplayLink.h"
#include "platform/Touch.h"

class PlaceholderApp : public platform::ApplicationDelegate, public platform::TouchReceiver {
 public:
  struct Color {
    float r, g, b;
  };
  // The colours in turn: the first at launch, the next after every touch.
  static constexpr Color kPalette[] = {{1.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}, {0.0f, 0.75f, 0.25f}};
  // Side of the square drawn under a finger, in points.
  static constexpr float kMarkSize = 40.0f;

  bool didFinishLaunching(platform::Application& app) override;
  void willResignActive(platform::Application&) override;
  void didBecomeActive(platform::Application&) override;
  void didEnterBackground(platform::Application&) override;
  void willEnterForeground(platform::Application&) override;
  void willTerminate(platform::Application&) override;

  void touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesEnded(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesCancelled(const platform::TouchSet& touches, const platform::TouchEvent& event) override;

 private:
  void startAnimation();
  void stopAnimation();
  void drawFrame();

  platform::GLSurface* surface_ = nullptr;  // owned by the application
  platform::Ptr<platform::DisplayLink> link_;
  size_t colorIndex_ = 0;
  bool fingerDown_ = false;
  platform::Point finger_;
};
