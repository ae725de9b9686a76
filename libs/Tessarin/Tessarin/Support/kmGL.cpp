/*
 * Keeps three matrix stacks in one lazily made object and applies GL-style operations to the top
 * of whichever stack is current. kmMat4 values are converted to and from GLM matrices by copying
 * their 16 floats. All stack operations except kmGLPopMatrix and kmGLFreeAll create the stacks
 * when needed. kmGLFreeAll drops them, so the next use starts again with identity tops and
 * model-view current. The kmMat4 helpers read their inputs into GLM values before writing out,
 * which is why out may alias an input.
 */
#include "Support/kmGL.h"

#include <array>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <vector>

#include "ccMacros.h"

namespace {

glm::mat4 toGlm(const kmMat4* m) { return glm::make_mat4(m->mat); }

kmMat4* fromGlm(kmMat4* out, const glm::mat4& m) {
  std::memcpy(out->mat, glm::value_ptr(m), sizeof out->mat);
  return out;
}

struct Stacks {
  // Capacity is kept across frames, so push and pop allocate nothing once warm.
  std::array<std::vector<glm::mat4>, 3> stacks;
  // Points into stacks, a fixed std::array, so the pointer stays valid as the vectors inside it
  // grow.
  std::vector<glm::mat4>* current;

  Stacks() {
    for (auto& s : stacks) {
      s.reserve(32);
      s.push_back(glm::mat4(1.0f));
    }
    current = &stacks[0];
  }
};

std::unique_ptr<Stacks> gStacks;

Stacks& stacks() {
  if (!gStacks) gStacks = std::make_unique<Stacks>();
  return *gStacks;
}

std::vector<glm::mat4>& stackFor(kmGLEnum mode) {
  CCAssert(mode >= KM_GL_MODELVIEW && mode <= KM_GL_TEXTURE, "Invalid matrix mode specified");
  // The mode codes are consecutive, so 0x1701 (projection) maps to index 1.
  return stacks().stacks[mode - KM_GL_MODELVIEW];
}

glm::mat4& top() { return stacks().current->back(); }

}  // namespace

void kmGLMatrixMode(kmGLEnum mode) { stacks().current = &stackFor(mode); }

void kmGLPushMatrix() {
  auto& s = *stacks().current;
  s.push_back(s.back());
}

void kmGLPopMatrix() {
  // Unlike the other stack operations this does not create the stacks, so popping before any other
  // call trips the assertion.
  CCAssert(gStacks != nullptr, "Cannot pop an empty stack");
  auto& s = *gStacks->current;
  CCAssert(s.size() > 1, "Cannot pop an empty stack");
  s.pop_back();
}

void kmGLLoadIdentity() { top() = glm::mat4(1.0f); }

void kmGLLoadMatrix(const kmMat4* m) { top() = toGlm(m); }

// Post-multiplying means m acts on vertices before the transforms already on the top.
void kmGLMultMatrix(const kmMat4* m) { top() = top() * toGlm(m); }

void kmGLTranslatef(float x, float y, float z) { top() = glm::translate(top(), glm::vec3(x, y, z)); }

void kmGLScalef(float x, float y, float z) { top() = glm::scale(top(), glm::vec3(x, y, z)); }

void kmGLRotatef(float angle, float x, float y, float z) {
  top() = glm::rotate(top(), glm::radians(angle), glm::vec3(x, y, z));
}

void kmGLGetMatrix(kmGLEnum mode, kmMat4* out) { fromGlm(out, stackFor(mode).back()); }

void kmGLFreeAll() { gStacks.reset(); }

unsigned kmGLStackDepth(kmGLEnum mode) { return static_cast<unsigned>(stackFor(mode).size()); }

kmMat4* kmMat4Identity(kmMat4* out) { return fromGlm(out, glm::mat4(1.0f)); }

kmMat4* kmMat4Multiply(kmMat4* out, const kmMat4* a, const kmMat4* b) { return fromGlm(out, toGlm(a) * toGlm(b)); }

kmMat4* kmMat4Translation(kmMat4* out, float x, float y, float z) {
  return fromGlm(out, glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)));
}

kmMat4* kmMat4Inverse(kmMat4* out, const kmMat4* m) {
  glm::mat4 g = toGlm(m);
  // Only an exactly zero determinant is refused; nearly singular matrices are still inverted.
  if (glm::determinant(g) == 0.0f) return nullptr;
  return fromGlm(out, glm::inverse(g));
}

// Compares bits, so 0.0 and -0.0 differ while two NaNs with identical bits compare equal.
bool kmMat4AreEqual(const kmMat4* a, const kmMat4* b) { return std::memcmp(a->mat, b->mat, sizeof a->mat) == 0; }

kmMat4* kmMat4PerspectiveProjection(kmMat4* out, float fovY, float aspect, float zNear, float zFar) {
  return fromGlm(out, glm::perspective(glm::radians(fovY), aspect, zNear, zFar));
}

kmMat4* kmMat4OrthographicProjection(kmMat4* out, float left, float right, float bottom, float top, float nearVal,
                                     float farVal) {
  return fromGlm(out, glm::ortho(left, right, bottom, top, nearVal, farVal));
}

kmMat4* kmMat4LookAt(kmMat4* out, const kmVec3* eye, const kmVec3* center, const kmVec3* up) {
  return fromGlm(out, glm::lookAt(glm::vec3(eye->x, eye->y, eye->z), glm::vec3(center->x, center->y, center->z),
                                  glm::vec3(up->x, up->y, up->z)));
}

kmVec3* kmVec3Fill(kmVec3* out, float x, float y, float z) {
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}
