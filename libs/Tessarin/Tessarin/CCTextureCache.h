#pragma once
// The process-wide owner of shared textures. A file is loaded into a
// CCTexture2D on first use and the same object is handed out afterwards, keyed
// by the path as given with the running device's suffix removed (so "x-hd.png"
// and "x.png" share one entry on a retina phone).
//
// Loads run synchronously on the caller's thread and GL context, or
// asynchronously, one at a time in request order, on a loading thread with a
// GL context of its own that shares the view's resources. Asynchronous results
// reach the director's thread through its task queue, after a fence that makes
// the upload visible to the view's context. The dictionary has a lock of its
// own, so every operation may be called from any thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CCTexture2D.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

namespace platform {
class GLSharedContext;
class OperationQueue;
}  // namespace platform

class CCTextureCache : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTextureCache)
  using Callback = std::function<void(CCTexture2D*)>;

  // The shared cache, made on first use; the director must have its view.
  static CCTextureCache* sharedTextureCache();
  // Drops the shared cache (waiting for a load in progress); the next
  // sharedTextureCache() makes a new one with a new loader context.
  static void purgeSharedTextureCache();

  CCTextureCache();
  // Asserts "Do not initialize the TextureCache before the Director" without a
  // view; makes the loader's shared context.
  bool init();

  // The texture for the file `path`, loaded on a miss; null (with a log line)
  // when the file cannot be loaded. GL work goes to the caller's context.
  platform::Ptr<CCTexture2D> addImage(const std::string& path);
  // A .pvr, .pvr.gz or .pvr.ccz file, keyed like addImage.
  platform::Ptr<CCTexture2D> addPVRImage(const std::string& path);
  // A texture from a decoded image, cached under `key` when one is given.
  platform::Ptr<CCTexture2D> addCGImage(const platform::CGImage* image, const std::string* key);

  // Loads `path` on the loading thread; `selector` (registered for
  // Purpose::Callback, taking one CCTexture2D*) is sent to `target` with the
  // texture or null on the director's thread, or at once on the calling thread
  // when the file is already cached. Every request is answered, also when the
  // load fails or its loader throws. The target is kept alive until then and
  // released on the director's thread. The picture is charged to the load
  // budget open on the calling thread when it was asked for.
  void addImageAsync(const std::string& path, platform::Object* target, const std::string& selector);
  // The same with a block.
  void addImageAsync(const std::string& path, Callback block);

  // The texture under `key` as given (no suffix removal); nothing is loaded.
  platform::Ptr<CCTexture2D> textureForKey(const std::string& key);
  // Removes every key that maps to `texture` (null: nothing).
  void removeTexture(CCTexture2D* texture);
  void removeTextureForKey(const std::string& key);
  void removeAllTextures();
  // Removes, logging each key, every texture that only the cache holds.
  void removeUnusedTextures();
  // Logs one line per texture and a total.
  void dumpCachedTextureInfo();
  std::string description();

  // Waits until every queued asynchronous load has run (tests, shutdown).
  void waitForAsyncLoads();
  // Replaces the loader's context (tests: one that cannot be made current).
  // Only while no load is queued.
  void setLoaderContext(std::unique_ptr<platform::GLSharedContext> context);

 protected:
  ~CCTextureCache() override;

 private:
  void loadAsync(const std::string& path, Callback deliver);
  platform::Ptr<CCTexture2D> lookup(const std::string& key);
  void store(const std::string& key, CCTexture2D* texture);

  // Guards textures_; nothing runs under it that calls back into the cache.
  mutable std::mutex dictMutex_;
  std::map<std::string, platform::Ptr<CCTexture2D>> textures_;  // sorted: stable dumps
  std::unique_ptr<platform::GLSharedContext> loaderContext_;
  std::unique_ptr<platform::OperationQueue> loadingQueue_;
};
