/*
 * A singleton facade. sharedEngine builds it under a recursive class lock, and init takes the
 * audio manager's shared instance, that manager's sound engine and a new buffer manager bound to
 * that engine. Calls go to the manager (music, mute, enabled, music volume), the buffer manager
 * (file to sound id) or the engine (play, stop, master gain). Each call checks its pointer first,
 * so calls after end do nothing. Effects use source group 0. end clears the pointers, drops the
 * buffer manager, ends the manager and releases the facade.
 */
#include "SimpleAudioEngine.h"

#include "CDAudioManager.h"
#include "CDSoundEngine.h"
#include "platform/Assert.h"

OBJECT_DEFINE_CLASS(SimpleAudioEngine, platform::Object)

namespace {

std::recursive_mutex& classLock() {
  // The lock is never deleted, so it stays usable during static destruction.
  static auto* lock = new std::recursive_mutex();
  return *lock;
}
SimpleAudioEngine* gSharedEngine = nullptr;  // owns one reference

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
  // Recursive because the constructor takes the same lock again while this call holds it.
  std::lock_guard<std::recursive_mutex> lock(classLock());
  if (!gSharedEngine) {
    auto* engine = new SimpleAudioEngine();
    engine->init();
    // Published only after init, so the constructor's assertion sees no shared instance while this
    // one is being built.
    gSharedEngine = engine;
  }
  return gSharedEngine;
}

void SimpleAudioEngine::end() {
  SimpleAudioEngine* engine;
  {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    // Detached under the lock; the teardown below runs outside it.
    engine = gSharedEngine;
    gSharedEngine = nullptr;
  }
  // With no facade, the manager is still ended.
  if (!engine) {
    CDAudioManager::end();
    return;
  }
  // Any other holder of the object now takes the null-checked paths, which do nothing.
  engine->am_ = nullptr;
  engine->soundEngine_ = nullptr;
  // The buffer manager goes before the engine it points to.
  engine->bufferManager_.reset();
  CDAudioManager::end();
  // Drops the reference that gSharedEngine held.
  engine->release();
}

SimpleAudioEngine::SimpleAudioEngine() {
  std::lock_guard<std::recursive_mutex> lock(classLock());
  PLATFORM_ASSERT(gSharedEngine == nullptr, "Attempted to allocate a second instance of a singleton.");
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

bool SimpleAudioEngine::init() {
  am_ = CDAudioManager::sharedManager();
  soundEngine_ = am_->soundEngine();
  bufferManager_ = platform::makeObject<CDBufferManager>();
  bufferManager_->initWithEngine(soundEngine_);
  // Local flags go back to their defaults without being pushed to the manager.
  mute_ = false;
  enabled_ = true;
  return true;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
  if (am_) am_->preloadBackgroundMusic(filePath);
}
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
  if (am_) am_->playBackgroundMusic(filePath, loop);
}
void SimpleAudioEngine::stopBackgroundMusic() {
  if (am_) am_->stopBackgroundMusic();
}
void SimpleAudioEngine::pauseBackgroundMusic() {
  if (am_) am_->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
  if (am_) am_->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
  if (am_) am_->rewindBackgroundMusic();
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return am_ && am_->isBackgroundMusicPlaying(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return am_ && am_->willPlayBackgroundMusic(); }

// Defaults: pitch 1, pan 0 (centre), gain 1.
uint32_t SimpleAudioEngine::playEffect(const std::string& filePath) { return playEffect(filePath, 1.0f, 0.0f, 1.0f); }

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, float pitch, float pan, float gain) {
  if (!bufferManager_) return kCDMutedResult;
  int soundId = bufferManager_->bufferForFile(filePath, true);
  // A load failure (-1) answers kCDMutedResult, the same value as a muted engine.
  if (soundId == -1) return kCDMutedResult;
  // Plays once, with no looping, in source group 0.
  return soundEngine_->playSound(soundId, 0, pitch, pan, gain, false);
}

// Takes the value playEffect returned, which is an OpenAL source id, not a buffer slot.
void SimpleAudioEngine::stopEffect(uint32_t soundId) {
  if (soundEngine_) soundEngine_->stopSound(soundId);
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
  if (!bufferManager_) return;
  // A failure is only logged; the file is tried again on its next use.
  if (bufferManager_->bufferForFile(filePath, true) == -1) {
    CDLOG("Vesprel::SimpleAudioEngine sound failed to preload %s", filePath.c_str());
  }
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
  if (bufferManager_) bufferManager_->releaseBufferForFile(filePath);
}

platform::Ptr<CDSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
  if (!bufferManager_) return nullptr;
  int soundId = bufferManager_->bufferForFile(filePath, true);
  if (soundId == -1) return nullptr;
  // The source comes from group 0, the same group playEffect uses.
  return soundEngine_->soundSourceForSound(soundId, 0);
}

void SimpleAudioEngine::setMute(bool mute) {
  // An unchanged value is not forwarded. The flag is kept even when there is no manager.
  if (mute == mute_) return;
  mute_ = mute;
  if (am_) am_->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (am_) am_->setEnabled(enabled);
}

float SimpleAudioEngine::backgroundMusicVolume() {
  // Answers 0 when there is no manager or no background music object.
  return am_ && am_->backgroundMusic() ? am_->backgroundMusic()->volume() : 0.0f;
}
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
  if (am_ && am_->backgroundMusic()) am_->backgroundMusic()->setVolume(volume);
}
// The effects volume is the engine's master gain, so it scales every effect at once.
float SimpleAudioEngine::effectsVolume() { return soundEngine_ ? soundEngine_->masterGain() : 0.0f; }
void SimpleAudioEngine::setEffectsVolume(float volume) {
  if (soundEngine_) soundEngine_->setMasterGain(volume);
}
