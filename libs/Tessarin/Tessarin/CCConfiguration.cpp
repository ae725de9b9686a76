/*
 * Builds the one configuration object on first use. It packs the system version into an integer,
 * queries GL limits and the extension string, derives support flags from that string, and logs
 * everything. sharedConfiguration makes and initialises it; existingConfiguration only reports it.
 * The static helpers parseOSVersion and extensionListContains use no GL state.
 */
#include "CCConfiguration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>

#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/Device.h"

OBJECT_DEFINE_CLASS(CCConfiguration, platform::Object)

namespace {

// Set by sharedConfiguration and never freed; the constructor asserts it is still null.
CCConfiguration* gSharedConfiguration = nullptr;

constexpr GLenum kMaxSamplesApple = 0x8D57;

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// glGetString returns null on error, and logging and copying then get an empty string instead.
const char* glString(GLenum name) {
  const GLubyte* value = glGetString(name);
  return value ? reinterpret_cast<const char*>(value) : "";
}

}  // namespace

CCConfiguration* CCConfiguration::sharedConfiguration() {
  if (!gSharedConfiguration) {
    gSharedConfiguration = new CCConfiguration();
    gSharedConfiguration->init();
  }
  return gSharedConfiguration;
}

CCConfiguration* CCConfiguration::existingConfiguration() { return gSharedConfiguration; }

CCConfiguration::CCConfiguration() {
  CCAssert(gSharedConfiguration == nullptr, "Attempted to allocate a second instance of a singleton.");
}

unsigned int CCConfiguration::parseOSVersion(const std::string& version) {
  unsigned int packed = 0;
  unsigned int factor = 1u << 24;
  size_t start = 0;
  // Each dot-separated part is added at the current byte: "9.3.2" gives 9 << 24, 3 << 16 and 2 <<
  // 8, which is 0x09030200. The loop runs once more after a trailing dot, so "9." adds a 0 part,
  // and an empty string gives 0. After four parts the factor is 0, so a fifth part adds nothing.
  while (start <= version.size()) {
    size_t dot = version.find('.', start);
    if (dot == std::string::npos) dot = version.size();
    packed += static_cast<unsigned int>(atoi(version.substr(start, dot - start).c_str())) * factor;
    factor >>= 8;
    start = dot + 1;
  }
  return packed;
}

bool CCConfiguration::extensionListContains(const char* extensions, const std::string& name) {
  if (!extensions || name.empty()) return false;
  const char* cursor = extensions;
  while (*cursor) {
    // Words are compared whole, not as prefixes: searching GL_AB in "GL_A GL_AB" skips the
    // length-4 word GL_A and matches the next one. An empty word between two spaces never matches
    // the non-empty name.
    const char* end = strchr(cursor, ' ');
    size_t length = end ? static_cast<size_t>(end - cursor) : strlen(cursor);
    if (length == name.size() && name.compare(0, length, cursor, length) == 0) return true;
    if (!end) break;
    cursor = end + 1;
  }
  return false;
}

bool CCConfiguration::checkForGLExtension(const std::string& name) const {
  return extensionListContains(glExtensions_.c_str(), name);
}

void CCConfiguration::readExtensionFlags() {
  supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
  // NPOT support is set without consulting the extension string.
  supportsNPOT_ = true;
  // The phone's GL names it IMG or APPLE; Mesa offers the same format under
  // the EXT name.
  supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                      checkForGLExtension("GL_APPLE_texture_format_BGRA8888") ||
                      checkForGLExtension("GL_EXT_texture_format_BGRA8888");
  supportsShareableVAO_ = checkForGLExtension("GL_APPLE_vertex_array_object");
  supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");
}

bool CCConfiguration::init() {
  const std::string version = platform::Device::systemVersion();
  OSVersion_ = parseOSVersion(version);
  CCLOG("OS version: %s (0x%08x)", version.c_str(), OSVersion_);

  CCLOG("GL_VENDOR:   %s", glString(GL_VENDOR));
  CCLOG("GL_RENDERER: %s", glString(GL_RENDERER));
  CCLOG("GL_VERSION:  %s", glString(GL_VERSION));

  glExtensions_ = glString(GL_EXTENSIONS);

  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits_);
  // Only a GL with multisampled framebuffers knows the limit; asking another
  // one raises an error.
  maxSamplesAllowed_ = 0;
  // 0x04000000 is version 4.0.0 in the packed form, so this needs major version 4 or above as well
  // as the extension.
  if (OSVersion_ >= 0x04000000 && checkForGLExtension("GL_APPLE_framebuffer_multisample"))
    glGetIntegerv(kMaxSamplesApple, &maxSamplesAllowed_);

  // Runs after glExtensions_ is filled, since every flag it sets is read from that string.
  readExtensionFlags();

  CCLOG("GL_MAX_TEXTURE_SIZE: %d", maxTextureSize_);
  CCLOG("GL_MAX_TEXTURE_UNITS: %d", maxTextureUnits_);
  CCLOG("GL_MAX_SAMPLES: %d", maxSamplesAllowed_);
  CCLOG("GL supports PVRTC: %s", yesNo(supportsPVRTC_));
  CCLOG("GL supports BGRA8888 textures: %s", yesNo(supportsBGRA8888_));
  CCLOG("GL supports NPOT textures: %s", yesNo(supportsNPOT_));
  CCLOG("GL supports discard_framebuffer: %s", yesNo(supportsDiscardFramebuffer_));
  CCLOG("GL supports shareable VAO: %s", yesNo(supportsShareableVAO_));
  CCLOG("compiled with Profiling Support: %s", "NO");

  platform::logLine("");
  CCLOG(
      "**** WARNING **** CC_ENABLE_GL_STATE_CACHE is disabled. To improve performance, enable it by editing ccConfig");
  platform::logLine("");

  CHECK_GL_ERROR_DEBUG("-[CCConfiguration init]");
  return true;
}
