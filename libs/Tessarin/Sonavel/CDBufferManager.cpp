/*
 * A lookup tries the path map first. A new path then takes the most recently freed id, or else the
 * next fresh one, and asks the engine to load that id. An id whose load fails goes straight back
 * on the free list.
 */
#include "CDBufferManager.h"

#include "CDSoundEngine.h"

OBJECT_DEFINE_CLASS(CDBufferManager, platform::Object)

bool CDBufferManager::initWithEngine(CDSoundEngine* engine) {
  soundEngine_ = engine;
  // Re-initialising forgets every known path and freed id and restarts the fresh ids at 0.
  loadedBuffers_.clear();
  loadedBuffers_.reserve(64);
  freedBuffers_.clear();
  nextBufferId_ = 0;
  return true;
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
  if (auto it = loadedBuffers_.find(filePath); it != loadedBuffers_.end()) return it->second;
  // Without an engine, nothing is created even when create is true.
  if (!create || !soundEngine_) return -1;
  int soundId;
  if (!freedBuffers_.empty()) {
    soundId = freedBuffers_.back();
    freedBuffers_.pop_back();
  } else {
    soundId = nextBufferId_++;
  }
  // For example, with ids 0 to 2 loaded and 1 released, the next new path reuses 1. If its load
  // fails, 1 returns to the free list and the result is -1.
  if (!soundEngine_->loadBuffer(soundId, filePath)) {
    freedBuffers_.push_back(soundId);
    return -1;
  }
  loadedBuffers_[filePath] = soundId;
  return soundId;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
  int soundId = bufferForFile(filePath, false);
  if (soundId == -1) return;
  soundEngine_->unloadBuffer(soundId);
  loadedBuffers_.erase(filePath);
  freedBuffers_.push_back(soundId);
}
