#pragma once
// The view the engine draws into. It owns a renderer (context, framebuffer and
// colour buffer on a platform surface), resizes the buffers to its bounds times
// its content scale at every layout and tells the director to reshape its
// projection, presents each frame, and is the platform's touch receiver: it
// hands every touch set to its touch delegate (the touch dispatcher). Platform
// views added to it (text fields, web views) are drawn over each frame and
// take the touches that land on them (see CCViewOverlay).

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "Platforms/CCES2Renderer.h"
#include "Platforms/CCTouchDelegateProtocol.h"
#include "Platforms/CCViewOverlay.h"
#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"
#include "platform/GLSurface.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Touch.h"

// Colour format names of the drawable layer.
inline constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormat565";
inline constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

class CCGLView : public platform::Object, public platform::TouchReceiver {
 public:
  OBJECT_DECLARE_CLASS(CCGLView)

  // A view on the app's screen (its window) while the app runs, otherwise on
  // an offscreen surface of its own (tests, tools): RGB565 without depth
  // unless asked otherwise. Null when no GL ES 2.0 context can be made.
  static platform::Ptr<CCGLView> viewWithFrame(CGRect frame);
  static platform::Ptr<CCGLView> viewWithFrame(CGRect frame, const std::string& pixelFormat);
  static platform::Ptr<CCGLView> viewWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat);
  static platform::Ptr<CCGLView> viewWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat,
                                               bool preserveBackbuffer, bool multiSampling,
                                               unsigned int numberOfSamples);
  // A view on a surface the platform made (the app's window, not owned; it
  // must outlive the view).
  static platform::Ptr<CCGLView> viewWithSurface(platform::GLSurface* surface, CGRect frame,
                                                 const std::string& pixelFormat = kEAGLColorFormatRGB565,
                                                 GLuint depthFormat = 0);

  // The full initialiser; `surface` null: the app's screen, else offscreen.
  bool initWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat, bool preserveBackbuffer,
                     bool multiSampling, unsigned int numberOfSamples, platform::GLSurface* surface = nullptr);
  bool setupSurface(platform::GLSurface* surface);

  // Resizes the buffers to bounds x content scale, takes the backing size and
  // reshapes the director's projection.
  void layoutSubviews();
  // Asks for a layout at the next pass of the main run loop (a change of
  // frame or content scale does this), as the platform's views do.
  void setNeedsLayout();
  // Runs a pending layout now.
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }

  // Draws the views over the frame, then presents it (discarding a depth
  // buffer first when the GL can).
  void swapBuffers();

  // Platform views over the GL view, frames in the view's points (origin
  // top-left); the last added is on top. A view leaves with its own
  // removeFromSuperview().
  void addSubview(platform::UIView* view) { overlay_->root()->addSubview(view); }
  const std::vector<platform::Ptr<platform::UIView>>& subviews() const { return overlay_->root()->subviews(); }
  // The view the platform views are laid on (the size of this view).
  platform::UIView* overlayRoot() const { return overlay_->root(); }
  void lockOpenGLContext() {}
  void unlockOpenGLContext() {}

  // "EAGLColorFormat565" gives GL_RGB565, any other name GL_RGBA8_OES.
  static GLuint convertPixelFormat(const std::string& pixelFormat);
  CGPoint convertPointFromViewToSurface(CGPoint point) const;
  CGRect convertRectFromViewToSurface(CGRect rect) const;

  // platform::TouchReceiver: touches on a platform view go to it, the others
  // to the touch delegate, if any.
  void touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesEnded(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesCancelled(const platform::TouchSet& touches, const platform::TouchEvent& event) override;

  // The platform view's geometry, in points.
  CGRect frame() const { return frame_; }
  void setFrame(CGRect frame);
  CGRect bounds() const { return CGRectMake(0, 0, frame_.size.width, frame_.size.height); }
  float contentScaleFactor() const { return contentScaleFactor_; }
  void setContentScaleFactor(float scale);
  // The view's transform: a rotation about its centre by whole quarter turns
  // (clockwise as shown for a positive angle), which turns every presented
  // frame. Other transforms are refused and leave it unchanged.
  CGAffineTransform transform() const { return transform_; }
  void setTransform(const CGAffineTransform& transform);
  // The transform as quarter turns, 0 to 3.
  int quarterTurns() const { return quarterTurns_; }

  // Surface size in pixels after the last layout.
  CGSize surfaceSize() const { return size_; }
  const std::string& pixelFormat() const { return pixelformat_; }
  GLuint depthFormat() const { return depthFormat_; }
  // The surface whose context draws.
  platform::GLSurface* context() const { return context_; }
  CCES2Renderer* renderer() const { return renderer_.get(); }
  CCTouchDelegate* touchDelegate() const { return touchDelegate_; }
  // Not retained.
  void setTouchDelegate(CCTouchDelegate* delegate) { touchDelegate_ = delegate; }
  bool multiSampling() const { return multiSampling_; }
  void setMultiSampling(bool multiSampling) { multiSampling_ = multiSampling; }

 private:
  using TouchMethod = void (CCTouchDelegate::*)(const platform::TouchSet&, const platform::TouchEvent&);
  // Hands the touches on platform views to them and the rest to the delegate.
  void dispatchTouches(platform::TouchPhase phase, const platform::TouchSet& touches, const platform::TouchEvent& event,
                       TouchMethod method);

  platform::Ptr<CCES2Renderer> renderer_;
  platform::GLSurface* context_ = nullptr;  // the renderer's surface
  std::string pixelformat_ = kEAGLColorFormatRGB565;
  GLuint depthFormat_ = 0;
  bool preserveBackbuffer_ = false;
  CGSize size_ = CGSizeZero;
  CGAffineTransform transform_ = CGAffineTransformIdentity;
  int quarterTurns_ = 0;
  bool discardFramebufferSupported_ = false;
  CCTouchDelegate* touchDelegate_ = nullptr;  // not retained
  unsigned int requestedSamples_ = 0;
  bool multiSampling_ = false;

  CGRect frame_ = CGRectZero;
  float contentScaleFactor_ = 1.0f;
  bool needsLayout_ = false;

  std::unique_ptr<CCViewOverlay> overlay_ = std::make_unique<CCViewOverlay>();
  platform::TouchSet engineTouches_;  // the touches left for the delegate, reused
};
