#pragma once
// The engine's 4x4 matrices and the three GL-style matrix stacks (model-view,
// projection, texture), on GLM. Matrices are 16 floats, column-major, as GL
// takes them. The stacks are made on first use, each holding one identity
// matrix; model-view is current until a caller switches. They belong to the
// director's thread.

#define KM_GL_MODELVIEW 0x1700
#define KM_GL_PROJECTION 0x1701
#define KM_GL_TEXTURE 0x1702

typedef unsigned int kmGLEnum;

struct kmMat4 {
  float mat[16];
};

struct kmVec3 {
  float x, y, z;
};

// Makes that stack current; any other mode is a programming error (asserts).
void kmGLMatrixMode(kmGLEnum mode);
// Duplicates the top of the current stack.
void kmGLPushMatrix();
// Drops the top of the current stack; asserts when only the initial matrix is left.
void kmGLPopMatrix();
// Top = identity.
void kmGLLoadIdentity();
// Top = m.
void kmGLLoadMatrix(const kmMat4* m);
// Top = top x m.
void kmGLMultMatrix(const kmMat4* m);
// Top = top x translation(x, y, z).
void kmGLTranslatef(float x, float y, float z);
// Top = top x scale(x, y, z).
void kmGLScalef(float x, float y, float z);
// Top = top x rotation by angle degrees about (x, y, z).
void kmGLRotatef(float angle, float x, float y, float z);
// Copies the top of the named stack into out.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* out);
// Releases the three stacks; the next use makes them again.
void kmGLFreeAll();
// Depth of the named stack (1 when only the initial matrix is there).
unsigned kmGLStackDepth(kmGLEnum mode);

kmMat4* kmMat4Identity(kmMat4* out);
// out = a x b; out may alias a or b.
kmMat4* kmMat4Multiply(kmMat4* out, const kmMat4* a, const kmMat4* b);
kmMat4* kmMat4Translation(kmMat4* out, float x, float y, float z);
// Returns null (out untouched) when m is singular.
kmMat4* kmMat4Inverse(kmMat4* out, const kmMat4* m);
bool kmMat4AreEqual(const kmMat4* a, const kmMat4* b);
// The GL perspective matrix, vertical field of view in degrees.
kmMat4* kmMat4PerspectiveProjection(kmMat4* out, float fovY, float aspect, float zNear, float zFar);
kmMat4* kmMat4OrthographicProjection(kmMat4* out, float left, float right, float bottom, float top, float nearVal,
                                     float farVal);
kmMat4* kmMat4LookAt(kmMat4* out, const kmVec3* eye, const kmVec3* center, const kmVec3* up);

kmVec3* kmVec3Fill(kmVec3* out, float x, float y, float z);
