/*
 * Drives one framebuffer object used to render into a texture. grab attaches the texture once and
 * checks that the framebuffer is complete. After that, each beforeRender/afterRender pair switches
 * into the framebuffer and back. Both grab and beforeRender save the framebuffer that is bound at
 * that moment in oldFBO_.
 */
#include "CCGrabber.h"

#include "CCTexture2D.h"
#include "platform/Assert.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCGrabber, platform::Object)

Ptr<CCGrabber> CCGrabber::grabber() {
  auto grabber = platform::makeObject<CCGrabber>();
  if (!grabber->init()) return nullptr;
  return grabber;
}

bool CCGrabber::init() {
  // Generates a name only when none exists, so a second init keeps the same framebuffer.
  if (fbo_ == 0) glGenFramebuffers(1, &fbo_);
  return true;
}

CCGrabber::~CCGrabber() {
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
}

void CCGrabber::grab(CCTexture2D* texture) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->name() : 0, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // The previous framebuffer is bound again on failure too, so the screen
  // keeps drawing where it did.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw platform::AssertionFailure("Frame Grabber: Could not attach texture to framebuffer");
  }
}

void CCGrabber::beforeRender(CCTexture2D*) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // The clear colour is saved before it is overwritten so afterRender can put it back.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClearColor_);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGrabber::afterRender(CCTexture2D*) {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));
  glClearColor(oldClearColor_[0], oldClearColor_[1], oldClearColor_[2], oldClearColor_[3]);
}
