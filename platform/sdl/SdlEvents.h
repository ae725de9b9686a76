#pragma once
// Turns SDL events into the phone's input: the left mouse button as one finger
// (down, drag, up), a touch screen's fingers as fingers, and the window's
// minimise, restore and close as life-cycle changes. Typed text, backspace
// and return go to the text field being edited. SDL is told not to make
// mouse events from fingers nor fingers from the mouse, and events it made
// anyway are dropped, so one press never arrives twice.

#include <SDL.h>

#include <functional>

#include "platform/Touch.h"

namespace platform::sdl {

class SdlWindowSurface;

class EventTranslator {
 public:
  struct LifeCycle {
    std::function<void()> minimised;
    std::function<void()> restored;
    std::function<void()> quit;
  };

  // The mouse's finger number (real fingers use SDL's own finger ids).
  static constexpr int64_t kMouseFinger = -1;

  // Neither is owned; both must outlive the translator.
  EventTranslator(const SdlWindowSurface& window, TouchTracker& tracker, LifeCycle lifeCycle)
      : window_(window), tracker_(tracker), lifeCycle_(std::move(lifeCycle)) {}

  // Handles one event at `now` (seconds on the application clock). False when
  // the event was not for us.
  bool handle(const SDL_Event& event, double now);

 private:
  const SdlWindowSurface& window_;
  TouchTracker& tracker_;
  LifeCycle lifeCycle_;
  bool mouseDown_ = false;
};

}  // namespace platform::sdl
