#pragma once
// What the GL implementation can do and which system version runs, read once
// when first asked (a GL context must be current then: the GL view asks right
// after making its context) and logged. Afterwards it is only read, from any
// thread.

#include <cstdint>
#include <string>

#include "platform/ClassInfo.h"
#include "platform/Object.h"

class CCConfiguration : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCConfiguration)

  // Made on the first call, never released.
  static CCConfiguration* sharedConfiguration();
  // The shared instance when it has been made, else null.
  static CCConfiguration* existingConfiguration();

  // True when `name` is one of the space-separated words of the GL extension string.
  bool checkForGLExtension(const std::string& name) const;

  int maxTextureSize() const { return maxTextureSize_; }
  int maxTextureUnits() const { return maxTextureUnits_; }
  int maxModelviewStackDepth() const { return maxModelviewStackDepth_; }
  bool supportsPVRTC() const { return supportsPVRTC_; }
  bool supportsNPOT() const { return supportsNPOT_; }
  // BGRA8888 textures; Mesa offers them under the EXT name only.
  bool supportsBGRA8888() const { return supportsBGRA8888_; }
  bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
  bool supportsShareableVAO() const { return supportsShareableVAO_; }
  unsigned int OSVersion() const { return OSVersion_; }

  // "9.3.2" -> 0x09030200: major << 24 + minor << 16 + patch << 8 (+ a fourth
  // part); a part above 255 spills into the next byte.
  static unsigned int parseOSVersion(const std::string& version);
  // True when `name` is one of the space-separated words of `extensions`.
  static bool extensionListContains(const char* extensions, const std::string& name);

 private:
  CCConfiguration();
  bool init();
  // Sets the support flags from an extension string.
  void readExtensionFlags();

  int maxTextureSize_ = 0;
  int maxModelviewStackDepth_ = 0;
  bool supportsPVRTC_ = false;
  bool supportsNPOT_ = false;
  bool supportsBGRA8888_ = false;
  bool supportsDiscardFramebuffer_ = false;
  bool supportsShareableVAO_ = false;
  unsigned int OSVersion_ = 0;
  int maxSamplesAllowed_ = 0;
  int maxTextureUnits_ = 0;
  // A copy: GL's own string dies with the context that gave it.
  std::string glExtensions_;
};
