#pragma once
// The GL state functions through which the engine's drawing code issues its
// program, blending, texture, vertex-array and vertex-attribute commands. Only
// which of the three generic vertex-attribute arrays are enabled is cached;
// every other call goes straight to GL. The cache describes the default vertex
// array of the director's context and belongs to the director's thread, except
// glStateBindTexture2D/Unit and glStateDeleteTexture, which keep no state and
// are also used by the texture loader's thread.

#include <GLES2/gl2.h>

// Vertex attribute indices, fixed for every program.
enum : GLuint {
  kCCVertexAttrib_Position = 0,
  kCCVertexAttrib_Color = 1,
  kCCVertexAttrib_TexCoords = 2,
  kCCVertexAttrib_MAX = 3,
};

// Flags of glStateEnableVertexAttribs.
enum : unsigned {
  kCCAttribFlagNone = 0,
  kCCAttribFlagPosition = 1 << 0,
  kCCAttribFlagColor = 1 << 1,
  kCCAttribFlagTexCoords = 1 << 2,
  kCCAttribFlagPosColorTex = kCCAttribFlagPosition | kCCAttribFlagColor | kCCAttribFlagTexCoords,
};

void glStateUseProgram(GLuint program);
void glStateDeleteProgram(GLuint program);
// (GL_ONE, GL_ZERO) turns blending off; any other pair turns it on with that pair.
void glStateBlendFunc(GLenum sfactor, GLenum dfactor);
void glStateApplyBlending(GLenum sfactor, GLenum dfactor);
void glStateBindTexture2D(GLuint textureId);
void glStateBindTexture2DUnit(GLenum textureUnit, GLuint textureId);
void glStateDeleteTexture(GLuint textureId);
// glBindVertexArrayOES; 0 unbinds.
void glStateBindVertexArray(GLuint vaoId);
// glGenVertexArraysOES / glDeleteVertexArraysOES, looked up once; they do
// nothing when the GL lacks vertex-array objects.
void glStateGenVertexArrays(GLsizei count, GLuint* arrays);
void glStateDeleteVertexArrays(GLsizei count, const GLuint* arrays);
// Nodes call it at the start of their draw; there is no server state to set.
void glStateEnableServerState(unsigned flags);
// Unbinds any vertex array object, then enables or disables arrays 0, 1 and 2
// as the flags ask, calling GL only for an array whose state changes.
void glStateEnableVertexAttribs(unsigned flags);
// The projection was set; nothing depends on it yet.
void glStateMarkProjectionDirty();
// Releases the matrix stacks and forgets the tracked state without calling GL
// (the director's end).
void glStateInvalidateCache();

// Logs a pending GL error as "OpenGL error 0x%04X in <where> <line>" and goes on.
void ccCheckGLError(const char* where, int line);
#define CHECK_GL_ERROR_DEBUG(where) ccCheckGLError((where), __LINE__)
