/*
 * Gives a node an off-screen drawing target: a GL framebuffer whose colour attachment is a
 * texture, shown through a child sprite that is flipped upright. begin() records the bound
 * framebuffer, swaps in this one with a viewport and matrix sized to the texture, and end() puts
 * the framebuffer, matrices and director projection back, so drawing calls must sit between the
 * two. The begin-with-clear variants and the clears build on that pair. newCGImage reads the
 * pixels back inside its own begin/end and turns the rows upright. saveToFile resolves the name
 * inside the documents folder first, then encodes the image with libpng or libjpeg and writes it.
 */
#include "CCRenderTexture.h"

#include <GLES2/gl2ext.h>
#include <jpeglib.h>
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "Support/ccCheckedCast.h"
#include "Support/kmGL.h"
#include "ccMacros.h"
#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/UIImage.h"

OBJECT_DEFINE_CLASS(CCRenderTexture, CCNode)

namespace {

// The documents folder's real path joined with `name`, or empty when the
// name is unusable or its folder does not exist inside the documents folder
// (no folder is created; symbolic links cannot lead out).
std::string pathInDocuments(const std::string& name) {
  // A trailing slash would leave no file part, and the data-name check runs on the raw name before
  // any path is resolved.
  if (name.empty() || name.back() == '/' || !CCFileUtils::isSafeDataName(name)) return {};
  char resolved[PATH_MAX];
  // The documents folder is resolved too, so the prefix test below compares two canonical paths
  // with every symbolic link followed.
  if (!realpath(platform::Paths::documentsDirectory().c_str(), resolved)) return {};
  const std::string documents = resolved;
  const size_t slash = name.find_last_of('/');
  std::string folder = documents;
  if (slash != std::string::npos) {
    // realpath fails for a folder that does not exist, so the name must point into an existing
    // folder.
    if (!realpath((documents + "/" + name.substr(0, slash)).c_str(), resolved)) return {};
    folder = resolved;
    // The trailing slash in the prefix matters: with documents "/d", a folder "/d2" shares the
    // first two characters but fails the test against "/d/".
    if (folder != documents && folder.compare(0, documents.size() + 1, documents + "/") != 0) return {};
  }
  // For "shots/a.png" this gives "a.png", joined to the resolved "shots" folder; a name without a
  // slash lands directly in the documents folder.
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  // "." and ".." would name a folder rather than a file.
  if (file.empty() || file == "." || file == "..") return {};
  return folder + "/" + file;
}

}  // namespace

platform::Ptr<CCRenderTexture> CCRenderTexture::renderTextureWithWidth(int width, int height, ccPixelFormat format,
                                                                       GLuint depthStencilFormat) {
  auto texture = platform::makeObject<CCRenderTexture>();
  // An init failure gives null rather than a half-made node.
  if (!texture->initWithWidth(width, height, format, depthStencilFormat)) return nullptr;
  return texture;
}

platform::Ptr<CCRenderTexture> CCRenderTexture::renderTextureWithWidth(int width, int height, ccPixelFormat format) {
  return renderTextureWithWidth(width, height, format, 0);
}

platform::Ptr<CCRenderTexture> CCRenderTexture::renderTextureWithWidth(int width, int height) {
  return renderTextureWithWidth(width, height, kCCTexture2DPixelFormat_RGBA8888, 0);
}

CCRenderTexture::CCRenderTexture() = default;

CCRenderTexture::~CCRenderTexture() {
  // Each GL name is deleted only when it was created; the texture itself belongs to the sprite.
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depthRenderBuffer_) glDeleteRenderbuffers(1, &depthRenderBuffer_);
}

bool CCRenderTexture::initWithWidth(int width, int height) {
  return initWithWidth(width, height, kCCTexture2DPixelFormat_RGBA8888);
}

bool CCRenderTexture::initWithWidth(int width, int height, ccPixelFormat format) {
  return initWithWidth(width, height, format, 0);
}

bool CCRenderTexture::initWithWidth(int w, int h, ccPixelFormat format, GLuint depthStencilFormat) {
  if (!CCNode::init()) return false;
  CCAssert(format != kCCTexture2DPixelFormat_A8, "only RGB and RGBA formats are valid for a render texture");
  CCDirector* director = CCDirector::sharedDirector();
  if (director->runningThread() != std::this_thread::get_id()) {
    CCLOGWARN("-[CCRenderTexture initWithWidth:height:pixelFormat:depthStencilFormat:]",
              "WARNING. CCRenderTexture is running on its own thread. Make sure that an OpenGL context is being used "
              "on this thread!");
  }
  // Points to pixels. A size GL cannot give a texture is refused before any
  // memory is asked for it.
  const int maxSide = CCConfiguration::sharedConfiguration()->maxTextureSize();
  // The checked conversion gives no value when the scaled size does not fit an int. For example,
  // 100 points at a factor of 2 gives 200 pixels.
  const std::optional<int> pixelsWide = ccCheckedIntegerFromFloat<int>(w * ccPointsToPixelsFactor);
  const std::optional<int> pixelsHigh = ccCheckedIntegerFromFloat<int>(h * ccPointsToPixelsFactor);
  if (!pixelsWide || !pixelsHigh || *pixelsWide <= 0 || *pixelsHigh <= 0 || *pixelsWide > maxSide ||
      *pixelsHigh > maxSide) {
    CCLOG("CCRenderTexture: invalid size %dx%d points (at most %d pixels a side)", w, h, maxSide);
    return false;
  }
  // From here on w and h count pixels, not points.
  w = *pixelsWide;
  h = *pixelsHigh;

  // The framebuffer bound now is bound again once the attachments are set up.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
  unsigned powW = static_cast<unsigned>(w), powH = static_cast<unsigned>(h);
  // Without NPOT support each side is rounded up; for example, 200x150 pixels becomes a 256x256
  // texture whose content size stays 200x150.
  if (!CCConfiguration::sharedConfiguration()->supportsNPOT()) {
    powW = ccNextPowerOfTwo(powW);
    powH = ccNextPowerOfTwo(powH);
  }
  // Zeroed memory makes the texture start fully transparent. The buffer uses four bytes a pixel
  // for every format.
  void* data = std::calloc(size_t(powW) * powH, 4);
  if (!data) {
    CCLOG("CCRenderTexture: not enough memory for a %ux%u texture", powW, powH);
    return false;
  }
  pixelFormat_ = format;
  platform::Ptr<CCTexture2D> texture =
      CCTexture2D::textureWithData(data, format, powW, powH, CGSizeMake(static_cast<float>(w), static_cast<float>(h)));
  // The buffer is freed whether or not a texture was made.
  std::free(data);
  if (!texture) return false;

  // The renderbuffer binding is saved as well, because creating the depth buffer binds a new one.
  GLint oldRBO = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
  if (depthStencilFormat != 0) {
    glGenRenderbuffers(1, &depthRenderBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRenderBuffer_);
    // The depth buffer gets the texture's power-of-two size, so both attachments have the same
    // dimensions.
    glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(powW), static_cast<GLsizei>(powH));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderBuffer_);
    // A packed depth-and-stencil buffer is attached a second time as the stencil attachment.
    if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderBuffer_);
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Put the bindings back before a failed check stops the program.
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));
  CCAssert(complete, "Could not attach texture to framebuffer");

  texture->setAliasTexParameters();
  platform::Ptr<CCSprite> sprite = CCSprite::spriteWithTexture(texture.get());
  // Raw pointers: once addChild has run, the child list keeps the sprite, and the local Ptr goes
  // out of scope at return.
  texture_ = texture.get();
  sprite_ = sprite.get();
  // The vertical flip shows the framebuffer's bottom-up rows upright.
  sprite->setScaleY(-1);
  addChild(sprite.get());
  // The source factor of ONE treats the drawn content as premultiplied by its alpha.
  sprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
  return true;
}

void CCRenderTexture::begin() {
  // Pushed here and popped in end(), so the extra projection factor never outlives the drawing.
  kmGLPushMatrix();
  const CGSize texSize = texture_->contentSizeInPixels();
  const CGSize winSize = CCDirector::sharedDirector()->winSizeInPixels();
  // For example, a 960-pixel-wide window and a 480-pixel texture give a ratio of 2 and an
  // orthographic box from -0.5 to 0.5, which scales by 2 so that a window pixel keeps its size in
  // the smaller viewport.
  const float widthRatio = winSize.width / texSize.width;
  const float heightRatio = winSize.height / texSize.height;
  glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));
  kmMat4 orthoMatrix;
  kmMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                               1.0f / heightRatio, -1, 1);
  kmGLMultMatrix(&orthoMatrix);
  // Read again on every begin, so end() returns to whatever was bound just before this call.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void CCRenderTexture::end() {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));
  kmGLPopMatrix();
  CCDirector* director = CCDirector::sharedDirector();
  // Setting the director's own projection again restores its viewport and matrices for on-screen
  // drawing.
  director->setProjection(director->projection());
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     GLbitfield flags) {
  begin();
  GLfloat clearColor[4] = {};
  GLfloat depthClearValue = 0;
  GLint stencilClearValue = 0;
  if (flags & GL_COLOR_BUFFER_BIT) {
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glClearColor(r, g, b, a);
  }
  if (flags & GL_DEPTH_BUFFER_BIT) {
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
    glClearDepthf(depthValue);
  }
  if (flags & GL_STENCIL_BUFFER_BIT) {
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
    glClearStencil(stencilValue);
  }
  glClear(flags);
  if (flags & GL_COLOR_BUFFER_BIT) glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  if (flags & GL_DEPTH_BUFFER_BIT) glClearDepthf(depthClearValue);
  if (flags & GL_STENCIL_BUFFER_BIT) glClearStencil(stencilClearValue);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
  // Colour and depth are cleared, depth to 0.
  beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
  beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
  beginWithClear(r, g, b, a, depthValue, stencilValue,
                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::clear(float r, float g, float b, float a) {
  // The clear is done inside a begin/end pair, so the texture ends up cleared and nothing is left
  // bound.
  beginWithClear(r, g, b, a);
  end();
}

void CCRenderTexture::clearDepth(float depthValue) {
  // Unlike clearStencil, this one wraps its own begin/end.
  begin();
  GLfloat depthClearValue = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
  glClearDepthf(depthValue);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepthf(depthClearValue);
  end();
}

void CCRenderTexture::clearStencil(int stencilValue) {
  // There is no begin() here, so this acts on whatever framebuffer is bound at the time of the
  // call.
  GLint stencilClearValue = 0;
  glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
  glClearStencil(stencilValue);
  glClear(GL_STENCIL_BUFFER_BIT);
  glClearStencil(stencilClearValue);
}

std::shared_ptr<platform::CGImage> CCRenderTexture::newCGImage() {
  CCAssert(pixelFormat_ == kCCTexture2DPixelFormat_RGBA8888, "only RGBA8888 can be saved as image");
  const CGSize size = texture_->contentSizeInPixels();
  const int tx = static_cast<int>(size.width), ty = static_cast<int>(size.height);
  // Rows are exactly four bytes a pixel wide, because the pack alignment is set to 1 before the
  // read.
  const size_t bytesPerRow = size_t(tx) * 4;
  std::vector<uint8_t> buffer, flipped;
  try {
    // Both buffers are allocated before begin(), so a shortage returns without having changed any
    // GL binding.
    buffer.resize(bytesPerRow * size_t(ty));
    flipped.resize(bytesPerRow * size_t(ty));
  } catch (const std::bad_alloc&) {
    CCLOG("CCRenderTexture#getCGImageFromBuffer: not enough memory");
    return nullptr;
  }
  begin();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Only the content size is read, not the power-of-two padding around it.
  glReadPixels(0, 0, tx, ty, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
  end();
  // GL's rows run bottom-up; the image's first row is the top of the drawing.
  for (int row = 0; row < ty; ++row)
    std::memcpy(flipped.data() + size_t(row) * bytesPerRow, buffer.data() + size_t(ty - 1 - row) * bytesPerRow,
                bytesPerRow);
  return platform::CGImage::imageWithRGBA(tx, ty, std::move(flipped), platform::CGImageAlphaInfo::PremultipliedLast);
}

std::shared_ptr<platform::UIImage> CCRenderTexture::getUIImage() {
  // The scale is the points-to-pixels factor, so the image measures the same in points as the
  // texture's content.
  return platform::UIImage::imageWithCGImage(newCGImage(), ccPointsToPixelsFactor, platform::UIImageOrientation::Up);
}

bool CCRenderTexture::saveToFile(const std::string& name) { return saveToFile(name, kCCImageFormatJPEG); }

bool CCRenderTexture::saveToFile(const std::string& name, int format) {
  CCAssert(format == kCCImageFormatJPEG || format == kCCImageFormatPNG, "Unsupported format");
  // The name is checked before any pixels are read, so a bad name costs no readback.
  const std::string fullPath = pathInDocuments(name);
  if (fullPath.empty()) {
    CCLOG("ERROR: Failed to save file:%s to disk (not a file name inside the documents folder)", name.c_str());
    return false;
  }
  std::shared_ptr<platform::CGImage> image = newCGImage();
  if (!image) {
    CCLOG("Error: Cannot create CGImage ref from texture");
    return false;
  }
  // JPEG is written at quality 90.
  const std::string data = format == kCCImageFormatPNG ? ccEncodePNG(*image) : ccEncodeJPEG(*image, 90);
  // An empty encoding counts as a failure, and nothing is written.
  const bool written = !data.empty() && platform::writeFileAtomically(fullPath, data.data(), data.size());
  if (!written) CCLOG("ERROR: Failed to save file:%s to disk", fullPath.c_str());
  return written;
}

std::string ccEncodePNG(const platform::CGImage& image) {
  // PNG stores straight colours: undo the premultiplication.
  std::vector<uint8_t> straight(image.data(), image.data() + image.bytesPerRow() * size_t(image.height()));
  for (size_t i = 0; i < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    // Alpha 0 and alpha 255 are left as they are; the others are scaled back up.
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // The division is rounded, for example alpha 128 and stored 64 gives (16320 + 64) / 128 =
      // 128. A colour above its alpha would pass 255 and is clamped.
      const unsigned v = (straight[i + c] * 255u + a / 2) / a;
      straight[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  png_image png;
  // The simplified libpng API needs a zeroed struct carrying only its version before the first
  // call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A null buffer asks libpng only for the encoded size; the row stride of 0 means tightly packed
  // rows.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, straight.data(), 0, nullptr)) {
    CCLOG("CCRenderTexture: PNG encoding failed: %s", png.message);
    return {};
  }
  std::string out(size, '\0');
  // The second pass writes into a string of that size; `size` then holds the real length, which
  // the resize keeps.
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, straight.data(), 0, nullptr)) {
    CCLOG("CCRenderTexture: PNG encoding failed: %s", png.message);
    return {};
  }
  out.resize(size);
  return out;
}

namespace {
struct JpegError {
  // The manager comes first, so the err pointer that libjpeg hands back can be cast to the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
// Jumps back into ccEncodeJPEG instead of letting libjpeg's default handler end the process.
[[noreturn]] void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
}  // namespace

std::string ccEncodeJPEG(const platform::CGImage& image, int quality) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // setjmp returns nonzero only after jpegErrorExit has jumped here; the compressor and any buffer
  // jpeg_mem_dest allocated are then released.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    CCLOG("CCRenderTexture: JPEG encoding failed");
    return {};
  }
  jpeg_create_compress(&info);
  // libjpeg allocates the output buffer itself and grows it as needed, filling in `buffer` and
  // `size`.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width());
  info.image_height = static_cast<JDIMENSION>(image.height());
  info.input_components = 4;
  // The fourth byte is read and dropped, because JPEG keeps no alpha; the colours are encoded
  // still premultiplied.
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One row per call, from the top row down.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.data() + size_t(info.next_scanline) * image.bytesPerRow());
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The bytes are copied into the string before libjpeg's buffer is freed.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}
