/*
 * Wraps one OpenAL source that the engine lends: each setter and getter calls OpenAL directly and
 * stores alGetError in lastError_. A global registry of live sources lets a dying engine clear
 * every source's engine pointer through engineGone; after that, setSoundId does nothing and
 * durationInSeconds answers -1. Mute is kept here rather than in the engine: while muted, the
 * OpenAL gain stays 0 and gain and setGain work on preMuteGain_. Disabling stops the source, and
 * play then refuses.
 */
#include "CDSoundSource.h"

#include <AL/alc.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "CDConfig.h"
#include "CDSoundEngine.h"
#include "platform/NotificationCenter.h"

OBJECT_DEFINE_CLASS(CDSoundSource, platform::Object)

namespace {

// Every live source, so that an engine that goes first can be forgotten by them.
std::mutex gLiveMutex;
// The vector is allocated once and never deleted, so it outlives static destruction of other
// objects.
std::vector<CDSoundSource*>& liveSources() {
  static auto* sources = new std::vector<CDSoundSource*>();
  return *sources;
}

}  // namespace

CDSoundSource::CDSoundSource(ALuint theSourceId, int index, CDSoundEngine* engine)
    : sourceId_(theSourceId), sourceIndex_(static_cast<unsigned int>(index)), engine_(engine) {
  // The source's current gain becomes the gain restored on unmute; the alGetError that follows
  // clears any error so it does not show up in a later lastError_.
  alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
  alGetError();
  std::lock_guard<std::mutex> lock(gLiveMutex);
  liveSources().push_back(this);
}

CDSoundSource::~CDSoundSource() {
  {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    auto& all = liveSources();
    // Erase-remove, so the registry holds no dangling pointer once this source is gone.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }
  // The source goes back to the engine, unless engineGone has already cleared the pointer.
  if (engine_) engine_->_soundSourcePreRelease(this);
}

void CDSoundSource::engineGone(CDSoundEngine* engine) {
  std::lock_guard<std::mutex> lock(gLiveMutex);
  // Runs under the same mutex as registration and removal, so no source can be added or freed
  // during the sweep.
  for (CDSoundSource* source : liveSources()) {
    if (source->engine_ == engine) source->engine_ = nullptr;
  }
}

void CDSoundSource::setPitch(float pitch) {
  alSourcef(sourceId_, AL_PITCH, pitch);
  lastError_ = alGetError();
}

void CDSoundSource::setPan(float pan) {
  // Pan is the x position with y and z at 0; pan() reads back only x.
  alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
  lastError_ = alGetError();
}

void CDSoundSource::setLooping(bool looping) {
  alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  lastError_ = alGetError();
}

void CDSoundSource::setGain(float gain) {
  // While muted, the value is only stored; OpenAL keeps gain 0 until unmute applies it.
  if (mute_) {
    preMuteGain_ = gain;
  } else {
    alSourcef(sourceId_, AL_GAIN, gain);
  }
  lastError_ = alGetError();
}

float CDSoundSource::pitch() {
  ALfloat value = 0.0f;
  alGetSourcef(sourceId_, AL_PITCH, &value);
  lastError_ = alGetError();
  return value;
}

float CDSoundSource::pan() {
  ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
  alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
  lastError_ = alGetError();
  return x;
}

float CDSoundSource::gain() {
  // Muted: the stored gain is answered without asking OpenAL.
  if (mute_) return preMuteGain_;
  ALfloat value = 0.0f;
  alGetSourcef(sourceId_, AL_GAIN, &value);
  lastError_ = alGetError();
  return value;
}

bool CDSoundSource::looping() {
  ALint value = 0;
  alGetSourcei(sourceId_, AL_LOOPING, &value);
  lastError_ = alGetError();
  return value != 0;
}

bool CDSoundSource::isPlaying() {
  ALint state = 0;
  alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
  lastError_ = alGetError();
  return state == AL_PLAYING;
}

void CDSoundSource::setSoundId(int soundId) {
  // The engine attaches the buffer and reports back through soundIdAttached; with no engine,
  // soundId_ stays as it was.
  if (engine_) engine_->_soundSourceAttachToBuffer(this, soundId);
}

float CDSoundSource::durationInSeconds() { return engine_ ? engine_->bufferDurationInSeconds(soundId_) : -1.0f; }

bool CDSoundSource::play() {
  // A disabled source answers false without calling OpenAL.
  if (!enabled_) return false;
  alSourcePlay(sourceId_);
  lastError_ = alGetError();
  if (lastError_ == AL_NO_ERROR) return true;
  // A failed play with no current OpenAL context posts kCDN_BadAlContext.
  if (alcGetCurrentContext() == nullptr) {
    platform::NotificationCenter::defaultCenter().postNotification(kCDN_BadAlContext, nullptr);
  }
  return false;
}

bool CDSoundSource::pause() {
  alSourcePause(sourceId_);
  lastError_ = alGetError();
  return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::stop() {
  alSourceStop(sourceId_);
  lastError_ = alGetError();
  return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::rewind() {
  alSourceRewind(sourceId_);
  lastError_ = alGetError();
  return lastError_ == AL_NO_ERROR;
}

void CDSoundSource::setMute(bool mute) {
  if (mute == mute_) return;
  if (mute) {
    // Order matters: gain() and setGain run before mute_ is set, so they read and write the real
    // OpenAL gain.
    preMuteGain_ = gain();
    setGain(0.0f);
    mute_ = true;
  } else {
    // mute_ is cleared first so that setGain reaches OpenAL instead of only storing the value.
    mute_ = false;
    setGain(preMuteGain_);
  }
}

void CDSoundSource::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Disabling stops the source; enabling again does not restart it.
  if (!enabled_) stop();
}
