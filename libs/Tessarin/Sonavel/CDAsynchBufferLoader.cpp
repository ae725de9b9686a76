#include "CDAsynchBufferLoader.h"

#include "CDConfig.h"
#include "CDSoundEngine.h"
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
    : loadRequests_(std::move(loadRequests)), soundEngine_(engine) {}

void CDAsynchBufferLoader::main() {
  if (!soundEngine_) return;
  soundEngine_->setAsynchLoadProgress(0.0f);
  if (!loadRequests_.empty()) {
    float increment = 1.0f / static_cast<float>(loadRequests_.size());
    for (const auto& request : loadRequests_) {
      soundEngine_->loadBuffer(request->soundId(), request->filePath());
      soundEngine_->setAsynchLoadProgress(soundEngine_->asynchLoadProgress() + increment);
    }
  }
  soundEngine_->setAsynchLoadProgress(1.0f);
  platform::NotificationCenter::defaultCenter().postNotification(kCDN_AsynchLoadComplete, nullptr);
}

void CDAsynchBufferLoader::start(platform::Ptr<CDAsynchBufferLoader> loader) {
  soundQueue().addOperation([loader] { loader->main(); });
}

void CDAsynchBufferLoader::waitUntilIdle() { soundQueue().waitUntilAllOperationsAreFinished(); }
