#include "platform/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/LoadBudget.h"
#include "platform/Log.h"

namespace platform {

namespace {

// Image files larger than this are not read at all.
constexpr std::streamoff kMaxFileBytes = std::streamoff(256) << 20;

// The most scans a JPEG may have. Every scan of a progressive file passes over
// all of its blocks, so a small file that repeats one scan thousands of times
// costs seconds: a scan of a 4096 x 2048 picture takes about 6 ms. Encoders
// write about ten scans, and none comes near this.
constexpr int kMaxJpegScans = 100;
// What the scans of one JPEG may cost together, counted in pixels passed over:
// 64 scans of the largest picture, about 0.4 s. Only pictures of more than
// 5.4 million pixels are held to fewer than kMaxJpegScans.
constexpr uint64_t kMaxJpegScanPixels = 64 * kMaxImagePixels;

// Charges the load being read, when there is one, with the memory a decode
// takes, before it is allocated. False when the load's budget is spent.
bool chargeDecode(uint64_t bytes, const std::string& what) {
  if (LoadBudget::charge(bytes, what)) return true;
  logLine(format("Image: not decoding %s: the load it belongs to has used up what it may cost", what.c_str()));
  return false;
}

void premultiplyInPlace(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const uint8_t a = rgba[i + 3];
    if (a == 255) continue;
    rgba[i] = CGImage::premultiply(rgba[i], a);
    rgba[i + 1] = CGImage::premultiply(rgba[i + 1], a);
    rgba[i + 2] = CGImage::premultiply(rgba[i + 2], a);
  }
}

struct Decoded {
  unsigned width = 0;
  unsigned height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;
};

bool decodePng(const void* data, size_t size, const std::string& what, int maxSide, Decoded& out) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    logLine(format("Image: cannot read PNG %s: %s", what.c_str(), png.message));
    png_image_free(&png);
    return false;
  }
  if (!imageSizeAccepted(png.width, png.height, maxSide, what)) {
    png_image_free(&png);
    return false;
  }
  // Colour type with an alpha channel, or a transparency chunk.
  out.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  if (!chargeDecode(PNG_IMAGE_SIZE(png), what)) {
    png_image_free(&png);
    return false;
  }
  out.width = png.width;
  out.height = png.height;
  out.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    logLine(format("Image: cannot read PNG %s: %s", what.c_str(), png.message));
    png_image_free(&png);
    return false;
  }
  return true;
}

struct JpegErrors {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  std::string message;
  bool warned = false;
};

void jpegFail(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  errors->message = text;
  longjmp(errors->jump, 1);
}

// libjpeg reports a truncated or damaged stream as a warning and fills the
// rest with grey; such an image is refused instead.
void jpegMessage(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (level < 0 && !errors->warned) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    errors->message = text;
    errors->warned = true;
  }
}

// Called as the decoder reads: a file with more scans than its size allows
// (kMaxJpegScans, kMaxJpegScanPixels) is stopped through the error path.
void jpegProgress(j_common_ptr common) {
  const auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  const uint64_t pixels = std::max<uint64_t>(uint64_t(cinfo->image_width) * cinfo->image_height, 1);
  const int most = int(std::min<uint64_t>(kMaxJpegScans, kMaxJpegScanPixels / pixels));
  if (cinfo->input_scan_number <= most) return;
  auto* errors = reinterpret_cast<JpegErrors*>(common->err);
  errors->message = format("it has more than %d scans, the most a picture of %ux%u pixels may have", most,
                           cinfo->image_width, cinfo->image_height);
  longjmp(errors->jump, 1);
}

// The bytes a decode holds: the RGBA pixels and, for a file of several scans,
// the coefficients of every block, kept until the last scan is read.
uint64_t jpegDecodeBytes(j_decompress_ptr cinfo) {
  uint64_t bytes = uint64_t(cinfo->image_width) * cinfo->image_height * 4;
  if (!jpeg_has_multiple_scans(cinfo)) return bytes;
  for (int i = 0; i < cinfo->num_components; ++i) {
    const jpeg_component_info& component = cinfo->comp_info[i];
    bytes += uint64_t(component.width_in_blocks) * component.height_in_blocks * sizeof(JBLOCK);
  }
  return bytes;
}

bool decodeJpeg(const void* data, size_t size, const std::string& what, int maxSide, Decoded& out) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jpegFail;
  errors.mgr.emit_message = jpegMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = jpegProgress;
  if (setjmp(errors.jump)) {
    logLine(format("Image: cannot read JPEG %s: %s", what.c_str(), errors.message.c_str()));
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!imageSizeAccepted(cinfo.image_width, cinfo.image_height, maxSide, what)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    logLine(format("Image: cannot read JPEG %s: CMYK images are not supported", what.c_str()));
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!chargeDecode(jpegDecodeBytes(&cinfo), what)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  out.hasAlpha = false;
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgba.data() + size_t(cinfo.output_scanline) * size_t(out.width) * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (errors.warned) {
    logLine(format("Image: cannot read JPEG %s: %s", what.c_str(), errors.message.c_str()));
    return false;
  }
  return true;
}

bool isPng(const uint8_t* bytes, size_t size) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::memcmp(bytes, signature, 8) == 0;
}

bool isJpeg(const uint8_t* bytes, size_t size) {
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::shared_ptr<CGImage> CGImage::imageWithContentsOfFile(const std::string& path, int maxSide) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    logLine(format("Image: cannot open %s", path.c_str()));
    return nullptr;
  }
  const std::streamoff length = in.tellg();
  if (length <= 0 || length > kMaxFileBytes) {
    logLine(format("Image: %s has an unsupported file size of %lld bytes", path.c_str(), (long long)length));
    return nullptr;
  }
  // The file is read whole, so its bytes must fit in what the load it belongs
  // to may still cost before they are read: a small picture followed by a long
  // tail is refused unread. They are given back once read, and the decode
  // charges the pixels the load keeps; like the copies a texture makes while it
  // is uploaded, the file is held only for a moment beside them.
  if (!LoadBudget::charge(uint64_t(length), path)) {
    logLine(format("Image: not reading %s: the load it belongs to has used up what it may cost", path.c_str()));
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  in.seekg(0);
  const bool read = bool(in.read(reinterpret_cast<char*>(bytes.data()), length));
  LoadBudget::refund(uint64_t(length));
  if (!read) {
    logLine(format("Image: cannot read %s", path.c_str()));
    return nullptr;
  }
  return imageWithData(bytes.data(), bytes.size(), path, maxSide);
}

std::shared_ptr<CGImage> CGImage::imageWithData(const void* data, size_t size, const std::string& what, int maxSide) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  Decoded decoded;
  bool ok = false;
  if (bytes != nullptr && isPng(bytes, size)) {
    ok = decodePng(bytes, size, what, maxSide, decoded);
  } else if (bytes != nullptr && isJpeg(bytes, size)) {
    ok = decodeJpeg(bytes, size, what, maxSide, decoded);
  } else {
    logLine(format("Image: %s is neither a PNG nor a JPEG image", what.c_str()));
  }
  if (!ok) return nullptr;
  if (decoded.hasAlpha) premultiplyInPlace(decoded.rgba);
  std::shared_ptr<CGImage> image(new CGImage);
  image->width_ = int(decoded.width);
  image->height_ = int(decoded.height);
  image->alphaInfo_ = decoded.hasAlpha ? CGImageAlphaInfo::PremultipliedLast : CGImageAlphaInfo::NoneSkipLast;
  image->pixels_ = std::move(decoded.rgba);
  return image;
}

std::shared_ptr<CGImage> CGImage::imageWithRGBA(int width, int height, std::vector<uint8_t> pixels,
                                                CGImageAlphaInfo alphaInfo) {
  const bool known = alphaInfo == CGImageAlphaInfo::Last || alphaInfo == CGImageAlphaInfo::PremultipliedLast ||
                     alphaInfo == CGImageAlphaInfo::NoneSkipLast;
  if (width <= 0 || height <= 0 || !known || pixels.size() != size_t(width) * size_t(height) * 4) {
    logLine(format("Image: inconsistent %dx%d RGBA image with %zu bytes", width, height, pixels.size()));
    return nullptr;
  }
  std::shared_ptr<CGImage> image(new CGImage);
  image->width_ = width;
  image->height_ = height;
  image->alphaInfo_ = alphaInfo;
  image->pixels_ = std::move(pixels);
  return image;
}

std::shared_ptr<CGImage> CGImage::maskWithAlpha(int width, int height, std::vector<uint8_t> alpha) {
  if (width <= 0 || height <= 0 || alpha.size() != size_t(width) * size_t(height)) {
    logLine(format("Image: inconsistent %dx%d mask with %zu bytes", width, height, alpha.size()));
    return nullptr;
  }
  std::shared_ptr<CGImage> image(new CGImage);
  image->width_ = width;
  image->height_ = height;
  image->alphaInfo_ = CGImageAlphaInfo::Only;
  image->hasColorSpace_ = false;
  image->pixels_ = std::move(alpha);
  return image;
}

}  // namespace platform
