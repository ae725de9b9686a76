#pragma once
// One GL ES 2.0 program: compiles a vertex and a fragment shader from text
// (with the default precision and the built-in uniform declarations put in
// front), binds attribute names to the fixed indices, links, looks up the
// built-in uniforms, and sends uniform values through a per-program cache
// that skips the GL call when a location already holds the value.

#include <GLES2/gl2.h>

#include <string>

#include "ccGLStateCache.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

// Slots of the built-in uniforms.
enum : int {
  kCCUniformPMatrix = 0,
  kCCUniformMVMatrix,
  kCCUniformMVPMatrix,
  kCCUniformTime,
  kCCUniformSinTime,
  kCCUniformCosTime,
  kCCUniformRandom01,
  kCCUniformSampler,
  kCCUniform_MAX,
};

inline constexpr const char* kCCUniformPMatrix_s = "CC_PMatrix";
inline constexpr const char* kCCUniformMVMatrix_s = "CC_MVMatrix";
inline constexpr const char* kCCUniformMVPMatrix_s = "CC_MVPMatrix";
inline constexpr const char* kCCUniformTime_s = "CC_Time";
inline constexpr const char* kCCUniformSinTime_s = "CC_SinTime";
inline constexpr const char* kCCUniformCosTime_s = "CC_CosTime";
inline constexpr const char* kCCUniformRandom01_s = "CC_Random01";
inline constexpr const char* kCCUniformSampler_s = "CC_Texture0";
inline constexpr const char* kCCUniformAlphaTestValue = "CC_alpha_value";

inline constexpr const char* kCCAttributeNameColor = "a_color";
inline constexpr const char* kCCAttributeNamePosition = "a_position";
inline constexpr const char* kCCAttributeNameTexCoord = "a_texCoord";

struct _hashUniformEntry;

class CCGLProgram : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCGLProgram)

  // Creates the program and compiles and attaches each text that is given.
  // A shader that does not compile ends the process after logging its source
  // and info log: the texts are the engine's own.
  bool initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray);
  // The same from two files resolved by CCFileUtils; an unreadable file
  // leaves its shader out.
  bool initWithVertexShaderFilename(const std::string& vShaderFilename, const std::string& fShaderFilename);

  // Binds an attribute name to an index; only before link().
  void addAttribute(const char* attributeName, GLuint index);
  // Links and deletes the shader objects; a failure is logged, the program
  // deleted and program() becomes 0.
  bool link();
  // Looks up the built-in uniforms, makes the program current and points
  // CC_Texture0 at texture unit 0. After link().
  void updateUniforms();
  void use();
  // Sends the projection, model-view and combined matrices from the matrix
  // stacks, and the time and random vectors when the shaders use them. The
  // program must be current.
  void setUniformsForBuiltins();
  void setUniformForModelViewProjectionMatrix() { setUniformsForBuiltins(); }

  // The uniform cache: true when the caller must send the value (the location
  // is valid and its cached value differs or is new). The cached copy takes the
  // size of the latest value.
  bool updateUniformLocation(GLint location, const void* data, unsigned int bytes);

  void setUniformLocationWithI1(GLint location, GLint i1);
  void setUniformLocationWithF1(GLint location, GLfloat f1);
  void setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2);
  void setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
  void setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
  void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
  void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
  void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
  void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int numberOfMatrices);

  bool compileShader(GLuint* shader, GLenum type, const char* source);

  // Info logs; empty when GL has none.
  std::string vertexShaderLog() const;
  std::string fragmentShaderLog() const;
  std::string programLog() const;

  GLuint program() const { return program_; }
  GLint uniformLocation(int slot) const { return uniforms_[slot]; }
  bool usesTime() const { return usesTime_; }
  // "<CCGLProgram = 0x... | Program = %i, VertexShader = %i, FragmentShader = %i>".
  std::string description() const override;

 protected:
  // Asserts that the shaders were deleted by link(); deletes the program and
  // frees the uniform cache.
  ~CCGLProgram() override;

 private:
  _hashUniformEntry* hashForUniforms_ = nullptr;
  GLuint program_ = 0;
  GLuint vertShader_ = 0;
  GLuint fragShader_ = 0;
  GLint uniforms_[kCCUniform_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool usesTime_ = false;
};
