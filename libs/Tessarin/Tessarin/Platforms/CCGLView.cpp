/*
 * Connects the engine to a drawing surface and to the platform's touches. Every viewWithFrame
 * overload ends in initWithFrame, which stores the requested formats and has setupSurface build a
 * CCES2Renderer whose surface becomes the view's context. A change of frame or content scale only
 * marks a layout and posts it to the main queue. The layout resizes the renderer to frame times
 * scale and hands the new size to the director when this is its view. swapBuffers draws the
 * overlay, turns the framebuffer by the quarter turns, may discard depth, then presents.
 */
#include "Platforms/CCGLView.h"

#include <GLES2/gl2ext.h>

#include <cmath>
#include <numbers>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/Log.h"
#include "platform/TaskQueue.h"

OBJECT_DEFINE_CLASS(CCGLView, platform::Object)

platform::Ptr<CCGLView> CCGLView::viewWithFrame(CGRect frame) {
  // Defaults: RGB565 colour, no depth buffer, no preserved back buffer, no multisampling.
  return viewWithFrame(frame, kEAGLColorFormatRGB565, 0, false, false, 0);
}

platform::Ptr<CCGLView> CCGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat) {
  return viewWithFrame(frame, pixelFormat, 0, false, false, 0);
}

platform::Ptr<CCGLView> CCGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat) {
  return viewWithFrame(frame, pixelFormat, depthFormat, false, false, 0);
}

platform::Ptr<CCGLView> CCGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat,
                                                bool preserveBackbuffer, bool multiSampling,
                                                unsigned int numberOfSamples) {
  // A failed init drops the new view and returns null.
  auto view = platform::makeObject<CCGLView>();
  if (!view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, multiSampling, numberOfSamples))
    return nullptr;
  return view;
}

platform::Ptr<CCGLView> CCGLView::viewWithSurface(platform::GLSurface* surface, CGRect frame,
                                                  const std::string& pixelFormat, GLuint depthFormat) {
  auto view = platform::makeObject<CCGLView>();
  // A null surface is refused here, since initWithFrame would take null to mean the app's window
  // or an offscreen surface.
  if (!surface || !view->initWithFrame(frame, pixelFormat, depthFormat, false, false, 0, surface)) return nullptr;
  return view;
}

bool CCGLView::initWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat, bool preserveBackbuffer,
                             bool multiSampling, unsigned int numberOfSamples, platform::GLSurface* surface) {
  frame_ = frame;
  // The overlay takes the frame's size in points; the pixel size of the surface comes later, at
  // the first layout.
  overlay_->setSize(frame.size.width, frame.size.height);
  pixelformat_ = pixelFormat;
  depthFormat_ = depthFormat;
  multiSampling_ = multiSampling;
  requestedSamples_ = numberOfSamples;
  preserveBackbuffer_ = preserveBackbuffer;
  if (!setupSurface(surface)) return false;
  CHECK_GL_ERROR_DEBUG("-[CCGLView initWithFrame:pixelFormat:depthFormat:preserveBackbuffer:sharegroup:]");
  // The first layout sizes the buffers, as when the view first appears.
  setNeedsLayout();
  return true;
}

bool CCGLView::setupSurface(platform::GLSurface* surface) {
  auto renderer = platform::makeObject<CCES2Renderer>();
  // The frame's point size is used only when the renderer makes an offscreen surface. On failure,
  // renderer_ and context_ keep their earlier values.
  if (!renderer->initWithDepthFormat(depthFormat_, convertPixelFormat(pixelformat_), multiSampling_, requestedSamples_,
                                     surface, frame_.size)) {
    CCLOG("OpenGL ES 2.0 is required");
    return false;
  }
  renderer_ = renderer;
  context_ = renderer_->context();
  // Taken from the renderer, which always reports false, so a request for multisampling does not
  // survive setup.
  multiSampling_ = renderer_->multiSampling();
  // The first request makes the configuration, with the new context current.
  discardFramebufferSupported_ = CCConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
  CHECK_GL_ERROR_DEBUG("-[CCGLView setupSurfaceWithSharegroup:]");
  return true;
}

// Several calls before the posted task runs post only one task, because needsLayout_ stays true
// until layoutSubviews clears it. The captured Ptr keeps the view alive until then.
void CCGLView::setNeedsLayout() {
  if (needsLayout_) return;
  needsLayout_ = true;
  platform::Ptr<CCGLView> self(this);
  platform::mainQueue().post([self] {
    // A view that only this queued layout still holds has been dropped by its
    // owner, and the surface it draws on may be gone with it: nothing to lay out.
    if (self->retainCount() == 1) return;
    self->layoutIfNeeded();
  });
}

// Calling this before the queued task runs leaves that task nothing to do, since the flag is
// already cleared.
void CCGLView::layoutIfNeeded() {
  if (needsLayout_) layoutSubviews();
}

void CCGLView::layoutSubviews() {
  needsLayout_ = false;
  // Pixels are points times content scale, rounded: a 320 x 480 frame at scale 2 gives 640 x 960,
  // and a width of 100.3 at scale 1.5 gives 150.
  const int width = static_cast<int>(std::lround(frame_.size.width * contentScaleFactor_));
  const int height = static_cast<int>(std::lround(frame_.size.height * contentScaleFactor_));
  renderer_->resizeFromLayer(width, height);
  // size_ takes the size the renderer read from its buffers, not the width and height asked for.
  size_ = renderer_->backingSize();
  // Only the view the director shows reshapes its projection: a view not yet
  // attached would hand it a window of no size.
  CCDirector* director = CCDirector::sharedDirector();
  if (director->view() == this) director->reshapeProjection(size_);
}

void CCGLView::setFrame(CGRect frame) {
  if (frame == frame_) return;
  frame_ = frame;
  overlay_->setSize(frame.size.width, frame.size.height);
  setNeedsLayout();
}

void CCGLView::setContentScaleFactor(float scale) {
  if (scale == contentScaleFactor_) return;
  contentScaleFactor_ = scale;
  setNeedsLayout();
}

void CCGLView::setTransform(const CGAffineTransform& transform) {
  // A rotation keeps a = d and b = -c with a² + b² = 1; whole quarter turns
  // have each of them 0 or ±1.
  const float turn = std::atan2(transform.b, transform.a) / (std::numbers::pi_v<float> / 2);
  const float whole = std::round(turn);
  const bool rotation = std::isfinite(turn) && std::abs(turn - whole) < 1e-3f && transform.tx == 0 &&
                        transform.ty == 0 && std::abs(transform.a - transform.d) < 1e-3f &&
                        std::abs(transform.b + transform.c) < 1e-3f &&
                        std::abs(transform.a * transform.a + transform.b * transform.b - 1) < 1e-3f;
  if (!rotation) {
    CCLOG("CCGLView: only a rotation by quarter turns can be shown, the transform is left as it was");
    return;
  }
  transform_ = transform;
  // Negative turns wrap into 0 to 3: whole = -1 gives (-1 + 4) % 4 = 3.
  quarterTurns_ = ((int(whole) % 4) + 4) % 4;
}

void CCGLView::swapBuffers() {
  // The overlay draws at pixels per point, for example 640 / 320 = 2; a zero-width frame skips the
  // draw rather than divide by zero.
  if (frame_.size.width > 0) overlay_->draw(size_.width / frame_.size.width);
  overlay_->turnFramebuffer(quarterTurns_, int(size_.width), int(size_.height));
  // Without multisampling only a depth buffer can be dropped before presenting.
  if (discardFramebufferSupported_ && depthFormat_) {
    // Looked up once for all views. It is null when the GL has no such function, and then nothing
    // is discarded.
    static const auto discard = platform::glFunction<PFNGLDISCARDFRAMEBUFFEREXTPROC>("glDiscardFramebufferEXT");
    // A window's framebuffer 0 names its depth buffer differently.
    const GLenum attachment = renderer_->defaultFrameBuffer() ? GL_DEPTH_ATTACHMENT : GL_DEPTH_EXT;
    if (discard) discard(GL_FRAMEBUFFER, 1, &attachment);
  }
  // A failed present is only logged, and swapBuffers returns normally.
  if (!context_->present()) CCLOG("Failed to swap renderbuffer in %s\n", "-[CCGLView swapBuffers]");
  CHECK_GL_ERROR_DEBUG("-[CCGLView swapBuffers]");
}

GLuint CCGLView::convertPixelFormat(const std::string& pixelFormat) {
  return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

CGPoint CCGLView::convertPointFromViewToSurface(CGPoint point) const {
  CGRect b = bounds();
  // Scales view points by surface pixels per point: with bounds 320 wide and a 640 pixel surface,
  // x = 100 becomes 200. Zero-size bounds give non-finite results.
  return CGPointMake((point.x - b.origin.x) / b.size.width * size_.width,
                     (point.y - b.origin.y) / b.size.height * size_.height);
}

CGRect CCGLView::convertRectFromViewToSurface(CGRect rect) const {
  CGRect b = bounds();
  // Origin and size are scaled the same way as a point; y is not flipped.
  return CGRectMake((rect.origin.x - b.origin.x) / b.size.width * size_.width,
                    (rect.origin.y - b.origin.y) / b.size.height * size_.height,
                    rect.size.width / b.size.width * size_.width, rect.size.height / b.size.height * size_.height);
}

void CCGLView::touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  // Each phase handler passes its phase and the delegate method of the same name to
  // dispatchTouches.
  dispatchTouches(platform::TouchPhase::Began, touches, event, &CCTouchDelegate::touchesBegan);
}

void CCGLView::touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  dispatchTouches(platform::TouchPhase::Moved, touches, event, &CCTouchDelegate::touchesMoved);
}

void CCGLView::touchesEnded(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  dispatchTouches(platform::TouchPhase::Ended, touches, event, &CCTouchDelegate::touchesEnded);
}

void CCGLView::touchesCancelled(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  dispatchTouches(platform::TouchPhase::Cancelled, touches, event, &CCTouchDelegate::touchesCancelled);
}

void CCGLView::dispatchTouches(platform::TouchPhase phase, const platform::TouchSet& touches,
                               const platform::TouchEvent& event, TouchMethod method) {
  // Touches on platform views stay with the overlay; the rest are put into engineTouches_.
  overlay_->route(phase, touches, event, engineTouches_);
  // The delegate is called through a member pointer only when some touches are left, and it is not
  // retained.
  if (touchDelegate_ && !engineTouches_.empty()) (touchDelegate_->*method)(engineTouches_, event);
  // Emptied so the next event's routing starts from an empty set.
  engineTouches_.clear();
}
