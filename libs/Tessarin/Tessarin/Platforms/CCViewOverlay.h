#pragma once
// The platform views laid over the GL view (text fields, web views): kept in
// order under a root view the size of the GL view, drawn after the scene in
// the same frame as textured quads (so a frame read back includes them), and
// given the touches that land on them before the touch dispatcher sees any.
//
// Each top-level view is rendered on the CPU into a texture of its own, again
// only when its content version or its pixel size changed; a frame in which
// nothing changed only draws the quads.

#include <GLES2/gl2.h>

#include <vector>

#include "CCGLProgram.h"
#include "Support/CGGeometry.h"
#include "platform/BitmapCanvas.h"
#include "platform/Ptr.h"
#include "platform/Touch.h"
#include "platform/UIView.h"

// An engine rectangle (origin and size in points) as a platform view frame.
inline platform::Rect platformRectFromCGRect(const CGRect& rect) {
  return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

class CCViewOverlay {
 public:
  CCViewOverlay();
  ~CCViewOverlay();
  CCViewOverlay(const CCViewOverlay&) = delete;
  CCViewOverlay& operator=(const CCViewOverlay&) = delete;

  // The views over the GL view are this root's subviews.
  platform::UIView* root() const { return root_.get(); }
  // The root follows the GL view's size in points.
  void setSize(float width, float height);

  // Draws the visible top-level views over the current framebuffer, whose
  // size is the root's size times `scale` pixels.
  void draw(float scale);
  // Turns the picture in the current framebuffer (pixelWidth x pixelHeight)
  // by quarter turns, clockwise as shown, about its centre; a picture turned
  // by one or three quarters is stretched to the framebuffer's sides.
  void turnFramebuffer(int quarterTurns, int pixelWidth, int pixelHeight);

  // Keeps in `forEngine` the touches that did not land on a view (and were
  // not started on one) and hands the others to their views.
  void route(platform::TouchPhase phase, const platform::TouchSet& touches, const platform::TouchEvent& event,
             platform::TouchSet& forEngine);

 private:
  struct Layer {
    platform::Ptr<platform::UIView> view;
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    uint64_t version = 0;
  };
  // A touch that began on a view; its later phases go there.
  struct Capture {
    platform::Ptr<platform::Touch> touch;
    platform::Ptr<platform::UIView> view;
  };

  Layer& layerFor(platform::UIView* view);
  void dropRemovedLayers();
  bool ensureProgram();
  void deliver(platform::TouchPhase phase, platform::UIView* view, const platform::Ptr<platform::Touch>& touch,
               const platform::TouchEvent& event);

  platform::Ptr<platform::UIView> root_;
  platform::Ptr<CCGLProgram> program_;
  GLuint turnTexture_ = 0;  // the frame's copy while it is turned
  std::vector<Layer> layers_;
  std::vector<Capture> captures_;
  platform::TouchSet one_;  // the single-touch set handed to a view, reused
  platform::BitmapCanvas canvas_;
};
