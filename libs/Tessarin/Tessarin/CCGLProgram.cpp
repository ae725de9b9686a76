/*
 * Builds and runs a GL ES 2.0 program. The initialisers compile each shader text they are given,
 * and compileShader puts an optional derivatives directive, a precision line and the built-in
 * uniform declarations in front of it. link() deletes the shaders once the program is linked, and
 * updateUniforms records where the built-in uniforms are. setUniformsForBuiltins then fills them
 * on each draw from the matrix stacks, the director's frame count and random(). Every setter
 * passes its bytes through updateUniformLocation, a uthash table keyed by location, and calls GL
 * only when the bytes are new or changed; the expected order is init, addAttribute, link,
 * updateUniforms, then use and the setters.
 */
#include "CCGLProgram.h"

#include <uthash.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CCDirector.h"
#include "Support/CCFileUtils.h"
#include "Support/kmGL.h"
#include "ccMacros.h"
#include "platform/Paths.h"

// One cached uniform value, keyed by its location.
struct _hashUniformEntry {
  GLvoid* value;      // heap copy of the bytes last sent
  unsigned int size;  // bytes in value
  GLint location;     // hash key
  // Makes the entry hashable by uthash; the table head is the program's hashForUniforms_, and
  // HASH_FIND_INT/HASH_ADD_INT use `location` as the int key.
  UT_hash_handle hh;
};

OBJECT_DEFINE_CLASS(CCGLProgram, platform::Object)

namespace {

// Searched for in the shader text and cut out by compileShader, which then supplies the directive
// as the first source string instead.
constexpr const char* kDerivativesDirective = "#extension GL_OES_standard_derivatives : enable";

// Put in front of every shader so shader texts can use these uniforms without declaring them;
// CC_Texture0 is not among them and must be declared by the shader itself.
constexpr const char* kBuiltinUniformDeclarations =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";

using ParameterQuery = void (*)(GLuint, GLenum, GLint*);
using InfoLogQuery = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Reads an info log through the matching query pair for a shader or a program. A reported length
// below 1 gives an empty string, and the result is cut to the count GL says it wrote, which leaves
// out the terminating null.
std::string logForOpenGLObject(GLuint object, ParameterQuery infoFunc, InfoLogQuery logFunc) {
  GLint length = 0;
  infoFunc(object, GL_INFO_LOG_LENGTH, &length);
  if (length < 1) return {};
  std::vector<char> log(static_cast<size_t>(length));
  GLsizei written = 0;
  logFunc(object, length, &written, log.data());
  return std::string(log.data(), static_cast<size_t>(written));
}

// Resolves the name with CCFileUtils and reads the file whole; a file that cannot be read gives an
// empty string, which the caller treats as no shader.
std::string readTextFile(const std::string& name) {
  std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(name);
  auto bytes = platform::readFileBytes(path);
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

// program_ is created before compiling so each compiled shader can be attached; a null text leaves
// its shader 0 and unattached. The result is always true, since a failed compile ends the process
// inside compileShader.
bool CCGLProgram::initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray) {
  program_ = glCreateProgram();
  vertShader_ = fragShader_ = 0;
  if (vShaderByteArray) compileShader(&vertShader_, GL_VERTEX_SHADER, vShaderByteArray);
  if (fShaderByteArray) compileShader(&fragShader_, GL_FRAGMENT_SHADER, fShaderByteArray);
  if (vertShader_) glAttachShader(program_, vertShader_);
  if (fragShader_) glAttachShader(program_, fragShader_);
  hashForUniforms_ = nullptr;
  return true;
}

// Empty text, from a missing or an empty file, is passed on as null, so that shader is skipped
// rather than compiled.
bool CCGLProgram::initWithVertexShaderFilename(const std::string& vShaderFilename, const std::string& fShaderFilename) {
  std::string vertex = readTextFile(vShaderFilename);
  std::string fragment = readTextFile(fShaderFilename);
  return initWithVertexShaderByteArray(vertex.empty() ? nullptr : vertex.c_str(),
                                       fragment.empty() ? nullptr : fragment.c_str());
}

bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
  if (!source) return false;
  CCLOG("USING IOS9 shaders");

  // An extension directive must come before every other token, so it moves
  // to the very front, ahead of the precision line and the declarations.
  std::string text = source;
  // Only one occurrence is allowed, which is asserted. It is replaced by a newline in the text,
  // and hasDerivatives makes it the first source string instead.
  bool hasDerivatives = false;
  if (size_t at = text.find(kDerivativesDirective); at != std::string::npos) {
    const size_t directiveLength = strlen(kDerivativesDirective);
    CCAssert(text.find(kDerivativesDirective, at + directiveLength) == std::string::npos, "strs.count == 2");
    text = text.substr(0, at) + "\n" + text.substr(at + directiveLength);
    hasDerivatives = true;
  }

  *shader = glCreateShader(type);
  // GL compiles the four strings as one text in this order: the directive or an empty string, the
  // precision (highp for vertex, mediump for fragment), the built-in declarations, then the shader
  // text; `text` stays alive until glShaderSource has taken it.
  const GLchar* sources[] = {
      hasDerivatives ? "#extension GL_OES_standard_derivatives : enable\n" : "",
      type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
      kBuiltinUniformDeclarations,
      text.c_str(),
  };
  glShaderSource(*shader, 4, sources, nullptr);
  glCompileShader(*shader);

  GLint status = 0;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  // On failure the whole source GL holds, prefix included, is logged line by line together with
  // the info log, then abort() ends the process.
  if (!status) {
    GLint length = 0;
    glGetShaderiv(*shader, GL_SHADER_SOURCE_LENGTH, &length);
    // At least one byte, and zero-filled, so data() points at an empty string even when GL reports
    // a length of 0.
    std::vector<GLchar> fullSource(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderSource(*shader, length, nullptr, fullSource.data());
    CCLOG("ERROR: Failed to compile shader:");
    platform::logLines(fullSource.data());
    platform::logLines("Tessarin: " + (type == GL_VERTEX_SHADER ? vertexShaderLog() : fragmentShaderLog()));
    abort();
  }
  return status == GL_TRUE;
}

// The binding takes effect at the next link(), so calls must come before it.
void CCGLProgram::addAttribute(const char* attributeName, GLuint index) {
  glBindAttribLocation(program_, index, attributeName);
}

bool CCGLProgram::link() {
  CCAssert(program_ != 0, "Cannot link invalid program");
  glLinkProgram(program_);
  // Once linked, the program no longer needs the shader objects. Deleting and zeroing them here is
  // what the destructor checks for, and afterwards the shader logs read as empty.
  if (vertShader_) glDeleteShader(vertShader_);
  if (fragShader_) glDeleteShader(fragShader_);
  vertShader_ = fragShader_ = 0;

  GLint status = GL_TRUE;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  // The log is read before a failed program is deleted, because program_ is 0 after that.
  std::string log = programLog();
  if (status == GL_FALSE) {
    platform::logLines(platform::format("Tessarin: ERROR: Failed to link program: %i - %s", program_, log.c_str()));
    glStateDeleteProgram(program_);
    program_ = 0;
  }
  return status == GL_TRUE;
}

// A uniform the shaders do not use gets location -1, which updateUniformLocation rejects, so
// setting it later sends nothing.
void CCGLProgram::updateUniforms() {
  uniforms_[kCCUniformPMatrix] = glGetUniformLocation(program_, kCCUniformPMatrix_s);
  uniforms_[kCCUniformMVMatrix] = glGetUniformLocation(program_, kCCUniformMVMatrix_s);
  uniforms_[kCCUniformMVPMatrix] = glGetUniformLocation(program_, kCCUniformMVPMatrix_s);
  uniforms_[kCCUniformTime] = glGetUniformLocation(program_, kCCUniformTime_s);
  uniforms_[kCCUniformSinTime] = glGetUniformLocation(program_, kCCUniformSinTime_s);
  uniforms_[kCCUniformCosTime] = glGetUniformLocation(program_, kCCUniformCosTime_s);
  // Lets setUniformsForBuiltins skip the clock and the sine and cosine work when none of the three
  // time uniforms is active.
  usesTime_ =
      uniforms_[kCCUniformTime] != -1 || uniforms_[kCCUniformSinTime] != -1 || uniforms_[kCCUniformCosTime] != -1;
  uniforms_[kCCUniformRandom01] = glGetUniformLocation(program_, kCCUniformRandom01_s);
  uniforms_[kCCUniformSampler] = glGetUniformLocation(program_, kCCUniformSampler_s);
  // use() must come first because glUniform acts on the current program; the sampler is then
  // pointed at texture unit 0, which sends nothing when CC_Texture0 is absent.
  use();
  setUniformLocationWithI1(uniforms_[kCCUniformSampler], 0);
}

void CCGLProgram::use() { glStateUseProgram(program_); }

// Gives false, with the cache untouched, for location -1 or for an unchanged value. Example:
// sending 0 to the sampler twice adds an entry the first time (true, GL called) and finds equal
// bytes the second time (false, no GL call).
bool CCGLProgram::updateUniformLocation(GLint location, const void* data, unsigned int bytes) {
  if (location < 0) return false;
  _hashUniformEntry* element = nullptr;
  HASH_FIND_INT(hashForUniforms_, &location, element);
  if (!element) {
    element = static_cast<_hashUniformEntry*>(malloc(sizeof(*element)));
    element->location = location;
    // At least one byte is allocated, so a zero-size value still has its own block to free.
    element->value = malloc(bytes ? bytes : 1);
    element->size = bytes;
    memcpy(element->value, data, bytes);
    HASH_ADD_INT(hashForUniforms_, location, element);
    return true;
  }
  // Same size and same bytes: GL already holds this value.
  if (element->size == bytes && memcmp(element->value, data, bytes) == 0) return false;
  // A value of another size than the cached one is kept at its own size.
  if (element->size != bytes) {
    element->value = realloc(element->value, bytes ? bytes : 1);
    element->size = bytes;
  }
  memcpy(element->value, data, bytes);
  return true;
}

// Each setter packs its values, lets the cache decide, and makes at most one glUniform call with
// the same values.
void CCGLProgram::setUniformLocationWithI1(GLint location, GLint i1) {
  if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

void CCGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1) {
  if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

void CCGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2) {
  GLfloat floats[2] = {f1, f2};
  if (updateUniformLocation(location, floats, sizeof(floats))) glUniform2f(location, f1, f2);
}

void CCGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
  GLfloat floats[3] = {f1, f2, f3};
  if (updateUniformLocation(location, floats, sizeof(floats))) glUniform3f(location, f1, f2, f3);
}

void CCGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
  GLfloat floats[4] = {f1, f2, f3, f4};
  if (updateUniformLocation(location, floats, sizeof(floats))) glUniform4f(location, f1, f2, f3, f4);
}

// The byte count is floats per element times the element count; for example, 3 vec2 values compare
// 2 × 3 × 4 = 24 bytes.
void CCGLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
  if (updateUniformLocation(location, floats, sizeof(float) * 2 * numberOfArrays))
    glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void CCGLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
  if (updateUniformLocation(location, floats, sizeof(float) * 3 * numberOfArrays))
    glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
  if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays))
    glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

// Each matrix is 16 floats, used as stored; GL ES 2.0 accepts only GL_FALSE for the transpose
// flag.
void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices,
                                                  unsigned int numberOfMatrices) {
  if (updateUniformLocation(location, matrices, sizeof(float) * 16 * numberOfMatrices))
    glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrices);
}

// Multiplies projection × model-view, so CC_MVPMatrix maps node space straight to clip space.
// Through the cache, a matrix that has not changed since the last draw is not sent again.
void CCGLProgram::setUniformsForBuiltins() {
  kmMat4 projection, modelView, mvp;
  kmGLGetMatrix(KM_GL_PROJECTION, &projection);
  kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
  kmMat4Multiply(&mvp, &projection, &modelView);

  setUniformLocationWithMatrix4fv(uniforms_[kCCUniformPMatrix], projection.mat, 1);
  setUniformLocationWithMatrix4fv(uniforms_[kCCUniformMVMatrix], modelView.mat, 1);
  setUniformLocationWithMatrix4fv(uniforms_[kCCUniformMVPMatrix], mvp.mat, 1);

  if (usesTime_) {
    CCDirector* director = CCDirector::sharedDirector();
    // Nominal running time: frames times the frame interval.
    const double time = static_cast<double>(director->totalFrames()) * director->animationInterval();
    const float t = static_cast<float>(time);
    const float t8 = static_cast<float>(time / 8.0), t4 = static_cast<float>(time / 4.0),
                t2 = static_cast<float>(time / 2.0);
    // CC_Time = (t/10, t, 2t, 4t), and the sine and cosine vectors take t/8, t/4, t/2 and t.
    // Example: 120 frames at a 1/60 s interval give t = 2, so CC_Time = (0.2, 2, 4, 8) and
    // CC_SinTime starts with sin(0.25).
    setUniformLocationWithF1(uniforms_[kCCUniformTime], static_cast<float>(time / 10.0), t, t * 2, t * 4);
    setUniformLocationWithF1(uniforms_[kCCUniformSinTime], sinf(t8), sinf(t4), sinf(t2), sinf(t));
    setUniformLocationWithF1(uniforms_[kCCUniformCosTime], cosf(t8), cosf(t4), cosf(t2), cosf(t));
  }

  if (uniforms_[kCCUniformRandom01] != -1) {
    // random() yields 0 to 2^31 − 1, so dividing by 2^31 gives values in [0, 1). Four new values
    // per call mean the cache nearly always sends them.
    auto next = [] { return static_cast<float>(random() / 2147483648.0); };
    float r0 = next(), r1 = next(), r2 = next(), r3 = next();
    setUniformLocationWithF1(uniforms_[kCCUniformRandom01], r0, r1, r2, r3);
  }
}

std::string CCGLProgram::vertexShaderLog() const {
  return logForOpenGLObject(vertShader_, glGetShaderiv, glGetShaderInfoLog);
}

std::string CCGLProgram::fragmentShaderLog() const {
  return logForOpenGLObject(fragShader_, glGetShaderiv, glGetShaderInfoLog);
}

// Reports link messages; it is read inside link() before a failed program is deleted.
std::string CCGLProgram::programLog() const {
  return logForOpenGLObject(program_, glGetProgramiv, glGetProgramInfoLog);
}

std::string CCGLProgram::description() const {
  return platform::format("<%s = %p | Program = %i, VertexShader = %i, FragmentShader = %i>",
                          classInfo()->name().c_str(), static_cast<const void*>(this), program_, vertShader_,
                          fragShader_);
}

CCGLProgram::~CCGLProgram() {
  // Destructors must not throw: report a program that was never linked.
  if (vertShader_) CCLOG("Vertex Shaders should have been already deleted");
  if (fragShader_) CCLOG("Fragment Shaders should have been already deleted");
  if (vertShader_) glDeleteShader(vertShader_);
  if (fragShader_) glDeleteShader(fragShader_);
  if (program_) glStateDeleteProgram(program_);

  // Each cache entry owns its value block and itself, both from malloc, so each is unlinked from
  // the table and then both are freed.
  _hashUniformEntry *current, *tmp;
  HASH_ITER(hh, hashForUniforms_, current, tmp) {
    HASH_DEL(hashForUniforms_, current);
    free(current->value);
    free(current);
  }
}
