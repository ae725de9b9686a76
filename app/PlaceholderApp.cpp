#include "PlaceholderApp.h"

#include <GLES2/gl2.h>

#include "platform/Log.h"

using platform::Application;

bool PlaceholderApp::didFinishLaunching(Application& app) {
  // The game's view: 16-bit colour, no depth buffer.
  surface_ = app.openWindow(platform::ColorFormat::RGB565, platform::DepthFormat::None);
  if (!surface_) return false;
  app.setTouchReceiver(this);
  startAnimation();
  return true;
}

void PlaceholderApp::willResignActive(Application&) { platform::logLine("Quorvin: will resign active"); }
void PlaceholderApp::didBecomeActive(Application&) { platform::logLine("Quorvin: did become active"); }

void PlaceholderApp::didEnterBackground(Application&) {
  platform::logLine("Quorvin: did enter background");
  stopAnimation();
}

void PlaceholderApp::willEnterForeground(Application&) {
  platform::logLine("Quorvin: will enter foreground");
  startAnimation();
}

void PlaceholderApp::willTerminate(Application& app) {
  stopAnimation();
  app.setTouchReceiver(nullptr);
  surface_ = nullptr;
}

void PlaceholderApp::startAnimation() {
  if (link_) return;
  link_ = platform::DisplayLink::displayLinkWithCallback([this](platform::DisplayLink&) { drawFrame(); });
  link_->addToRunLoop();
}

void PlaceholderApp::stopAnimation() {
  if (!link_) return;
  link_->invalidate();
  link_.reset();
}

void PlaceholderApp::drawFrame() {
  surface_->makeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, surface_->defaultFramebuffer());
  glViewport(0, 0, surface_->pixelWidth(), surface_->pixelHeight());
  const Color& c = kPalette[colorIndex_];
  glDisable(GL_SCISSOR_TEST);
  glClearColor(c.r, c.g, c.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (fingerDown_) {
    // Touches count y from the top, GL from the bottom.
    const float scale = float(surface_->scale());
    const int side = int(kMarkSize * scale);
    const int x = int(finger_.x * scale) - side / 2;
    const int y = surface_->pixelHeight() - int(finger_.y * scale) - side / 2;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, side, side);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  surface_->present();
}

void PlaceholderApp::touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent&) {
  colorIndex_ = (colorIndex_ + 1) % std::size(kPalette);
  fingerDown_ = true;
  finger_ = touches.front()->locationInView();
}

void PlaceholderApp::touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent&) {
  finger_ = touches.front()->locationInView();
}

void PlaceholderApp::touchesEnded(const platform::TouchSet&, const platform::TouchEvent&) { fingerDown_ = false; }
void PlaceholderApp::touchesCancelled(const platform::TouchSet&, const platform::TouchEvent&) { fingerDown_ = false; }
