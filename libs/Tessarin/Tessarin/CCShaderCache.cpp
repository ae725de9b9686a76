/*
 * Builds and holds one shared, string-keyed cache of GL shader programs. sharedShaderCache creates
 * the instance lazily, and its init compiles, binds attributes for, links and stores each built-in
 * program from a local table. programForKey and addProgram then read and write the same map.
 * purgeSharedShaderCache releases the instance and clears the global, so the next request builds
 * every program again.
 */
#include "CCShaderCache.h"

#include "ccMacros.h"
#include "ccShaders.h"

OBJECT_DEFINE_CLASS(CCShaderCache, platform::Object)

namespace {

CCShaderCache* gSharedShaderCache = nullptr;

struct AttributeBinding {
  const char* name;
  GLuint index;
};

struct BuiltinProgram {
  const char* key;
  const char** vertex;
  const char** fragment;
  int attributeCount;
  // Sized for the largest built-in; only the first attributeCount entries are used.
  AttributeBinding attributes[3];
};

}  // namespace

CCShaderCache* CCShaderCache::sharedShaderCache() {
  if (!gSharedShaderCache) {
    auto cache = platform::makeObject<CCShaderCache>();
    // detach moves the reference into the global; if init failed, the cache is dropped, the global
    // stays null and the next call tries again.
    if (cache->init()) gSharedShaderCache = cache.detach();
  }
  return gSharedShaderCache;
}

void CCShaderCache::purgeSharedShaderCache() {
  if (gSharedShaderCache) gSharedShaderCache->release();
  gSharedShaderCache = nullptr;
}

CCShaderCache::CCShaderCache() {
  // Constructing a cache directly while the shared one exists trips this assert.
  CCAssert(gSharedShaderCache == nullptr, "Attempted to allocate a second instance of a singleton.");
}

CCShaderCache::~CCShaderCache() = default;

bool CCShaderCache::init() {
  // Room for the eight built-ins without rehashing.
  programs_.reserve(10);
  loadDefaultShaders();
  return true;
}

void CCShaderCache::loadDefaultShaders() {
  const AttributeBinding position{kCCAttributeNamePosition, kCCVertexAttrib_Position};
  const AttributeBinding color{kCCAttributeNameColor, kCCVertexAttrib_Color};
  const AttributeBinding texCoord{kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords};
  // Attribute order within an entry does not matter, since each binding carries its own explicit
  // index.
  const BuiltinProgram programs[] = {
      {kCCShader_PositionTextureColor,
       &ccPositionTextureColor_vert,
       &ccPositionTextureColor_frag,
       3,
       {position, color, texCoord}},
      {kCCShader_PositionTextureColorAlphaTest,
       &ccPositionTextureColor_vert,
       &ccPositionTextureColorAlphaTest_frag,
       3,
       {position, color, texCoord}},
      {kCCShader_PositionColor, &ccPositionColor_vert, &ccPositionColor_frag, 2, {position, color}},
      {kCCShader_PositionTexture, &ccPositionTexture_vert, &ccPositionTexture_frag, 2, {position, texCoord}},
      {kCCShader_PositionTexture_uColor,
       &ccPositionTexture_uColor_vert,
       &ccPositionTexture_uColor_frag,
       2,
       {position, texCoord}},
      {kCCShader_PositionTextureA8Color,
       &ccPositionTextureA8Color_vert,
       &ccPositionTextureA8Color_frag,
       3,
       {position, color, texCoord}},
      {kCCShader_Position_uColor, &ccPosition_uColor_vert, &ccPosition_uColor_frag, 1, {position}},
      {kCCShader_PositionLengthTexureColor,
       &ccPositionColorLengthTexture_vert,
       &ccPositionColorLengthTexture_frag,
       3,
       {position, {"a_texcoord", kCCVertexAttrib_TexCoords}, color}},
  };
  for (const auto& builtin : programs) {
    auto program = platform::makeObject<CCGLProgram>();
    program->initWithVertexShaderByteArray(*builtin.vertex, *builtin.fragment);
    // Bindings are added before link(), because GL applies bound attribute locations only when the
    // program links.
    for (int i = 0; i < builtin.attributeCount; ++i)
      program->addAttribute(builtin.attributes[i].name, builtin.attributes[i].index);
    // A program that fails to link is kept (with program 0); link() logged it.
    program->link();
    program->updateUniforms();
    // A repeated key replaces the earlier program, as addProgram does.
    programs_[builtin.key] = program;
    CHECK_GL_ERROR_DEBUG("-[CCShaderCache loadDefaultShaders]");
  }
}

CCGLProgram* CCShaderCache::programForKey(const std::string& key) const {
  auto found = programs_.find(key);
  return found == programs_.end() ? nullptr : found->second.get();
}

void CCShaderCache::addProgram(CCGLProgram* program, const std::string& key) { programs_[key] = program; }
