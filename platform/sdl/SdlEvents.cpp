/*
 * Sorts one SDL event by type into the touch tracker, the life-cycle callbacks or the text field
 * being edited, and returns true when it consumed the event. The left mouse button becomes the
 * finger kMouseFinger, and mouseDown_ holds whether the tracker accepted the press, so that drags
 * and the release follow only an accepted press. Events for other windows are refused, as are
 * mouse events SDL made from touches and touches it made from the mouse.
 */
#include "platform/sdl/SdlEvents.h"

#include "platform/Log.h"
#include "platform/UITextField.h"
#include "platform/sdl/SdlWindowSurface.h"

namespace platform::sdl {

// The window id is read on every call, and each window-specific case compares it with the event's
// own id.
bool EventTranslator::handle(const SDL_Event& event, double now) {
  const Uint32 windowId = SDL_GetWindowID(window_.window());
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = event.button;
      // Right and middle buttons, other windows and SDL's touch-made clicks all return false
      // untouched.
      if (b.which == SDL_TOUCH_MOUSEID || b.windowID != windowId || b.button != SDL_BUTTON_LEFT) return false;
      const Point at = window_.toPoints(float(b.x), float(b.y));
      // A second press while one is held is ignored, and a press the tracker refuses (began
      // returns null) leaves mouseDown_ false, so later motion and the release are not forwarded
      // either.
      if (event.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
        mouseDown_ = tracker_.began(kMouseFinger, at, now) != nullptr;
      } else if (event.type == SDL_MOUSEBUTTONUP && mouseDown_) {
        mouseDown_ = false;
        tracker_.ended(kMouseFinger, at, now);
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      const SDL_MouseMotionEvent& m = event.motion;
      if (m.which == SDL_TOUCH_MOUSEID || m.windowID != windowId) return false;
      // Motion with no accepted press is still consumed but reaches no one.
      if (mouseDown_) tracker_.moved(kMouseFinger, window_.toPoints(float(m.x), float(m.y)), now);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) return false;
      // Finger positions are normalised to the window.
      const Point at{f.x * window_.pointWidth(), f.y * window_.pointHeight()};
      // Finger ids are unique per touch device; fold the device in.
      const int64_t finger = int64_t(f.fingerId) * 131 + int64_t(f.touchId);
      // The folded id keeps fingers of different devices apart: finger 2 on device 5 becomes 2 *
      // 131 + 5 = 267.
      if (event.type == SDL_FINGERDOWN) tracker_.began(finger, at, now);
      if (event.type == SDL_FINGERMOTION) tracker_.moved(finger, at, now);
      if (event.type == SDL_FINGERUP) tracker_.ended(finger, at, now);
      return true;
    }
    case SDL_WINDOWEVENT: {
      // Each callback is checked before use, so a LifeCycle member left empty skips both the call
      // and its log line; the event is consumed either way.
      if (event.window.windowID != windowId) return false;
      // Each life-cycle change is logged with what caused it: a game that
      // goes to the background or ends says which window event did it.
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && lifeCycle_.minimised) {
        logLine("SDL: the window was minimised");
        lifeCycle_.minimised();
      }
      if (event.window.event == SDL_WINDOWEVENT_RESTORED && lifeCycle_.restored) {
        logLine("SDL: the window was restored");
        lifeCycle_.restored();
      }
      if (event.window.event == SDL_WINDOWEVENT_CLOSE && lifeCycle_.quit) {
        logLine("SDL: the window was closed");
        lifeCycle_.quit();
      }
      return true;
    }
    case SDL_TEXTINPUT: {
      if (event.text.windowID != windowId) return false;
      // Text is consumed even when no field is being edited.
      if (UITextField* field = UITextField::editingField()) field->insertText(event.text.text);
      return true;
    }
    case SDL_KEYDOWN: {
      UITextField* field = UITextField::editingField();
      // With no field being edited, key presses return false and pass on; keys other than return,
      // keypad enter and backspace are consumed but do nothing.
      if (event.key.windowID != windowId || !field) return false;
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) field->returnKeyPressed();
      if (key == SDLK_BACKSPACE) field->deleteBackward();
      return true;
    }
    // SDL_QUIT carries no window id, so it is handled whatever window is open.
    case SDL_QUIT:
      if (lifeCycle_.quit) {
        logLine("SDL: quit requested");
        lifeCycle_.quit();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace platform::sdl
