#pragma once
// What the executable shows until the game's own application delegate takes
// over, drawn by the engine's director: a scene filled with a colour; a touch
// moves to the next colour and marks the finger with a white square. Enough
// to see that the window, the director's frame loop, touch dispatch and
// screenshots work end to end.

#include "CCDirector.h"
#include "Platforms/CCGLView.h"
#include "platform/Application.h"

class PlaceholderApp : public platform::ApplicationDelegate, public CCDirectorDelegate {
 public:
  bool didFinishLaunching(platform::Application& app) override;
  void willResignActive(platform::Application&) override;
  void didBecomeActive(platform::Application&) override;
  void didEnterBackground(platform::Application&) override;
  void willEnterForeground(platform::Application&) override;
  void willTerminate(platform::Application&) override;
  void didReceiveMemoryWarning(platform::Application&) override;
  void significantTimeChange(platform::Application&) override;

  // The first scene starts once the view has its size.
  void directorDidReshapeProjection(CCDirector* director) override;

 private:
  platform::Ptr<CCGLView> view_;
};
