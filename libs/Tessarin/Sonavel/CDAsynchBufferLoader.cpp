#include "CDAsynchBufferLoader.h"

#include "CDAsynchLoadLink.h"
#include "CDConfig.h"
#include "CDSoundEngine.h"
#include "platform/AudioContextScope.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"

OBJECT_DEFINE_CLASS(CDAsynchBufferLoader, platform::Object)

// One serial queue for the package's background work, for the process's life:
// a queue owned by an engine could end up destroyed by its own worker.
platform::OperationQueue& CDAsynchBufferLoader::soundQueue() {
  static auto* queue = new platform::OperationQueue(1, "sound");
  return *queue;
}

CDAsynchBufferLoader::CDAsynchBufferLoader(std::vector<platform::Ptr<CDBufferLoadRequest>> loadRequests,
                                           CDSoundEngine* engine)
    : loadRequests_(std::move(loadRequests)), engineLink_(engine ? engine->asynchLoadLink() : nullptr) {}

void CDAsynchBufferLoader::main() {
  if (!engineLink_) return;
  // Runs `step` on the engine while it lives, its context current on this
  // thread only; false once the engine is gone.
  auto withEngine = [this](auto step) {
    if (engineLink_->engineGoing) return false;
    std::lock_guard<std::mutex> lock(engineLink_->mutex);
    CDSoundEngine* engine = engineLink_->engine;
    if (!engine) return false;
    platform::AudioContextScope scope(engine->openALContext());
    step(engine);
    return true;
  };
  if (!withEngine([](CDSoundEngine* engine) { engine->setAsynchLoadProgress(0.0f); })) return;
  const float increment = loadRequests_.empty() ? 0.0f : 1.0f / static_cast<float>(loadRequests_.size());
  for (const auto& request : loadRequests_) {
    bool loaded = withEngine([&](CDSoundEngine* engine) {
      engine->loadBuffer(request->soundId(), request->filePath());
      engine->setAsynchLoadProgress(engine->asynchLoadProgress() + increment);
    });
    if (!loaded) return;
  }
  if (!withEngine([](CDSoundEngine* engine) { engine->setAsynchLoadProgress(1.0f); })) return;
  platform::NotificationCenter::defaultCenter().postNotification(kCDN_AsynchLoadComplete, nullptr);
}

void CDAsynchBufferLoader::start(platform::Ptr<CDAsynchBufferLoader> loader) {
  soundQueue().addOperation([loader] { loader->main(); });
}

void CDAsynchBufferLoader::waitUntilIdle() { soundQueue().waitUntilAllOperationsAreFinished(); }
