#pragma once
// CCTexturePVR: reads a texture file in the PVR container, version 2 or 3,
// optionally wrapped as gzip (".gz") or in the engine's ".ccz" container,
// finds its mipmap levels and uploads them all into one GL texture,
// compressed (PVRTC) or not. The object lives only while the file is loaded:
// CCTexture2D takes its GL name (setRetainName(true)), size, format and level
// count and releases it. Level addresses point into the file's bytes and are
// stale once initialisation has returned. A file's header is read first: its
// size must pass the pixel limit of any picture (platform::imageSizeAccepted),
// what its levels take is charged to the open load budget, and only the bytes
// the header says the texture uses are inflated and read.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

// The most mipmap levels a file may hold.
inline constexpr unsigned CC_PVRMIPMAP_MAX = 16;

struct CCPVRMipmap {
  const unsigned char* address = nullptr;
  unsigned int len = 0;
};

// How one pixel layout is uploaded.
struct _ccPVRTexturePixelFormatInfo {
  GLenum internalFormat;
  GLenum format;
  GLenum type;
  uint32_t bpp;
  bool compressed;
  bool alpha;
  ccPixelFormat pixelFormat;
};
typedef _ccPVRTexturePixelFormatInfo ccPVRTexturePixelFormatInfo;

class CCTexturePVR : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTexturePVR)

  static platform::Ptr<CCTexturePVR> pvrTextureWithContentsOfFile(const std::string& path);
  // A "file://" URL loads its path; any other URL gives null.
  static platform::Ptr<CCTexturePVR> pvrTextureWithContentsOfURL(const std::string& url);

  CCTexturePVR();
  // Loads, parses and uploads the file at `path` (a full path).
  bool initWithContentsOfFile(const std::string& path);
  bool initWithContentsOfURL(const std::string& url);

  // Fill the level table from the bytes of a version 2 or 3 file; false when
  // the data is not of that version or cannot be used (logged).
  bool unpackPVRv2Data(const unsigned char* data, unsigned int len);
  bool unpackPVRv3Data(const unsigned char* data, unsigned int len);
  // Uploads the levels found into a new GL texture.
  bool createGLTexture();

  GLuint name() const { return name_; }
  unsigned int width() const { return width_; }
  unsigned int height() const { return height_; }
  bool hasAlpha() const { return hasAlpha_; }
  unsigned int numberOfMipmaps() const { return numberOfMipmaps_; }
  ccPixelFormat format() const { return format_; }
  // Keep the GL name when this object goes away (its new owner deletes it).
  bool retainName() const { return retainName_; }
  void setRetainName(bool retain) { retainName_ = retain; }
  // The byte length of each level found (valid after loading, unlike the addresses).
  unsigned int mipmapLength(unsigned int level) const { return level < numberOfMipmaps_ ? mipmaps_[level].len : 0; }
  // Where a level starts in the bytes last handed to an unpack method (null
  // once a file load has finished and freed them).
  const unsigned char* mipmapAddress(unsigned int level) const {
    return level < numberOfMipmaps_ ? mipmaps_[level].address : nullptr;
  }

 protected:
  ~CCTexturePVR() override;

 private:
  // Resets the parse state before reading a file.
  void clearLevels();
  // Logs the size advice for formats that waste memory.
  void adviseOnSize(const std::string& path) const;

  CCPVRMipmap mipmaps_[CC_PVRMIPMAP_MAX];
  unsigned int numberOfMipmaps_ = 0;
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  GLuint name_ = 0;
  bool hasAlpha_ = false;
  bool retainName_ = false;
  ccPixelFormat format_ = kCCTexture2DPixelFormat_Default;
  const ccPVRTexturePixelFormatInfo* pixelFormatInfo_ = nullptr;
};
