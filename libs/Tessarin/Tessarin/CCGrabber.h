#pragma once
// CCGrabber: a framebuffer of its own that a texture is attached to, so that
// drawing between beforeRender and afterRender lands in that texture. The
// framebuffer and clear colour that were current before are restored after.

#include <GLES2/gl2.h>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCTexture2D;

class CCGrabber : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCGrabber)

  static platform::Ptr<CCGrabber> grabber();
  // Generates the framebuffer name.
  bool init();
  ~CCGrabber() override;

  // Attaches the texture as colour attachment 0; raises "Frame Grabber" when
  // the framebuffer is then not complete. The previous binding is kept.
  void grab(CCTexture2D* texture);
  // Binds the framebuffer and clears it to transparent black.
  void beforeRender(CCTexture2D* texture);
  // Binds the previous framebuffer and restores the clear colour.
  void afterRender(CCTexture2D* texture);

  GLuint fbo() const { return fbo_; }

 private:
  GLuint fbo_ = 0;
  GLint oldFBO_ = 0;
  GLfloat oldClearColor_[4] = {0, 0, 0, 0};
};
