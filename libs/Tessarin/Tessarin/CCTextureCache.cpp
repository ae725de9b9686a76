/*
 * Keeps one dictionary that maps suffix-stripped file keys to reference-counted textures.
 * Synchronous loads fill it on the caller's thread, and asynchronous loads fill it from a single
 * loading queue that uses its own shared GL context. Each entry point reduces its path to a key
 * and checks lookup() first. Only on a miss does it decode and upload, then record the result with
 * store(). The asynchronous path wraps that same addImage() call and posts the answer to the
 * director's thread. Every dictionary access holds dictMutex_, and removed or replaced textures
 * are released only after that lock is dropped.
 */
#include "CCTextureCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <exception>
#include <utility>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "Platforms/CCGLView.h"
#include "Support/CCDirectorThreadDispatch.h"
#include "Support/CCFileUtils.h"
#include "ccMacros.h"
#include "platform/GLSurface.h"
#include "platform/Image.h"
#include "platform/LoadBudget.h"
#include "platform/OperationQueue.h"

OBJECT_DEFINE_CLASS(CCTextureCache, platform::Object)

namespace {

std::mutex gSharedMutex;
// The only owning reference to the shared cache; it is written only while gSharedMutex is held.
platform::Ptr<CCTextureCache> gSharedTextureCache;

constexpr const char* kLoadingQueueLabel = "org.quorvin.tessarin.texturecache.loading";

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size check comes first so text.size() - suffix.size() cannot wrap around; "a.pvr" against
  // ".pvr.ccz" returns false without comparing.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPVRName(const std::string& key) {
  std::string lower = key;
  // Lower-cases a copy so the test ignores case: "Hero.PVR.CCZ" becomes "hero.pvr.ccz" and
  // matches. Each char passes through unsigned char because std::tolower is undefined for negative
  // values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return endsWith(lower, ".pvr") || endsWith(lower, ".pvr.gz") || endsWith(lower, ".pvr.ccz");
}

}  // namespace

CCTextureCache* CCTextureCache::sharedTextureCache() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gSharedTextureCache) {
    auto cache = platform::Ptr<CCTextureCache>::adopt(new CCTextureCache);
    // If init() returns false, nothing is kept, null is returned and the next call tries again.
    if (cache->init()) gSharedTextureCache = cache;
  }
  return gSharedTextureCache.get();
}

void CCTextureCache::purgeSharedTextureCache() {
  platform::Ptr<CCTextureCache> cache;
  {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    cache = std::move(gSharedTextureCache);
  }
  // Released outside the lock: the destructor waits for a load in progress.
}

CCTextureCache::CCTextureCache() = default;

bool CCTextureCache::init() {
  CCAssert(!gSharedTextureCache, "Attempted to allocate a second instance of a singleton.");
  CCGLView* view = CCDirector::sharedDirector()->view();
  CCAssert(view != nullptr && view->context() != nullptr, "Do not initialize the TextureCache before the Director");
  // The loader context shares resources with the view's context, so a texture uploaded on the
  // loading thread can be drawn by the view; only loadAsync's operations make it current.
  loaderContext_ = view->context()->createSharedContext();
  CCAssert(loaderContext_ != nullptr, "TextureCache: Could not create EAGL context");
  loadingQueue_ = std::make_unique<platform::OperationQueue>(1, kLoadingQueueLabel);
  return true;
}

CCTextureCache::~CCTextureCache() {
  // Queued loads refer to this cache: let them finish before anything goes.
  if (loadingQueue_) loadingQueue_->waitUntilAllOperationsAreFinished();
  // The queue goes before the dictionary and the loader context, since its operations use both.
  loadingQueue_.reset();
  std::map<std::string, platform::Ptr<CCTexture2D>> textures;
  {
    std::lock_guard<std::mutex> lock(dictMutex_);
    // Swapped out under the lock and cleared after it is released, so texture destructors never
    // run while dictMutex_ is held.
    textures.swap(textures_);
  }
  textures.clear();
  loaderContext_.reset();
}

// ---------------------------------------------------------------- dictionary

platform::Ptr<CCTexture2D> CCTextureCache::lookup(const std::string& key) {
  std::lock_guard<std::mutex> lock(dictMutex_);
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

void CCTextureCache::store(const std::string& key, CCTexture2D* texture) {
  platform::Ptr<CCTexture2D> replaced;
  // The lock is built after replaced, so it is destroyed first: the previous texture under this
  // key is released after dictMutex_ is unlocked.
  std::lock_guard<std::mutex> lock(dictMutex_);
  platform::Ptr<CCTexture2D>& slot = textures_[key];
  replaced = std::move(slot);
  slot = texture;
}

// Unlike addImage, the key is used as given, so a caller must pass the suffix-stripped form the
// loaders store under.
platform::Ptr<CCTexture2D> CCTextureCache::textureForKey(const std::string& key) { return lookup(key); }

// ---------------------------------------------------------------- loading

platform::Ptr<CCTexture2D> CCTextureCache::addImage(const std::string& path) {
  CCAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
  CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
  // With the device suffix removed, every variant of a file shares one entry, and a second request
  // returns that texture without reading the file.
  const std::string key = fileUtils->removeSuffixFromFile(path);
  if (platform::Ptr<CCTexture2D> cached = lookup(key)) return cached;

  if (isPVRName(key)) return addPVRImage(key);

  CCFileResolution resolution = kCCResolutionUnknown;
  // resolution is filled in by the path lookup and passed on to the texture.
  const std::string fullPath = fileUtils->fullPathFromRelativePath(key, &resolution);
  // The decoder is given the device's largest texture side as a limit.
  const int maxSide = CCConfiguration::sharedConfiguration()->maxTextureSize();
  std::shared_ptr<platform::CGImage> image = platform::CGImage::imageWithContentsOfFile(fullPath, maxSide);
  platform::Ptr<CCTexture2D> texture = image ? CCTexture2D::textureWithCGImage(image.get(), resolution) : nullptr;
  if (texture) {
    // Only successful loads are stored, so a file that failed is tried again on the next request.
    store(key, texture.get());
  } else {
    CCLOG("Couldn't add image:%s in CCTextureCache", key.c_str());
  }
  return texture;
}

platform::Ptr<CCTexture2D> CCTextureCache::addPVRImage(const std::string& path) {
  CCAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
  const std::string key = CCFileUtils::sharedFileUtils()->removeSuffixFromFile(path);
  if (platform::Ptr<CCTexture2D> cached = lookup(key)) return cached;
  auto texture = platform::Ptr<CCTexture2D>::adopt(new CCTexture2D);
  // On failure the new object is dropped with this Ptr and nothing is stored.
  if (texture->initWithPVRFile(key)) {
    store(key, texture.get());
    return texture;
  }
  CCLOG("Couldn't add PVRImage:%s in CCTextureCache", key.c_str());
  return nullptr;
}

platform::Ptr<CCTexture2D> CCTextureCache::addCGImage(const platform::CGImage* image, const std::string* key) {
  CCAssert(image != nullptr, "TextureCache: image MUST not be nill");
  if (key) {
    // Without a key the lookup is skipped, and every call makes a new texture that the dictionary
    // does not hold.
    if (platform::Ptr<CCTexture2D> cached = lookup(*key)) return cached;
  }
  platform::Ptr<CCTexture2D> texture = CCTexture2D::textureWithCGImage(image, kCCResolutionUnknown);
  if (texture && key) {
    store(*key, texture.get());
  } else {
    CCLOG("Couldn't add CGImage in CCTextureCache");
  }
  return texture;
}

void CCTextureCache::addImageAsync(const std::string& path, platform::Object* target, const std::string& selector) {
  CCAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
  CCAssert(target != nullptr, "TextureCache: target can't be nil");
  CCAssert(!selector.empty(), "TextureCache: selector can't be NULL");
  platform::Ptr<platform::Object> keptTarget(target);
  Callback send = [keptTarget, selector](CCTexture2D* texture) {
    keptTarget->performSelector(selector, platform::Purpose::Callback,
                                {std::any(static_cast<platform::Object*>(texture))});
  };
  const std::string key = CCFileUtils::sharedFileUtils()->removeSuffixFromFile(path);
  // A hit answers on the calling thread before returning; a miss answers later on the director's
  // thread.
  if (platform::Ptr<CCTexture2D> cached = lookup(key)) {
    send(cached.get());
    return;
  }
  loadAsync(key, std::move(send));
}

void CCTextureCache::addImageAsync(const std::string& path, Callback block) {
  CCAssert(!path.empty(), "TextureCache: fileimage MUST not be nil");
  const std::string key = CCFileUtils::sharedFileUtils()->removeSuffixFromFile(path);
  if (platform::Ptr<CCTexture2D> cached = lookup(key)) {
    if (block) block(cached.get());
    return;
  }
  loadAsync(key, std::move(block));
}

void CCTextureCache::loadAsync(const std::string& key, Callback deliver) {
  // The cache outlives its queued loads: its destructor waits for them. The
  // load that asked for the picture pays for it on the loading thread too.
  platform::LoadBudget::Handle load = platform::LoadBudget::current();
  loadingQueue_->addOperation([this, key, deliver = std::move(deliver), load = std::move(load)]() mutable {
    platform::LoadBudget::Scope budget(load);
    platform::Ptr<CCTexture2D> texture;
    std::shared_ptr<platform::GLFence> fence;
    // Without a current loader context no GL call is made; texture stays null and the caller still
    // receives null below.
    if (!loaderContext_ || !loaderContext_->makeCurrent()) {
      CCLOG("ERROR: TetureCache: Could not set EAGLContext");
    } else {
      try {
        // Runs the synchronous loader with the loader context current. Because operations run one
        // at a time, a later request for a key an earlier one already loaded finds it in the
        // dictionary and uploads nothing.
        texture = addImage(key);
      } catch (const std::exception& e) {
        // Damaged files and bad settings end in assertions; a request that
        // threw is answered like one that failed.
        CCLOG("CCTextureCache: could not load %s: %s", key.c_str(), e.what());
      }
      if (texture) {
        fence = loaderContext_->insertFence();
        if (!fence) glFinish();  // no fence: complete the upload before handing it over
      }
      // The context is released from this thread before the answer is posted, also when the load
      // failed or threw.
      loaderContext_->doneCurrent();
    }
    // Every request is answered, nil on failure, rather than left waiting for
    // ever. The callback (and the target it keeps alive) and the texture move
    // to the director's thread, so they are also released there.
    CCThreadDispatch::performBlock(CCThreadDispatch::directorThread(),
                                   [deliver = std::move(deliver), texture = std::move(texture),
                                    fence = std::move(fence)]() {
                                     // The director's context waits until the loader's upload is complete.
                                     if (fence) fence->wait();
                                     // A null callback is allowed, since the block overload of
                                     // addImageAsync passes one through unchecked.
                                     if (deliver) deliver(texture.get());
                                   });
  });
}

// Returns once every queued operation has run. Their answers are posted to the director's thread
// and may still be pending, so calling this there does not deliver them.
void CCTextureCache::waitForAsyncLoads() { loadingQueue_->waitUntilAllOperationsAreFinished(); }

void CCTextureCache::setLoaderContext(std::unique_ptr<platform::GLSharedContext> context) {
  // Waiting first means no running operation still has the old context current when it is
  // destroyed here.
  loadingQueue_->waitUntilAllOperationsAreFinished();
  loaderContext_ = std::move(context);
}

// ---------------------------------------------------------------- removal

void CCTextureCache::removeTexture(CCTexture2D* texture) {
  if (texture == nullptr) return;
  std::vector<platform::Ptr<CCTexture2D>> removed;  // released outside the lock
  std::lock_guard<std::mutex> lock(dictMutex_);
  // The whole map is scanned because one texture can sit under several keys; erase returns the
  // next iterator, keeping the loop valid.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.get() == texture) {
      removed.push_back(std::move(it->second));
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void CCTextureCache::removeTextureForKey(const std::string& key) {
  platform::Ptr<CCTexture2D> removed;
  std::lock_guard<std::mutex> lock(dictMutex_);
  auto it = textures_.find(key);
  if (it == textures_.end()) return;
  // Moved out so the texture is released after the unlock; a missing key returns with nothing
  // removed.
  removed = std::move(it->second);
  textures_.erase(it);
}

void CCTextureCache::removeAllTextures() {
  std::map<std::string, platform::Ptr<CCTexture2D>> removed;
  std::lock_guard<std::mutex> lock(dictMutex_);
  // The swap leaves textures_ empty; removed is destroyed after the lock, releasing every texture
  // outside it.
  removed.swap(textures_);
}

void CCTextureCache::removeUnusedTextures() {
  std::vector<platform::Ptr<CCTexture2D>> removed;
  std::lock_guard<std::mutex> lock(dictMutex_);
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of one means only the dictionary's Ptr holds the texture; any Ptr held elsewhere,
    // including one returned by lookup, keeps it.
    if (it->second->retainCount() == 1) {
      CCLOG("CCTextureCache: removing unused texture: %s", it->first.c_str());
      removed.push_back(std::move(it->second));
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------- reports

void CCTextureCache::dumpCachedTextureInfo() {
  unsigned long count = 0;
  unsigned long totalBytes = 0;
  {
    std::lock_guard<std::mutex> lock(dictMutex_);
    for (const auto& [key, texture] : textures_) {
      const unsigned long bpp = texture->bitsPerPixelForFormat();
      // The product is computed in unsigned long: a 1024 x 512 texture at 32 bpp gives
      // 1024*512*32/8 = 2097152 bytes, logged as 2048 KB.
      const unsigned long bytes = (unsigned long)texture->pixelsWide() * texture->pixelsHigh() * bpp / 8;
      totalBytes += bytes;
      ++count;
      // Spaces between the columns: the log shows a tab escaped.
      CCLOG("\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB", key.c_str(), (unsigned long)texture->retainCount(),
            (unsigned long)texture->name(), (unsigned long)texture->pixelsWide(), (unsigned long)texture->pixelsHigh(),
            (long)bpp, bytes / 1024);
    }
  }
  CCLOG("CCTextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)", (long)count, totalBytes / 1024,
        double(totalBytes) / (1024.0 * 1024.0));
}

std::string CCTextureCache::description() {
  std::lock_guard<std::mutex> lock(dictMutex_);
  std::string keys = "(";
  // A separator is added only once something follows "(", so keys a and b give "(a, b)" and an
  // empty cache gives "()".
  for (const auto& entry : textures_) keys += (keys.size() > 1 ? ", " : "") + entry.first;
  keys += ")";
  return platform::format("<%s = %p | num of textures =  %lu | keys: %s>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), (unsigned long)textures_.size(), keys.c_str());
}
