/*
 * Wraps OpenGL ES 2 calls for the engine, tracking only which of the three generic vertex arrays
 * are enabled so that repeated requests skip redundant GL calls. The OES vertex-array functions
 * are looked up once each and skipped when absent; program, texture and blend calls pass straight
 * through.
 */
#include "ccGLStateCache.h"

#include <GLES2/gl2ext.h>

#include "Support/kmGL.h"
#include "ccMacros.h"
#include "platform/GLSurface.h"

namespace {

// Which generic arrays are enabled in the default vertex array.
bool gVertexAttribEnabled[kCCVertexAttrib_MAX] = {false, false, false};
// The projection last set; -1 after a change. Nothing reads it.
int gCurrentProjectionMatrix = -1;

// Looked up on the first call only; it may be null when the extension is missing, which callers
// check.
PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayFunction() {
  static const auto function = platform::glFunction<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
  return function;
}

}  // namespace

void glStateGenVertexArrays(GLsizei count, GLuint* arrays) {
  static const auto function = platform::glFunction<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
  if (function) function(count, arrays);
}

void glStateDeleteVertexArrays(GLsizei count, const GLuint* arrays) {
  static const auto function = platform::glFunction<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
  if (function) function(count, arrays);
}

void glStateUseProgram(GLuint program) { glUseProgram(program); }

void glStateDeleteProgram(GLuint program) { glDeleteProgram(program); }

void glStateBlendFunc(GLenum sfactor, GLenum dfactor) { glStateApplyBlending(sfactor, dfactor); }

void glStateApplyBlending(GLenum sfactor, GLenum dfactor) {
  // ONE, ZERO makes the result equal the source color, so blending is turned off instead.
  if (sfactor == GL_ONE && dfactor == GL_ZERO) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(sfactor, dfactor);
  }
}

void glStateBindTexture2D(GLuint textureId) { glStateBindTexture2DUnit(0, textureId); }

void glStateBindTexture2DUnit(GLenum textureUnit, GLuint textureId) {
  // Unit 2 selects GL_TEXTURE2, which stays the active unit afterwards.
  glActiveTexture(GL_TEXTURE0 + textureUnit);
  glBindTexture(GL_TEXTURE_2D, textureId);
}

void glStateDeleteTexture(GLuint textureId) { glDeleteTextures(1, &textureId); }

void glStateBindVertexArray(GLuint vaoId) {
  if (auto bind = bindVertexArrayFunction()) bind(vaoId);
}

void glStateEnableServerState(unsigned flags) { (void)flags; }

void glStateEnableVertexAttribs(unsigned flags) {
  // Enable state belongs to the bound vertex array, so the default one is bound first.
  glStateBindVertexArray(0);
  static constexpr unsigned kFlags[kCCVertexAttrib_MAX] = {kCCAttribFlagPosition, kCCAttribFlagColor,
                                                           kCCAttribFlagTexCoords};
  for (GLuint index = 0; index < kCCVertexAttrib_MAX; ++index) {
    // Index i maps to kFlags[i]: position 0, color 1, texcoords 2; flags Position|TexCoords with a
    // cleared cache enable 0 and 2 only.
    bool wanted = (flags & kFlags[index]) != 0;
    if (wanted == gVertexAttribEnabled[index]) continue;
    if (wanted)
      glEnableVertexAttribArray(index);
    else
      glDisableVertexAttribArray(index);
    gVertexAttribEnabled[index] = wanted;
  }
}

void glStateMarkProjectionDirty() { gCurrentProjectionMatrix = -1; }

void glStateInvalidateCache() {
  kmGLFreeAll();
  gCurrentProjectionMatrix = -1;
  for (bool& enabled : gVertexAttribEnabled) enabled = false;
}

void ccCheckGLError(const char* where, int line) {
  // Reads and clears one pending error per call; GL_INVALID_ENUM prints as 0x0500.
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) CCLOG("OpenGL error 0x%04X in %s %d", error, where, line);
}
