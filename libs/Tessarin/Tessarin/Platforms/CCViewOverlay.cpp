/*
 * Draws platform views over the GL scene and routes touches to them. draw first forgets the layers
 * of views that have left the root. Then, for each visible top-level subview, it renders the
 * view's tree into a BitmapCanvas, uploads the pixels into that view's texture and draws a quad in
 * clip coordinates with one shared program. turnFramebuffer reuses the program to copy the
 * framebuffer into a texture and draw it back turned. route hit-tests each new touch, records a
 * capture for the view it hit and sends that view the touch's later phases, passing all other
 * touches back for the engine.
 */
#include "Platforms/CCViewOverlay.h"

#include <algorithm>
#include <cmath>

#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/GLSurface.h"

namespace {

// Positions arrive already in clip coordinates, computed on the CPU, so no matrix is applied.
const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
  gl_Position = a_position;
  v_texCoord = a_texCoord;
}
)";

// Texels are written unchanged; under the blend that draw sets, GL_ONE and GL_ONE_MINUS_SRC_ALPHA,
// their colours are taken as premultiplied by alpha.
const char* const kFragmentShader = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// The largest side of a view's texture, in pixels.
constexpr float kMaxLayerSide = 4096;

// Where a top-level view appears: its frame scaled about its centre.
platform::Rect shownFrame(const platform::UIView& view) {
  const platform::Rect f = view.frame();
  const float s = view.transformScale();
  // An unscaled view keeps its frame exactly.
  if (s == 1) return f;
  const platform::Point c = view.center();
  // For a frame of 100 by 40 at (10, 20), with centre (60, 40) and scale 1.5, the result is 150 by
  // 60 at (-15, 10).
  return {c.x - f.width * s / 2, c.y - f.height * s / 2, f.width * s, f.height * s};
}

}  // namespace

// The root starts with an empty frame, and draw shows nothing until setSize gives it an area.
CCViewOverlay::CCViewOverlay() : root_(platform::UIView::viewWithFrame({})) {}

CCViewOverlay::~CCViewOverlay() {
  // Textures belong to the GL view's context; without one they are gone.
  if (!platform::hasCurrentGLContext()) return;
  for (Layer& layer : layers_) glStateDeleteTexture(layer.texture);
  if (turnTexture_) glStateDeleteTexture(turnTexture_);
}

void CCViewOverlay::setSize(float width, float height) { root_->setFrame({0, 0, width, height}); }

// A linear search by view. A new view gets a layer with no texture and size 0, so the draw that
// follows creates the texture and uploads to it. The returned reference points into layers_ and is
// only good until the next push_back.
CCViewOverlay::Layer& CCViewOverlay::layerFor(platform::UIView* view) {
  for (Layer& layer : layers_) {
    if (layer.view.get() == view) return layer;
  }
  layers_.push_back(Layer{platform::Ptr<platform::UIView>(view)});
  return layers_.back();
}

void CCViewOverlay::dropRemovedLayers() {
  for (auto it = layers_.begin(); it != layers_.end();) {
    // Only a view that is still a direct subview of the root keeps its layer; any other view loses
    // its texture, even one that was moved deeper under the root.
    if (it->view->superview() == root_.get()) {
      ++it;
      continue;
    }
    glStateDeleteTexture(it->texture);
    it = layers_.erase(it);
  }
}

bool CCViewOverlay::ensureProgram() {
  // The program is built only once; later calls do not rebuild it and only report whether it holds
  // a nonzero GL program.
  if (program_) return program_->program() != 0;
  program_ = platform::makeObject<CCGLProgram>();
  program_->initWithVertexShaderByteArray(kVertexShader, kFragmentShader);
  program_->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
  program_->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
  if (!program_->link()) return false;
  program_->updateUniforms();
  return true;
}

void CCViewOverlay::draw(float scale) {
  dropRemovedLayers();
  const platform::Rect screen = root_->frame();
  // Nothing is drawn when there are no subviews, when the root size is empty or NaN, or when there
  // is no usable program; stale layers have already been dropped above.
  if (root_->subviews().empty() || !(screen.width > 0) || !(screen.height > 0) || !ensureProgram()) return;
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  // Otherwise the scene's depth buffer could hide the quads; the depth test is turned back on
  // after the loop.
  if (depthTest) glDisable(GL_DEPTH_TEST);
  program_->use();
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagTexCoords);
  glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // With no array buffer bound, the vertex arrays below are read from client memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Pairs with the vertex order left-bottom, right-bottom, left-top, right-top: t = 0 lies at the
  // top edge, so the first row uploaded from the canvas appears at the view's top.
  static const GLfloat texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
  for (const auto& view : root_->subviews()) {
    if (view->isHidden()) continue;
    const platform::Rect f = shownFrame(*view);
    // Views of no size, of a size that is not a number, or too large for a
    // texture are not drawn.
    const float w = std::ceil(f.width * scale), h = std::ceil(f.height * scale);
    // For example, a width of 100.3 points at scale 2 gives 201 pixels; views with an infinite or
    // NaN origin are skipped as well.
    if (!(w > 0 && w <= kMaxLayerSide && h > 0 && h <= kMaxLayerSide) || !std::isfinite(f.x + f.y)) continue;
    const int width = int(w), height = int(h);
    Layer& layer = layerFor(view.get());
    if (!layer.texture) {
      glGenTextures(1, &layer.texture);
      glStateBindTexture2D(layer.texture);
      // NEAREST filtering without mipmaps, together with CLAMP_TO_EDGE, makes a texture whose
      // sides are not powers of two usable in OpenGL ES 2.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glStateBindTexture2D(layer.texture);
    // The view is rendered and uploaded again only when its content version or its pixel size has
    // changed since the last upload.
    if (layer.version != view->contentVersion() || layer.width != width || layer.height != height) {
      // A scaled view is rendered at its shown size, so it stays sharp.
      canvas_.reset(width, height, scale * view->transformScale());
      // The tree is drawn at the screen scale times the view's own scale, which matches the pixel
      // size taken from the scaled frame: 100 points at 1.5 on a 2x screen fill 300 pixels at 3
      // per point.
      view->renderTree(canvas_);
      // RGBA rows are always a multiple of 4 bytes, so an alignment of 4 never pads them.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // A new size needs glTexImage2D to reallocate the storage; an unchanged size is overwritten
      // in place.
      if (layer.width != width || layer.height != height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas_.pixels());
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, canvas_.pixels());
      }
      layer.width = width;
      layer.height = height;
      layer.version = view->contentVersion();
    }
    // The frame in clip coordinates: y up, the view's top row at the top.
    const GLfloat left = f.x / screen.width * 2 - 1, right = (f.x + f.width) / screen.width * 2 - 1;
    // Clip x runs from -1 to 1 across the root: on a 320-point root, a frame at x 80 that is 160
    // wide spans -0.5 to 0.5. y is flipped because the root's y grows downward.
    const GLfloat top = 1 - f.y / screen.height * 2, bottom = 1 - (f.y + f.height) / screen.height * 2;
    const GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  if (depthTest) glEnable(GL_DEPTH_TEST);
  CHECK_GL_ERROR_DEBUG("CCViewOverlay draw");
}

void CCViewOverlay::turnFramebuffer(int quarterTurns, int pixelWidth, int pixelHeight) {
  // Brings any count into 0..3: -1 becomes 3 and 5 becomes 1, so a whole number of full turns does
  // nothing.
  const int turns = ((quarterTurns % 4) + 4) % 4;
  if (turns == 0 || pixelWidth <= 0 || pixelHeight <= 0 || !ensureProgram()) return;
  if (!turnTexture_) {
    glGenTextures(1, &turnTexture_);
    glStateBindTexture2D(turnTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glStateBindTexture2D(turnTexture_);
  // Copies the framebuffer's pixels into the texture as RGB, starting from the lower-left corner;
  // alpha is not kept.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, pixelWidth, pixelHeight, 0);
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  const GLboolean blend = glIsEnabled(GL_BLEND);
  if (depthTest) glDisable(GL_DEPTH_TEST);
  // Blending is off so that the turned copy replaces the old picture instead of mixing with it.
  if (blend) glDisable(GL_BLEND);
  program_->use();
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagTexCoords);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The corners of the screen in clip coordinates (y up), and where each
  // shows the copy from: the corner a quarter turn back, once per turn.
  static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GLfloat texCoords[8];
  for (int i = 0; i < 4; ++i) {
    // With one turn, the bottom-left corner (-1, -1) becomes (1, -1) and shows the copy's
    // bottom-right, which is where a clockwise quarter turn of the picture puts it.
    float x = corners[2 * i], y = corners[2 * i + 1];
    for (int t = 0; t < turns; ++t) {
      const float turnedX = -y;  // a quarter turn anticlockwise undoes a clockwise one
      y = x;
      x = turnedX;
    }
    // Maps clip coordinates from -1..1 to texture coordinates 0..1.
    texCoords[2 * i] = (x + 1) / 2;
    texCoords[2 * i + 1] = (y + 1) / 2;
  }
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, corners);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (blend) glEnable(GL_BLEND);
  if (depthTest) glEnable(GL_DEPTH_TEST);
  CHECK_GL_ERROR_DEBUG("CCViewOverlay turnFramebuffer");
}

void CCViewOverlay::deliver(platform::TouchPhase phase, platform::UIView* view,
                            const platform::Ptr<platform::Touch>& touch, const platform::TouchEvent& event) {
  // The single-touch set is reused across calls and emptied afterwards, so it does not keep the
  // touch alive.
  one_.assign(1, touch);
  // The view may remove itself (or be released by its owner) while handling.
  platform::Ptr<platform::UIView> keep(view);
  switch (phase) {
    case platform::TouchPhase::Began:
      view->touchesBegan(one_, event);
      break;
    case platform::TouchPhase::Moved:
      view->touchesMoved(one_, event);
      break;
    case platform::TouchPhase::Ended:
      view->touchesEnded(one_, event);
      break;
    case platform::TouchPhase::Cancelled:
      view->touchesCancelled(one_, event);
      break;
    case platform::TouchPhase::Stationary:
      // Stationary touches are not delivered.
      break;
  }
  one_.clear();
}

void CCViewOverlay::route(platform::TouchPhase phase, const platform::TouchSet& touches,
                          const platform::TouchEvent& event, platform::TouchSet& forEngine) {
  // forEngine is emptied first, so it holds only this call's touches.
  forEngine.clear();
  for (const auto& touch : touches) {
    auto captured =
        std::find_if(captures_.begin(), captures_.end(), [&](const Capture& c) { return c.touch == touch; });
    // A new touch that is not yet captured is offered to the top-level views from last to first,
    // so the view added last, which is drawn on top, is tested first.
    if (phase == platform::TouchPhase::Began && captured == captures_.end()) {
      platform::UIView* hit = nullptr;
      const auto& views = root_->subviews();
      for (auto it = views.rbegin(); it != views.rend() && !hit; ++it) hit = (*it)->hitTest(touch->locationInView());
      if (!hit) {
        // A touch that hits no view is left for the engine.
        forEngine.push_back(touch);
        continue;
      }
      // The view that was hit, which may lie deep under a top-level view, gets every later phase
      // of the touch.
      captures_.push_back({touch, platform::Ptr<platform::UIView>(hit)});
      deliver(phase, hit, touch, event);
      continue;
    }
    // A later phase of a touch that did not start on a view also goes to the engine.
    if (captured == captures_.end()) {
      forEngine.push_back(touch);
      continue;
    }
    // The view is copied out before the capture is erased, so it stays alive through the delivery.
    platform::Ptr<platform::UIView> view = captured->view;
    // Up to its end or cancel, the touch keeps going to the same view, even if it moves off it.
    if (phase == platform::TouchPhase::Ended || phase == platform::TouchPhase::Cancelled) captures_.erase(captured);
    // A view taken off the GL view hears no more of its touches.
    bool shown = false;
    // Walks up the superview chain, so a nested view counts as shown as long as one of its
    // ancestors is the root.
    for (platform::UIView* v = view.get(); v; v = v->superview()) shown = shown || v == root_.get();
    if (shown) deliver(phase, view.get(), touch, event);
  }
}
