// The SDL window back-end under a private Xvfb: a GL frame reads back, the
// mouse acts as one finger, minimise and restore reach the life cycle, and the
// run loop paces refreshes at 60 a second.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "GLLoaderCheck.h"
#include "platform/Application.h"
#include "platform/DisplayLink.h"
#include "platform/UITextField.h"
#include "platform/sdl/FrameLimiter.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindowSurface.h"
#include "support/XvfbDisplay.h"

using platform::Point;
using platform::TouchPhase;

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<testsupport::XvfbDisplay>();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
  }
  void TearDown() override { xvfb_.reset(); }

  std::unique_ptr<platform::sdl::SdlWindowSurface> openWindow() {
    platform::SurfaceConfig config;  // the phone: 320 x 480 points at scale 2
    auto window = platform::sdl::SdlWindowSurface::create(config);
    EXPECT_NE(window, nullptr);
    return window;
  }

  // Pushes an event and lets the translator handle everything queued.
  static void pump(platform::sdl::EventTranslator& translator, double now) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) translator.handle(event, now);
  }

  std::unique_ptr<testsupport::XvfbDisplay> xvfb_;
};

class Recorder : public platform::TouchReceiver {
 public:
  std::vector<std::pair<TouchPhase, platform::Ptr<platform::Touch>>> events;
  std::vector<Point> locations;
  void touchesBegan(const platform::TouchSet& t, const platform::TouchEvent&) override { add(TouchPhase::Began, t); }
  void touchesMoved(const platform::TouchSet& t, const platform::TouchEvent&) override { add(TouchPhase::Moved, t); }
  void touchesEnded(const platform::TouchSet& t, const platform::TouchEvent&) override { add(TouchPhase::Ended, t); }
  void touchesCancelled(const platform::TouchSet& t, const platform::TouchEvent&) override {
    add(TouchPhase::Cancelled, t);
  }

 private:
  void add(TouchPhase phase, const platform::TouchSet& touches) {
    for (const auto& t : touches) {
      events.emplace_back(phase, t);
      locations.push_back(t->locationInView());
    }
  }
};

SDL_Event mouseButton(Uint32 type, Uint32 window, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = window;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

}  // namespace

TEST_F(WindowTest, FrameInTheWindowReadsBackItsClearColour) {
  auto window = openWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->pixelWidth(), 640);
  EXPECT_EQ(window->pixelHeight(), 960);
  EXPECT_EQ(window->defaultFramebuffer(), 0u);
  if (!std::getenv("SDL_VIDEO_X11_FORCE_EGL") && !std::getenv("SDL_VIDEODRIVER")) {
    EXPECT_FALSE(window->usesEgl()) << "an X server with GLX is used through GLX";
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window->window(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 960);

  glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  platform::Image frame = window->readPixels(0, 0, 640, 960);
  ASSERT_FALSE(frame.empty());
  for (auto [x, y] : {std::pair{0, 0}, {639, 959}, {320, 480}}) {
    const uint8_t* p = frame.pixel(x, y);
    EXPECT_NEAR(p[0], 0, 4);
    EXPECT_NEAR(p[1], 128, 4);
    EXPECT_NEAR(p[2], 255, 4);
  }
  EXPECT_TRUE(window->present());
}

TEST_F(WindowTest, TheWindowsContextIsSeenAsCurrentAndServesExtensionEntryPoints) {
  auto window = openWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(platform::hasCurrentGLContext());
  bool currentOnAnotherThread = true;
  std::thread([&] { currentOnAnotherThread = platform::hasCurrentGLContext(); }).join();
  EXPECT_FALSE(currentOnAnotherThread);

  const auto gen = platform::glFunction<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
  const auto bind = platform::glFunction<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
  const auto isArray = platform::glFunction<PFNGLISVERTEXARRAYOESPROC>("glIsVertexArrayOES");
  const auto remove = platform::glFunction<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
  ASSERT_TRUE(gen && bind && isArray && remove);
  GLuint array = 0;
  gen(1, &array);
  bind(array);
  EXPECT_TRUE(isArray(array));
  bind(0);
  remove(1, &array);
  EXPECT_FALSE(isArray(array));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WindowTest, LoaderThreadTextureIsDrawnInTheWindow) {
  auto window = openWindow();
  ASSERT_NE(window, nullptr);
  expectLoaderTextureDrawn(*window);
}

TEST_F(WindowTest, MouseIsOneFingerFromPressToRelease) {
  auto window = openWindow();
  ASSERT_NE(window, nullptr);
  platform::TouchTracker tracker;
  Recorder recorder;
  tracker.setReceiver(&recorder);
  platform::sdl::EventTranslator translator(*window, tracker, {});
  pump(translator, 0);  // whatever the server sent on mapping the window
  const Uint32 id = SDL_GetWindowID(window->window());

  SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, id, 100, 200);
  SDL_PushEvent(&down);
  // Fingers SDL would make from the mouse are not a second stream.
  SDL_Event fakeFinger{};
  fakeFinger.type = SDL_FINGERDOWN;
  fakeFinger.tfinger.touchId = SDL_MOUSE_TOUCHID;
  fakeFinger.tfinger.x = 0.5f;
  fakeFinger.tfinger.y = 0.5f;
  SDL_PushEvent(&fakeFinger);
  SDL_Event drag{};
  drag.type = SDL_MOUSEMOTION;
  drag.motion.windowID = id;
  drag.motion.state = SDL_BUTTON_LMASK;
  drag.motion.x = 120;
  drag.motion.y = 220;
  SDL_PushEvent(&drag);
  // Nor are mouse events SDL would make from a touch screen.
  SDL_Event fromTouch = mouseButton(SDL_MOUSEBUTTONDOWN, id, 5, 5, SDL_TOUCH_MOUSEID);
  SDL_PushEvent(&fromTouch);
  SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, id, 140, 240);
  SDL_PushEvent(&up);
  pump(translator, 1.0);

  ASSERT_EQ(recorder.events.size(), 3u);
  EXPECT_EQ(recorder.events[0].first, TouchPhase::Began);
  EXPECT_EQ(recorder.events[1].first, TouchPhase::Moved);
  EXPECT_EQ(recorder.events[2].first, TouchPhase::Ended);
  EXPECT_EQ(recorder.events[0].second, recorder.events[1].second);
  EXPECT_EQ(recorder.events[1].second, recorder.events[2].second);
  // Window pixels to points: half, y still from the top.
  EXPECT_EQ(recorder.locations, (std::vector<Point>{{50, 100}, {60, 110}, {70, 120}}));
  EXPECT_EQ(tracker.activeCount(), 0u);

  // Motion without a pressed button is no touch.
  SDL_PushEvent(&drag);
  pump(translator, 2.0);
  EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(WindowTest, MinimiseAndRestoreReachTheLifeCycle) {
  auto window = openWindow();
  ASSERT_NE(window, nullptr);
  platform::TouchTracker tracker;
  std::vector<std::string> calls;
  platform::sdl::EventTranslator translator(
      *window, tracker,
      {[&] { calls.push_back("minimised"); }, [&] { calls.push_back("restored"); }, [&] { calls.push_back("quit"); }});
  pump(translator, 0);
  calls.clear();
  for (Uint8 what : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_CLOSE}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window->window());
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  pump(translator, 1.0);
  EXPECT_EQ(calls, (std::vector<std::string>{"minimised", "restored", "quit"}));
}

namespace {

class ReturnRecorder : public platform::UITextFieldDelegate {
 public:
  bool textFieldShouldReturn(platform::UITextField* field) override {
    calls.push_back("shouldReturn " + field->text());
    return true;
  }
  void textFieldDidEndEditing(platform::UITextField* field) override {
    calls.push_back("didEndEditing " + field->text());
  }
  std::vector<std::string> calls;
};

SDL_Event typed(Uint32 window, const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = window;
  SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
  return e;
}

SDL_Event key(Uint32 window, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.keysym.sym = sym;
  return e;
}

}  // namespace

TEST_F(WindowTest, KeyboardEditsTheTextFieldBeingEdited) {
  auto window = openWindow();
  ASSERT_NE(window, nullptr);
  platform::TouchTracker tracker;
  platform::sdl::EventTranslator translator(*window, tracker, {});
  pump(translator, 0);
  const Uint32 id = SDL_GetWindowID(window->window());
  // With no field being edited, the keyboard is not ours.
  EXPECT_FALSE(translator.handle(key(id, SDLK_RETURN), 0));

  auto screen = platform::UIView::viewWithFrame({0, 0, 320, 480});
  auto field = platform::UITextField::textFieldWithFrame({10, 10, 200, 30});
  ReturnRecorder delegate;
  field->setDelegate(&delegate);
  screen->addSubview(field.get());
  ASSERT_TRUE(field->becomeFirstResponder());
  for (SDL_Event e : {typed(id, "H\xC3\xA9"), key(id, SDLK_BACKSPACE), typed(id, "ello"), key(id, SDLK_RETURN)}) {
    SDL_PushEvent(&e);
  }
  pump(translator, 1.0);
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"shouldReturn Hello", "didEndEditing Hello"}));
  EXPECT_EQ(platform::UITextField::editingField(), nullptr);
}

namespace {

// Opens the window and records the display link's timestamps.
class PacedApp : public platform::ApplicationDelegate {
 public:
  std::vector<double> stamps;
  bool didFinishLaunching(platform::Application& app) override {
    if (!app.openWindow(platform::ColorFormat::RGB565, platform::DepthFormat::None)) return false;
    link_ = platform::DisplayLink::displayLinkWithCallback([this, &app](platform::DisplayLink& l) {
      stamps.push_back(l.timestamp());
      glClearColor(0, 1, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      app.window()->present();
    });
    link_->addToRunLoop();
    return true;
  }
  void willTerminate(platform::Application&) override { link_->invalidate(); }

 private:
  platform::Ptr<platform::DisplayLink> link_;
};

// Closes its window from the third refresh on, as the player's click on the
// window's close button does, and records the life cycle.
class ClosingApp : public PacedApp {
 public:
  std::vector<std::string> calls;
  bool didFinishLaunching(platform::Application& app) override {
    closer_ = platform::DisplayLink::displayLinkWithCallback([this, &app](platform::DisplayLink&) {
      if (++refreshes_ < 3) return;
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = SDL_GetWindowID(static_cast<platform::sdl::SdlWindowSurface*>(app.window())->window());
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&e);
    });
    closer_->addToRunLoop();
    return PacedApp::didFinishLaunching(app);
  }
  void willResignActive(platform::Application&) override { calls.push_back("resign"); }
  void didEnterBackground(platform::Application&) override { calls.push_back("background"); }
  void willTerminate(platform::Application& app) override {
    calls.push_back("terminate");
    closer_->invalidate();
    PacedApp::willTerminate(app);
  }

 private:
  platform::Ptr<platform::DisplayLink> closer_;
  int refreshes_ = 0;
};

}  // namespace

// Closing the window is the player leaving the app: it goes to the
// background (where the game saves what it must) before it terminates.
TEST_F(WindowTest, ClosingTheWindowSendsTheAppToTheBackgroundBeforeItEnds) {
  ClosingApp app;
  platform::RunOptions options;
  options.backend = platform::Backend::Window;
  options.frames = 0;  // until the window closes
  ASSERT_EQ(platform::Application::shared().run(app, options), 0);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"resign", "background", "terminate"}));
  EXPECT_GE(app.stamps.size(), 3u);
}

TEST_F(WindowTest, RunLoopPacesRefreshesAtSixtyASecond) {
  // On a clock that moves a millisecond each time the loop reads it, so the
  // schedule shows whatever else runs on the machine.
  double clockTime = 100.0;
  PacedApp app;
  platform::RunOptions options;
  options.backend = platform::Backend::Window;
  options.frames = 7;
  options.clock = [&clockTime] { return clockTime += 0.001; };
  ASSERT_EQ(platform::Application::shared().run(app, options), 0);
  ASSERT_EQ(app.stamps.size(), 7u);
  const double start = platform::Application::shared().now() - platform::Application::shared().elapsed();
  const double period = 1.0 / 60.0;
  for (size_t i = 0; i < app.stamps.size(); ++i) {
    // Never ahead of the display, and never a frame behind it.
    EXPECT_GE(app.stamps[i] - start, double(i) * period - 1e-9) << "refresh " << i;
    EXPECT_LT(app.stamps[i] - start, (double(i) + 0.5) * period) << "refresh " << i;
  }

  // On the real clock only loosely, since a busy machine only slows it: never
  // faster than the display (GLX alone gives over 1000 a second).
  PacedApp real;
  options.clock = nullptr;
  ASSERT_EQ(platform::Application::shared().run(real, options), 0);
  ASSERT_EQ(real.stamps.size(), 7u);
  EXPECT_GE(real.stamps.back() - real.stamps.front(), 5 * period);
}

TEST(FrameLimiterTest, KeepsTheRateWithoutCatchUpBursts) {
  platform::sdl::FrameLimiter limiter(0.01);
  limiter.start(1.0);
  EXPECT_TRUE(limiter.due(1.0));
  EXPECT_FALSE(limiter.due(1.005));
  EXPECT_NEAR(limiter.wait(1.005), 0.005, 1e-9);
  EXPECT_TRUE(limiter.due(1.0101));  // on schedule: the next is at 1.02
  EXPECT_NEAR(limiter.wait(1.0101), 0.0099, 1e-9);
  EXPECT_TRUE(limiter.due(1.5));  // a long stall
  EXPECT_FALSE(limiter.due(1.505)) << "no burst after a stall";
  EXPECT_TRUE(limiter.due(1.51));
}
