#include "ccMyGrid3D.h"

#include "CCGLProgram.h"
#include "ccGLStateCache.h"

OBJECT_DEFINE_CLASS(ccMyGrid3D, CCGrid3D)

void ccMyGrid3D::blit() {
  const GLsizei count = gridSize_.x * gridSize_.y * 6;
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();
  glEnable(GL_CULL_FACE);

  // Front: only the triangles wound counter-clockwise on screen, textured.
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagTexCoords);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices().data());
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates().data());
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices().data());

  // Back: the triangles that turned away; without the texture-coordinate
  // array every vertex reads the attribute's constant value.
  glFrontFace(GL_CW);
  glStateEnableVertexAttribs(kCCAttribFlagPosition);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices().data());
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices().data());

  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagTexCoords);
}
