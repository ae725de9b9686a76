#pragma once
// The engine's built-in shader programs, compiled and linked on first use and
// kept under fixed keys. Drawing nodes take their program from here in their
// initialiser and keep it, so a purge frees only programs no node holds.

#include <string>
#include <unordered_map>

#include "CCGLProgram.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

inline constexpr const char* kCCShader_PositionTextureColor = "ShaderPositionTextureColor";
inline constexpr const char* kCCShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
inline constexpr const char* kCCShader_PositionColor = "ShaderPositionColor";
inline constexpr const char* kCCShader_PositionTexture = "ShaderPositionTexture";
inline constexpr const char* kCCShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
inline constexpr const char* kCCShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
inline constexpr const char* kCCShader_Position_uColor = "ShaderPosition_uColor";
inline constexpr const char* kCCShader_PositionLengthTexureColor = "ShaderPositionLengthTextureColor";

class CCShaderCache : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCShaderCache)

  // Made on first use, with the director's GL context current.
  static CCShaderCache* sharedShaderCache();
  // Drops the shared cache; the next request builds all programs again.
  static void purgeSharedShaderCache();

  CCShaderCache();
  bool init();
  // Compiles, links and stores the eight built-in programs.
  void loadDefaultShaders();
  // Null for a key that is not in the cache.
  CCGLProgram* programForKey(const std::string& key) const;
  void addProgram(CCGLProgram* program, const std::string& key);

 protected:
  ~CCShaderCache() override;

 private:
  std::unordered_map<std::string, platform::Ptr<CCGLProgram>> programs_;
};
