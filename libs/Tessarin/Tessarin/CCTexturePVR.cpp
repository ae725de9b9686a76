#include "CCTexturePVR.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "CCConfiguration.h"
#include "CCTexture2D.h"
#include "Support/CCFileUtils.h"
#include "Support/ZipUtils.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/ImageIO.h"
#include "platform/LoadBudget.h"

OBJECT_DEFINE_CLASS(CCTexturePVR, platform::Object)

namespace {

constexpr GLenum kAllOnes = 0xFFFFFFFFu;
constexpr unsigned kHeaderLength = 52;
// Where the size advice sends the reader for more.
constexpr const char* kFurtherInfo = "https://quorvin.example/tessarin/texture-formats";

// Row indices of the table below.
enum : unsigned {
  kRowBGRA8888 = 0,
  kRowRGBA8888,
  kRowRGBA4444,
  kRowRGBA5551,
  kRowRGB565,
  kRowRGB888,
  kRowA8,
  kRowL8,
  kRowLA88,
  kRowPVRTC2RGB,
  kRowPVRTC2RGBA,
  kRowPVRTC4RGB,
  kRowPVRTC4RGBA,
};

const ccPVRTexturePixelFormatInfo kPixelFormatInfo[] = {
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kCCTexture2DPixelFormat_AI88},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kAllOnes, kAllOnes, 2, true, false, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kAllOnes, kAllOnes, 2, true, true, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kAllOnes, kAllOnes, 4, true, false, kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kAllOnes, kAllOnes, 4, true, true, kCCTexture2DPixelFormat_PVRTC4},
};

struct V2Format {
  uint32_t type;
  unsigned row;
};
const V2Format kV2Formats[] = {
    {0x1A, kRowBGRA8888}, {0x12, kRowRGBA8888},   {0x10, kRowRGBA4444},   {0x11, kRowRGBA5551},
    {0x13, kRowRGB565},   {0x15, kRowRGB888},     {0x1B, kRowA8},         {0x16, kRowL8},
    {0x17, kRowLA88},     {0x18, kRowPVRTC2RGBA}, {0x19, kRowPVRTC4RGBA},
};

// A version 3 pixel format: channel letters then bit counts, or a number.
constexpr uint64_t channels(const char (&letters)[5], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return uint64_t(uint8_t(letters[0])) | uint64_t(uint8_t(letters[1])) << 8 | uint64_t(uint8_t(letters[2])) << 16 |
         uint64_t(uint8_t(letters[3])) << 24 | uint64_t(b0) << 32 | uint64_t(b1) << 40 | uint64_t(b2) << 48 |
         uint64_t(b3) << 56;
}
struct V3Format {
  uint64_t format;
  unsigned row;
};
const V3Format kV3Formats[] = {
    {channels("bgra", 8, 8, 8, 8), kRowBGRA8888},
    {channels("rgba", 8, 8, 8, 8), kRowRGBA8888},
    {channels("rgba", 4, 4, 4, 4), kRowRGBA4444},
    {channels("rgba", 5, 5, 5, 1), kRowRGBA5551},
    {channels("rgb\0", 5, 6, 5, 0), kRowRGB565},
    {channels("rgb\0", 8, 8, 8, 0), kRowRGB888},
    {channels("a\0\0\0", 8, 0, 0, 0), kRowA8},
    {channels("l\0\0\0", 8, 0, 0, 0), kRowL8},
    {channels("la\0\0", 8, 8, 0, 0), kRowLA88},
    {0, kRowPVRTC2RGB},
    {1, kRowPVRTC2RGBA},
    {2, kRowPVRTC4RGB},
    {3, kRowPVRTC4RGBA},
};

const V2Format* findV2Format(uint32_t pixelType) {
  for (const V2Format& f : kV2Formats) {
    if (f.type == pixelType) return &f;
  }
  return nullptr;
}

const V3Format* findV3Format(uint64_t pixelFormat) {
  for (const V3Format& f : kV3Formats) {
    if (f.format == pixelFormat) return &f;
  }
  return nullptr;
}

uint32_t readU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t readU64(const unsigned char* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }

bool isPowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

// Bytes a level occupies: whole blocks, at least 2 x 2 of them.
uint64_t levelSize(const ccPVRTexturePixelFormatInfo& info, unsigned width, unsigned height) {
  unsigned blockWidth = 1, blockHeight = 1;
  if (info.compressed) {
    blockWidth = info.bpp == 2 ? 8 : 4;
    blockHeight = 4;
  }
  const uint64_t across = std::max(width / blockWidth, 2u), down = std::max(height / blockHeight, 2u);
  return across * down * (uint64_t(blockWidth) * blockHeight * info.bpp / 8);
}

// Bytes glTexImage2D reads for an uncompressed level with an unpack alignment of 1.
uint64_t bytesGLReads(const ccPVRTexturePixelFormatInfo& info, unsigned width, unsigned height) {
  return uint64_t(width) * height * info.bpp / 8;
}

unsigned halve(unsigned v) { return std::max(v >> 1, 1u); }

// Bytes the first `levels` levels of a chain from `width` x `height` occupy.
uint64_t chainSize(const ccPVRTexturePixelFormatInfo& info, unsigned width, unsigned height, unsigned levels) {
  uint64_t bytes = 0;
  for (unsigned i = 0; i < levels; ++i, width = halve(width), height = halve(height))
    bytes += levelSize(info, width, height);
  return bytes;
}

// What a file's header says: the texture's size and the most bytes of the
// file that the readers can use for it (header, metadata and levels).
struct PVRHeader {
  unsigned width;
  unsigned height;
  uint64_t fileBytes;
};

// The header of a version 2 or 3 file; nothing for other data. A pixel format
// the readers refuse is counted as the largest one.
std::optional<PVRHeader> readHeader(const unsigned char* data, unsigned len) {
  if (!data || len < kHeaderLength) return std::nullopt;
  if (std::memcmp(data + 44, "PVR!", 4) == 0) {
    const V2Format* format = findV2Format(readU32(data + 16) & 0xFF);
    const ccPVRTexturePixelFormatInfo& info = kPixelFormatInfo[format ? format->row : kRowRGBA8888];
    const unsigned width = readU32(data + 8), height = readU32(data + 4);
    // The version 2 reader takes levels until the data ends, and refuses the
    // sixteenth.
    const uint64_t levels = std::min<uint64_t>(readU32(data + 20), chainSize(info, width, height, CC_PVRMIPMAP_MAX));
    return PVRHeader{width, height, kHeaderLength + levels};
  }
  if (data[0] == 'P' && data[1] == 'V' && data[2] == 'R' && data[3] == 3) {
    const V3Format* format = findV3Format(readU64(data + 8));
    const ccPVRTexturePixelFormatInfo& info = kPixelFormatInfo[format ? format->row : kRowRGBA8888];
    const unsigned width = readU32(data + 28), height = readU32(data + 24);
    const unsigned levels = std::min<unsigned>(readU32(data + 44), CC_PVRMIPMAP_MAX);
    return PVRHeader{width, height,
                     kHeaderLength + uint64_t(readU32(data + 48)) + chainSize(info, width, height, levels)};
  }
  return std::nullopt;
}

// Reads at most `maxBytes` bytes of a PVR file, inflated when its (lower-case)
// name says it is wrapped. The length read, or -1.
long readPVRFile(const std::string& path, const std::string& lower, uint64_t maxBytes, unsigned char** data) {
  const size_t limit = static_cast<size_t>(std::min<uint64_t>(maxBytes, SIZE_MAX));
  if (lower.ends_with(".ccz")) return ccInflateCCZFile(path.c_str(), data, limit);
  if (lower.ends_with(".gz")) return ccInflateGZipFile(path.c_str(), data, limit);
  return ccLoadFileIntoMemory(path.c_str(), data, limit);
}

std::string lastPathComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

platform::Ptr<CCTexturePVR> CCTexturePVR::pvrTextureWithContentsOfFile(const std::string& path) {
  auto pvr = platform::makeObject<CCTexturePVR>();
  if (!pvr->initWithContentsOfFile(path)) return nullptr;
  return pvr;
}

platform::Ptr<CCTexturePVR> CCTexturePVR::pvrTextureWithContentsOfURL(const std::string& url) {
  auto pvr = platform::makeObject<CCTexturePVR>();
  if (!pvr->initWithContentsOfURL(url)) return nullptr;
  return pvr;
}

CCTexturePVR::CCTexturePVR() = default;

CCTexturePVR::~CCTexturePVR() {
  if (name_ != 0 && !retainName_) glStateDeleteTexture(name_);
}

void CCTexturePVR::clearLevels() {
  numberOfMipmaps_ = 0;
  std::fill(std::begin(mipmaps_), std::end(mipmaps_), CCPVRMipmap{});
  name_ = 0;
  width_ = height_ = 0;
  hasAlpha_ = false;
  pixelFormatInfo_ = nullptr;
  retainName_ = false;
}

bool CCTexturePVR::initWithContentsOfURL(const std::string& url) {
  static const std::string kFileScheme = "file://";
  if (url.compare(0, kFileScheme.size(), kFileScheme) == 0)
    return initWithContentsOfFile(url.substr(kFileScheme.size()));
  CCLOG("CCPVRTexture: Only files are supported");
  return false;
}

bool CCTexturePVR::initWithContentsOfFile(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });

  // The header is read first: a file is neither inflated nor held before the
  // size it claims is accepted, as a PNG's would be, and charged to the load
  // it belongs to. Data of neither version gets only the header's bytes, all
  // the readers look at to refuse it.
  unsigned char* data = nullptr;
  long length = readPVRFile(path, lower, kHeaderLength, &data);
  const std::optional<PVRHeader> header = length > 0 ? readHeader(data, static_cast<unsigned>(length)) : std::nullopt;
  std::free(data);
  data = nullptr;
  if (length < 0) return false;
  if (header) {
    if (!platform::imageSizeAccepted(header->width, header->height,
                                     CCConfiguration::sharedConfiguration()->maxTextureSize(), path))
      return false;
    if (!platform::LoadBudget::charge(header->fileBytes, path)) {
      CCLOG("CCTexturePVR: not loading %s: the load it belongs to has used up what it may cost", path.c_str());
      return false;
    }
  }
  length = readPVRFile(path, lower, header ? header->fileBytes : kHeaderLength, &data);
  if (length < 0 || (length > 0 && !data)) {
    std::free(data);
    return false;
  }

  clearLevels();
  const unsigned len = static_cast<unsigned>(std::min<long>(length, 0xFFFFFFFFL));
  // The file's bytes go whichever way the readers and the upload end.
  struct FreeOnExit {
    unsigned char* bytes;
    ~FreeOnExit() { std::free(bytes); }
  } release{data};

  bool parsed = unpackPVRv2Data(data, len);
  if (!parsed) {
    // What the version 2 reader took before it gave up is not the version 3 reader's.
    clearLevels();
    parsed = unpackPVRv3Data(data, len);
  }
  if (!parsed || !createGLTexture()) return false;
  adviseOnSize(path);
  // The level addresses point into the bytes about to be freed.
  for (CCPVRMipmap& level : mipmaps_) level.address = nullptr;
  return true;
}

void CCTexturePVR::adviseOnSize(const std::string& path) const {
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  if (configuration->OSVersion() < 0x05000000 || !pixelFormatInfo_) return;
  if (format_ == kCCTexture2DPixelFormat_RGB888) {
    platform::logLine("");
    CCLOG("WARNING. Using RGB888 texture. Convert it to RGB565 or RGBA8888 in order to reduce memory");
    CCLOG("WARNING: File: %s", lastPathComponent(path).c_str());
    CCLOG("WARNING: For furhter info visit: %s", kFurtherInfo);
    platform::logLine("");
    return;
  }
  if (pixelFormatInfo_->compressed || isPowerOfTwo(width_)) return;
  const unsigned bpp = CCTexture2D::bitsPerPixelForFormat(format_);
  const unsigned bytes = width_ * bpp / 8;
  if (bytes % 4 == 0) return;
  const unsigned needed = (4 - bytes % 4) / (bpp / 8);
  platform::logLine("");
  CCLOG("WARNING. Current texture size=(%u,%u). Convert it to size=(%u,%u) in order to save memory", width_, height_,
        width_ + needed, height_);
  CCLOG("WARNING: File: %s", lastPathComponent(path).c_str());
  CCLOG("WARNING: For furhter info visit: %s", kFurtherInfo);
  platform::logLine("");
}

bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, unsigned int len) {
  static constexpr const char* kMethod = "-[CCTexturePVR unpackPVRv2Data:PVRLen:]";
  if (!data || len < kHeaderLength || std::memcmp(data + 44, "PVR!", 4) != 0) return false;

  const unsigned height = readU32(data + 4), width = readU32(data + 8);
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  if (!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
    CCLOGWARN(kMethod, "ERROR: Loding an NPOT texture (%ux%u) but is not supported on this device", width, height);
    return false;
  }
  const uint32_t pixelType = readU32(data + 16) & 0xFF;
  const V2Format* found = findV2Format(pixelType);
  if (!found) {
    CCLOGWARN(kMethod, "WARNING: Unsupported PVR Pixel Format: 0x%2x. Re-encode it with a OpenGL pixel format variant",
              pixelType);
    return false;
  }
  const uint32_t dataLength = readU32(data + 20);
  // A header that claims more level data than the file holds is refused
  // before any level is taken, so no level can reach past the end.
  if (dataLength > len - kHeaderLength) {
    CCLOGWARN(kMethod, "ERROR: data length %u runs past the end of the file (%u bytes after the header)", dataLength,
              len - kHeaderLength);
    return false;
  }

  pixelFormatInfo_ = &kPixelFormatInfo[found->row];
  width_ = width;
  height_ = height;
  hasAlpha_ = readU32(data + 40) != 0;
  format_ = pixelFormatInfo_->pixelFormat;

  unsigned w = width, h = height;
  uint32_t offset = 0;
  while (offset < dataLength) {
    if (found->row == kRowBGRA8888 && !configuration->supportsBGRA8888()) {
      CCLOG("TexturePVR. BGRA8888 not supported on this device");
      return false;
    }
    const uint32_t length =
        static_cast<uint32_t>(std::min<uint64_t>(dataLength - offset, levelSize(*pixelFormatInfo_, w, h)));
    mipmaps_[numberOfMipmaps_] = CCPVRMipmap{data + kHeaderLength + offset, length};
    ++numberOfMipmaps_;
    if (numberOfMipmaps_ >= CC_PVRMIPMAP_MAX) {
      CCLOGWARN(kMethod, "TexturePVR: Maximum number of mimpaps reached. Increate the CC_PVRMIPMAP_MAX value");
      return false;
    }
    offset += length;
    w = halve(w);
    h = halve(h);
  }
  return true;
}

bool CCTexturePVR::unpackPVRv3Data(const unsigned char* data, unsigned int len) {
  if (!data || len < kHeaderLength) return false;
  if (!(data[0] == 'P' && data[1] == 'V' && data[2] == 'R' && data[3] == 3)) {
    CCLOG("WARNING: pvr file version mismatch");
    return false;
  }
  const uint64_t pixelFormat = readU64(data + 8);
  const V3Format* found = findV3Format(pixelFormat);
  if (!found) {
    CCLOG("WARNING: unsupported pvr pixelformat: %llx", static_cast<unsigned long long>(pixelFormat));
    return false;
  }
  pixelFormatInfo_ = &kPixelFormatInfo[found->row];
  hasAlpha_ = pixelFormatInfo_->alpha;
  format_ = pixelFormatInfo_->pixelFormat;

  unsigned w = readU32(data + 28), h = readU32(data + 24);
  width_ = w;
  height_ = h;
  // The level count and the metadata size come from the file: values no
  // texture can have are refused with a log line.
  const uint32_t levels = readU32(data + 44);
  if (levels >= CC_PVRMIPMAP_MAX) {
    CCLOG("TexturePVR: Maximum number of mimpaps reached. Increate the CC_PVRMIPMAP_MAX value (%u levels)", levels);
    return false;
  }
  uint64_t offset = uint64_t(kHeaderLength) + readU32(data + 48);
  if (offset > len) {
    CCLOG("CCTexurePVR: Invalid lenght: the metadata runs past the end of the file");
    return false;
  }

  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  for (uint32_t i = 0; i < levels; ++i) {
    if (found->row == kRowBGRA8888 && !configuration->supportsBGRA8888()) {
      CCLOG("TexturePVR. BGRA8888 not supported on this device");
      return false;
    }
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(len - offset, levelSize(*pixelFormatInfo_, w, h)));
    mipmaps_[i] = CCPVRMipmap{data + offset, length};
    numberOfMipmaps_ = i + 1;
    offset += length;  // never past len: each length is cut to what is left
    w = halve(w);
    h = halve(h);
  }
  return true;
}

bool CCTexturePVR::createGLTexture() {
  static constexpr const char* kMethod = "-[CCTexturePVR createGLTexture]";
  unsigned width = width_, height = height_;
  if (numberOfMipmaps_ > 0) {
    if (name_ != 0) glStateDeleteTexture(name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &name_);
    glStateBindTexture2D(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, numberOfMipmaps_ == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  CHECK_GL_ERROR_DEBUG(kMethod);

  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  const ccPVRTexturePixelFormatInfo& info = *pixelFormatInfo_;
  // GL ES takes BGRA with a BGRA internal format unless Apple's variant of
  // the extension is there, which also accepts RGBA.
  GLenum internalFormat = info.internalFormat;
  // (Asked of the current context: the extension string belongs to it.)
  if (info.format == GL_BGRA_EXT &&
      !CCConfiguration::extensionListContains(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                                              "GL_APPLE_texture_format_BGRA8888"))
    internalFormat = GL_BGRA_EXT;

  for (unsigned i = 0; i < numberOfMipmaps_; ++i) {
    if (info.compressed && !configuration->supportsPVRTC()) {
      CCLOGWARN(kMethod, "WARNING: PVRTC images are not supported");
      return false;
    }
    const CCPVRMipmap& level = mipmaps_[i];
    if (info.compressed) {
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), internalFormat, static_cast<GLsizei>(width),
                             static_cast<GLsizei>(height), 0, static_cast<GLsizei>(level.len), level.address);
    } else {
      // GL reads a whole level whatever the file held: a level cut short by
      // the end of the data would have it read past the file's bytes.
      if (level.len < bytesGLReads(info, width, height)) {
        CCLOGWARN(kMethod, "TexturePVR: level %u holds %u bytes, fewer than its %ux%u pixels need", i, level.len, width,
                  height);
        return false;
      }
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(internalFormat),
                   static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, info.format, info.type, level.address);
    }
    if (i > 0 && (width != height || !isPowerOfTwo(width))) {
      CCLOGWARN(kMethod,
                "TexturePVR. WARNING. Mipmap level %u is not squared. Texture won't render correctly. width=%u != "
                "height=%u",
                i, width, height);
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
      CCLOGWARN(kMethod, "TexturePVR: Error uploading compressed texture level: %u . glError: 0x%04X", i, error);
      return false;
    }
    width = halve(width);
    height = halve(height);
  }
  return true;
}
