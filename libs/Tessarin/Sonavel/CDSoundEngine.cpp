/*
 * Runs one OpenAL device and context, a table of buffers indexed by sound id and grown in chunks,
 * and a fixed array of sources split into source groups. init opens OpenAL, generates the buffers
 * and sources, and makes one group of all sources; if OpenAL fails, the engine stays
 * non-functioning and its calls answer muted, false or null. Loading decodes a file with
 * CDReadAudioFilePCM and fills a slot under mutexBufferLoad_. playSound picks a source from a
 * group round-robin, binds the slot's buffer and plays. A source handed out as a CDSoundSource is
 * locked in its group, so round-robin passes over it until it is released.
 */
#include "CDSoundEngine.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "CDAsynchBufferLoader.h"
#include "CDAsynchLoadLink.h"
#include "CDOpenALSupport.h"
#include "CDSoundSource.h"
#include "CDUtilities.h"
#include "platform/Assert.h"
#include "platform/AudioDevice.h"
#include "platform/NotificationCenter.h"

OBJECT_DEFINE_CLASS(CDSoundEngine, platform::Object)

namespace {

// Shared by every engine: a rate set here takes effect only when an engine next runs initOpenAL.
std::mutex gMixerRateMutex;
float gMixerSampleRate = CD_SAMPLE_RATE_DEFAULT;
bool gMixerRateSet = false;

}  // namespace

void CDSoundEngine::setMixerSampleRate(float sampleRate) {
  std::lock_guard<std::mutex> lock(gMixerRateMutex);
  gMixerRateSet = true;
  gMixerSampleRate = sampleRate;
}

CDSoundEngine::CDSoundEngine() : asynchLoadLink_(std::make_shared<CDAsynchLoadLink>()) {
  // The shared link gives the asynchronous loader a pointer back to this engine; the destructor
  // clears it under the link's mutex.
  asynchLoadLink_->engine = this;
}

bool CDSoundEngine::init() {
  asynchLoadProgress_ = 0.0f;
  // Allocates only the starting chunks; resizeBuffers adds more chunks when a higher sound id is
  // loaded.
  for (int chunk = 0; chunk < CD_BUFFERS_START / CD_BUFFERS_INCREMENT; ++chunk) {
    bufferChunks_[chunk] = std::make_unique<_bufferInfo[]>(CD_BUFFERS_INCREMENT);
  }
  // Must be set before initOpenAL, which generates buffers for slots 0 through bufferTotal_ - 1.
  bufferTotal_ = CD_BUFFERS_START;
  // A failed OpenAL setup still answers true, so the caller gets a silent engine rather than none.
  if (!initOpenAL()) {
    // The engine exists but plays nothing: no groups, no sources, not enabled.
    functioning_ = false;
    enabled_ = false;
    return true;
  }
  // A single group that holds every source that was generated.
  const int allSources[] = {sourceTotal_};
  setUpSourceGroups(allSources, 1);
  functioning_ = true;
  // Starts the remembered gain at the listener's current gain, so a later mute and unmute restores
  // it.
  alGetListenerf(AL_GAIN, &preMuteGain_);
  mute_ = false;
  enabled_ = true;
  testGetGain();
  return true;
}

bool CDSoundEngine::initOpenAL() {
  context_ = nullptr;
  float rate;
  {
    std::lock_guard<std::mutex> lock(gMixerRateMutex);
    rate = gMixerRateSet ? gMixerSampleRate : CD_SAMPLE_RATE_DEFAULT;
  }
  // The rate is set before the device opens; it is read under the lock, so a concurrent
  // setMixerSampleRate is seen whole.
  CDSetMixerOutputRate(rate);
  device_ = platform::openDefaultAudioDevice();
  if (!device_) {
    CDLOG("Vesprel::CDSoundEngine - could not open the OpenAL device, sound is off");
    return false;
  }
  context_ = platform::createAudioContext(device_);
  if (!context_) {
    // A device without a context can neither load nor play: treat it as no device.
    CDLOG("Vesprel::CDSoundEngine - could not create an OpenAL context, sound is off");
    // Closes the device so the destructor finds neither a device nor a context.
    platform::closeAudioDevice(device_);
    device_ = nullptr;
    return false;
  }
  alcMakeContextCurrent(context_);
  generateBuffers(0, bufferTotal_.load() - 1);
  generateSources();
  // Clears any error left by buffer or source generation, so later calls read only their own.
  alGetError();
  return true;
}

bool CDSoundEngine::generateBuffers(int startIndex, int endIndex) {
  // Answers false only when the first chunk is missing; a single failed buffer marks its slot
  // failed and the loop goes on.
  if (!bufferChunks_[0]) return false;
  alGetError();
  for (int i = startIndex; i <= endIndex; ++i) {
    _bufferInfo& info = slot(i);
    alGenBuffers(1, &info.bufferId);
    info.bufferData = nullptr;
    if (alGetError() == AL_NO_ERROR) {
      info.bufferState = kCDBufferEmpty;
    } else {
      info.bufferState = kCDBufferFailed;
      CDLOG("Vesprel::CDSoundEngine - buffer creation failed %i", i);
    }
  }
  return true;
}

void CDSoundEngine::generateSources() {
  sourceTotal_ = 0;
  alGetError();
  bool failed = false;
  // Generates sources one at a time until CD_SOURCE_LIMIT or the first failure; sourceTotal_
  // counts only those that also accepted an empty buffer.
  while (!failed && sourceTotal_ < CD_SOURCE_LIMIT) {
    _sourceInfo& entry = sources_[sourceTotal_];
    alGenSources(1, &entry.sourceId);
    if (alGetError() != AL_NO_ERROR) {
      entry.usable = false;
      failed = true;
      continue;
    }
    alSourcei(entry.sourceId, AL_BUFFER, 0);
    if (alGetError() == AL_NO_ERROR) {
      entry.usable = true;
      entry.attachedBufferId = 0;
      ++sourceTotal_;
    } else {
      failed = true;
    }
  }
  // Every entry from sourceTotal_ to the limit is marked unusable, whichever way generation
  // stopped.
  for (int i = sourceTotal_; i < CD_SOURCE_LIMIT; ++i) sources_[i].usable = false;
}

void CDSoundEngine::testGetGain() {
  if (sourceTotal_ == 0) {
    getGainWorks_ = false;
    return;
  }
  // Sets 0 and then the test value, so the readback must return the last value written;
  // getGainWorks_ is true only on an exact match.
  const float testValue = 0.7f;
  ALuint testSource = sources_[0].sourceId;
  alSourcef(testSource, AL_GAIN, 0.0f);
  alSourcef(testSource, AL_GAIN, testValue);
  ALfloat gainVal = 0.0f;
  alGetSourcef(testSource, AL_GAIN, &gainVal);
  getGainWorks_ = gainVal == testValue;
}

bool CDSoundEngine::contextUsable() const { return functioning_ && context_ != nullptr; }

// Out-of-range indices answer 0 rather than reading past the generated sources.
ALuint CDSoundEngine::sourceIdForIndex(int sourceIndex) const {
  return sourceIndex >= 0 && sourceIndex < sourceTotal_ ? sources_[sourceIndex].sourceId : 0;
}

// Ids outside the table read as failed, so validateBufferId refuses them.
int CDSoundEngine::bufferState(int soundId) const {
  return soundId >= 0 && soundId < bufferTotal_.load() ? slot(soundId).bufferState.load() : kCDBufferFailed;
}

// --- source groups ---

bool CDSoundEngine::setUpSourceGroups(const int* definitions, unsigned int total) {
  std::vector<_sourceGroup> groups;
  try {
    // The new groups are built in a local vector and installed only if every allocation succeeds.
    groups.resize(total);
    int sum = 0;
    for (unsigned int i = 0; i < total; ++i) {
      _sourceGroup& g = groups[i];
      g.totalSources = definitions[i];
      g.sourceStatuses.resize(static_cast<size_t>(definitions[i]));
      // Each status packs a source index shifted left by one, with bit 0 as the lock flag. For
      // definitions {2, 3}, group 0 gets {0, 2} (sources 0 and 1) and group 1 gets {4, 6, 8}
      // (sources 2 to 4).
      for (int j = 0; j < definitions[i]; ++j) g.sourceStatuses[j] = (sum + j) << 1;
      sum += definitions[i];
    }
  } catch (const std::bad_alloc&) {
    CDLOG("Vesprel::CDSoundEngine - source groups memory allocation failed");
    // After a failed allocation the engine has no groups, and playSound's group-range check
    // rejects every id.
    sourceGroups_.clear();
    sourceGroupTotal_ = 0;
    return false;
  }
  sourceGroups_ = std::move(groups);
  sourceGroupTotal_ = total;
  return true;
}

bool CDSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, unsigned int total) {
  // Every group is a run of real sources: refuse what the sources cannot cover.
  int64_t sum = 0;
  for (unsigned int i = 0; i < total; ++i) {
    // A negative count pins the sum at INT64_MAX, so the check below refuses the whole definition;
    // for example, {4, -1} is refused.
    if (sourceGroupDefinitions[i] < 0) sum = INT64_MAX;
    if (sum != INT64_MAX) sum += sourceGroupDefinitions[i];
  }
  if (sum > sourceTotal_) {
    CDLOG("Vesprel::CDSoundEngine - source groups need more sources than the %i available", sourceTotal_);
    return false;
  }
  // Old groups are dropped only after the new ones have passed the check; sounds playing on the
  // old groups are stopped first.
  if (!sourceGroups_.empty()) {
    stopAllSounds();
    sourceGroups_.clear();
    sourceGroupTotal_ = 0;
  }
  return setUpSourceGroups(sourceGroupDefinitions, total);
}

bool CDSoundEngine::defineSourceGroups(const std::vector<platform::Value>& sourceGroupDefinitions) {
  std::vector<int> counts;
  counts.reserve(sourceGroupDefinitions.size());
  for (const platform::Value& definition : sourceGroupDefinitions) {
    if (definition.isNumber()) {
      counts.push_back(static_cast<int>(definition.integerValue()));
    } else {
      CDLOG("Vesprel::CDSoundEngine - warning, did not understand source definition.");
      // An entry that is not a number becomes a group of zero sources, which never hands out a
      // source.
      counts.push_back(0);
    }
  }
  return defineSourceGroups(counts.data(), static_cast<unsigned int>(counts.size()));
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
  if (sourceGroupId < 0 || static_cast<unsigned int>(sourceGroupId) >= sourceGroupTotal_) {
    CDLOG("Vesprel::CDSoundEngine setSourceGroupNonInterruptible invalid source group id %i", sourceGroupId);
    return;
  }
  sourceGroups_[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
  if (sourceGroupId < 0 || static_cast<unsigned int>(sourceGroupId) >= sourceGroupTotal_) {
    CDLOG("Vesprel::CDSoundEngine setSourceGroupEnabled invalid source group id %i", sourceGroupId);
    return;
  }
  sourceGroups_[sourceGroupId].enabled = enabled;
  // Writing true also stops every source in the group.
  if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) {
  if (sourceGroupId < 0 || static_cast<unsigned int>(sourceGroupId) >= sourceGroupTotal_) {
    CDLOG("Vesprel::CDSoundEngine sourceGroupEnabled invalid source group id %i", sourceGroupId);
    return false;
  }
  return sourceGroups_[sourceGroupId].enabled;
}

int CDSoundEngine::getSourceIndexForSourceGroup(int sourceGroupId) {
  if (sourceGroupId < 0 || static_cast<unsigned int>(sourceGroupId) >= sourceGroupTotal_) {
    CDLOG("Vesprel::CDSoundEngine invalid source group id %i", sourceGroupId);
    return static_cast<int>(kCDNoSourceResult);
  }
  _sourceGroup& g = sourceGroups_[sourceGroupId];
  // Guards the modulo walk below, which would index an empty status vector.
  if (g.totalSources == 0) return static_cast<int>(kCDNoSourceResult);  // a group without sources has none to give
  int chosen = static_cast<int>(kCDNoSourceResult);
  // The scan starts where the last successful pick left off, which spreads plays over the group's
  // sources.
  g.currentIndex = g.startIndex;
  for (;;) {
    int status = g.sourceStatuses[g.currentIndex];
    // Locked sources, held by a CDSoundSource, are never chosen.
    if ((status & 1) == 0) {
      int candidate = status >> 1;
      bool passOver = false;
      // In a non-interruptible group a source that is still playing is skipped rather than cut
      // off.
      if (g.nonInterruptible) {
        ALint state = 0;
        alGetSourcei(sources_[candidate].sourceId, AL_SOURCE_STATE, &state);
        passOver = state == AL_PLAYING;
      }
      if (!passOver) {
        chosen = candidate;
        // Moves the starting point one past the pick, so the next call tries the following source
        // first.
        g.startIndex = g.currentIndex + 1;
        break;
      }
    }
    if (++g.currentIndex >= g.totalSources) g.currentIndex = 0;
    // Coming back round to the start means one full lap found nothing, so the result stays
    // kCDNoSourceResult.
    if (g.currentIndex == g.startIndex) break;
  }
  // Example: in a group of 3, picking position 2 sets the start to 3, which wraps to 0 here.
  if (g.startIndex >= g.totalSources) g.startIndex = 0;
  return chosen;
}

// --- playing ---

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
  PLATFORM_ASSERT(soundId >= 0, "soundId can not be negative");
  PLATFORM_ASSERT(soundId < bufferTotal_.load(), "soundId exceeds limit");
  PLATFORM_ASSERT(sourceGroupId >= 0, "sourceGroupId can not be negative");
  PLATFORM_ASSERT(pitch > 0, "pitch must be greater than zero");
  PLATFORM_ASSERT(pan >= -1 && pan <= 1, "pan must be between -1 and 1");
  PLATFORM_ASSERT(gain >= 0, "gain can not be negative");
  // An engine without OpenAL has no groups to check the id against: it is muted.
  if (!functioning_) return kCDMutedResult;
  // This assert comes after the functioning check because a non-functioning engine has zero
  // groups.
  PLATFORM_ASSERT(static_cast<unsigned int>(sourceGroupId) < sourceGroupTotal_, "sourceGroupId exceeds limit");

  _bufferInfo& info = slot(soundId);
  // Muted is answered when the engine is disabled, when the slot is not loaded, or when the
  // group's enabled flag (the one setSourceGroupEnabled writes) is set.
  if (!enabled_ || info.bufferState != kCDBufferLoaded || sourceGroups_[sourceGroupId].enabled) {
    return kCDMutedResult;
  }
  int sourceIndex = getSourceIndexForSourceGroup(sourceGroupId);
  if (sourceIndex == static_cast<int>(kCDNoSourceResult)) return kCDNoSourceResult;

  ALuint source = sources_[sourceIndex].sourceId;
  ALuint buffer = info.bufferId;
  alGetError();
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // OpenAL refuses a new buffer on a playing source, so the source is stopped before the buffer is
  // rebound.
  if (state == AL_PLAYING) alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_PITCH, pitch);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_GAIN, gain);
  // Pan is set as the source's x position, with y and z at zero.
  alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
  // Discards errors from the setters above, so lastErrorCode_ reflects alSourcePlay alone.
  alGetError();
  alSourcePlay(source);
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) {
    // A play error while no context is current is reported as a lost context through
    // kCDN_BadAlContext.
    if (alcGetCurrentContext() == nullptr) {
      platform::NotificationCenter::defaultCenter().postNotification(kCDN_BadAlContext, nullptr);
    }
    return kCDNoSourceResult;
  }
  // Records the attachment so unloadBufferLocked can find the source and detach it before deleting
  // the buffer.
  sources_[sourceIndex].attachedBufferId = buffer;
  return source;
}

void CDSoundEngine::stopSound(ALuint sourceId) {
  if (!functioning_) return;
  alSourceStop(sourceId);
  // Clears the error that an invalid source id would leave behind.
  alGetError();
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
  if (!functioning_ || sourceGroupId < 0 || static_cast<unsigned int>(sourceGroupId) >= sourceGroupTotal_) return;
  // Each status shifted right by one gives the source index, whether or not the source is locked.
  for (int status : sourceGroups_[sourceGroupId].sourceStatuses) alSourceStop(sources_[status >> 1].sourceId);
  alGetError();
}

void CDSoundEngine::stopAllSounds() {
  for (int i = 0; i < sourceTotal_; ++i) alSourceStop(sources_[i].sourceId);
  if (functioning_) alGetError();
}

// --- buffers ---

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
  std::string path = CDUtilities::fullPathFromRelativePath(filePath);
  if (path.empty()) {
    CDLOG("Vesprel::CDSoundEngine Could not find file!\n");
    return false;
  }
  int size = 0;
  int format = 0;
  int freq = 0;
  void* data = CDReadAudioFilePCM(path, &size, &format, &freq);
  bool loaded = loadBufferFromData(soundId, data, format, size, freq);
  // The block is freed here in every case; alBufferData has already copied it, and a null block
  // from a failed decode has made loadBufferFromData mark the slot failed.
  std::free(data);
  return loaded;
}

// Called with the buffer-load lock held, for a sound id below CD_BUFFERS_LIMIT.
bool CDSoundEngine::resizeBuffers(int soundId) {
  const int oldTotal = bufferTotal_.load();
  // Rounds up to the chunk that holds soundId; for example, with an increment of 16, sound id 37
  // gives 48 slots.
  const int newTotal = (soundId / CD_BUFFERS_INCREMENT + 1) * CD_BUFFERS_INCREMENT;
  for (int chunk = oldTotal / CD_BUFFERS_INCREMENT; chunk < newTotal / CD_BUFFERS_INCREMENT; ++chunk) {
    bufferChunks_[chunk].reset(new (std::nothrow) _bufferInfo[CD_BUFFERS_INCREMENT]);
    if (!bufferChunks_[chunk]) {
      CDLOG("Vesprel::CDSoundEngine - buffer resize failed");
      // On a failed allocation only the chunks added by this call are released, so the table keeps
      // its old size.
      for (int added = oldTotal / CD_BUFFERS_INCREMENT; added < chunk; ++added) bufferChunks_[added].reset();
      return false;
    }
  }
  generateBuffers(oldTotal, newTotal - 1);
  bufferTotal_ = newTotal;  // the new slots are ready before anyone may read them
  return true;
}

bool CDSoundEngine::loadBufferFromData(int soundId, void* soundData, ALenum format, ALsizei size, ALsizei freq) {
  std::lock_guard<std::mutex> lock(mutexBufferLoad_);
  // Every check runs under mutexBufferLoad_, so synchronous and asynchronous loads never fill the
  // same table at once.
  if (!functioning_) {
    CDLOG("Vesprel::CDSoundEngine - Loading buffer failed because sound engine state != functioning");
    return false;
  }
  if (soundId < 0) {
    CDLOG("Vesprel::CDSoundEngine - soundId is negative");
    return false;
  }
  if (soundId >= CD_BUFFERS_LIMIT) {
    CDLOG("Vesprel::CDSoundEngine - soundId %i is beyond the limit of %i buffers", soundId, CD_BUFFERS_LIMIT);
    return false;
  }
  // A sound id beyond the current table grows it first; this can happen only below
  // CD_BUFFERS_LIMIT, as checked just above.
  if (soundId >= bufferTotal_.load() && !resizeBuffers(soundId)) return false;
  _bufferInfo& info = slot(soundId);
  // A null block still marks the slot failed, after any growth, so bufferState reports the failed
  // load.
  if (!soundData) {
    CDLOG("Vesprel::CDSoundEngine Buffer data is null!");
    info.bufferState = kCDBufferFailed;
    return false;
  }
  // A slot that is loaded or failed is unloaded first, which detaches it from sources and gives it
  // a freshly generated buffer id.
  if (info.bufferState != kCDBufferEmpty && !unloadBufferLocked(soundId)) return false;
  alGetError();
  alBufferData(info.bufferId, format, soundData, size, freq);
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) {
    CDLOG("Vesprel::CDSoundEngine -  error attaching audio to buffer: %x", lastErrorCode_);
    info.bufferState = kCDBufferFailed;
    return false;
  }
  info.format = format;
  info.sizeInBytes = size;
  info.frequencyInHertz = freq;
  info.bufferState = kCDBufferLoaded;  // last: a reader that sees it loaded sees the facts above
  return true;
}

bool CDSoundEngine::unloadBuffer(int soundId) {
  std::lock_guard<std::mutex> lock(mutexBufferLoad_);
  return unloadBufferLocked(soundId);
}

// Stops and detaches every source bound to this slot's buffer, then deletes the buffer and
// generates a new id, leaving the slot empty and reusable.
bool CDSoundEngine::unloadBufferLocked(int soundId) {
  if (soundId < 0 || soundId >= bufferTotal_.load()) {
    CDLOG("Vesprel::CDSoundEngine - soundId is outside array bounds, maybe you need to increase CD_MAX_BUFFERS");
    return false;
  }
  _bufferInfo& info = slot(soundId);
  for (int i = 0; i < sourceTotal_; ++i) {
    _sourceInfo& source = sources_[i];
    if (source.attachedBufferId != info.bufferId) continue;
    CDLOG("Vesprel::CDSoundEngine - Found attached source %i %i %i", i, info.bufferId, source.sourceId);
    alGetError();
    alSourceStop(source.sourceId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) CDLOG("Vesprel::CDSoundEngine - error stopping source: %x\n", lastErrorCode_);
    // Detaching is tried even if the stop failed. A source whose detach fails keeps its recorded
    // attachment.
    alSourcei(source.sourceId, AL_BUFFER, 0);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
      CDLOG("Vesprel::CDSoundEngine - error detaching buffer: %x\n", lastErrorCode_);
    } else {
      source.attachedBufferId = 0;
    }
  }
  alGetError();
  // A failed delete, or a failed regeneration below, leaves the slot marked failed.
  alDeleteBuffers(1, &info.bufferId);
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) {
    CDLOG("Vesprel::CDSoundEngine - error deleting buffer: %x\n", lastErrorCode_);
    info.bufferState = kCDBufferFailed;
    return false;
  }
  alGenBuffers(1, &info.bufferId);
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) {
    CDLOG("Vesprel::CDSoundEngine - error regenerating buffer: %x\n", lastErrorCode_);
    info.bufferState = kCDBufferFailed;
    return false;
  }
  info.bufferState = kCDBufferEmpty;
  return true;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<platform::Ptr<CDBufferLoadRequest>>& loadRequests) {
  std::lock_guard<std::mutex> lock(engineLock_);
  asynchLoadProgress_ = 0.0f;
  // Progress is reset under engineLock_ before the loader starts, so the loader's progress starts
  // from zero.
  CDAsynchBufferLoader::start(platform::makeObject<CDAsynchBufferLoader>(loadRequests, this));
}

bool CDSoundEngine::validateBufferId(int soundId) { return bufferState(soundId) == kCDBufferLoaded; }

float CDSoundEngine::bufferDurationInSeconds(int soundId) {
  if (!validateBufferId(soundId)) return -1.0f;
  const _bufferInfo& info = slot(soundId);
  float factor = 0.0f;
  // The factor is one over the bytes in a frame, so bytes / frequency * factor gives seconds. For
  // example, 176400 bytes of STEREO16 at 44100 Hz: 176400 / 44100 * 0.25 = 1.0 s; an unknown
  // format gives 0.
  switch (info.format) {
    case AL_FORMAT_MONO8:
      factor = 1.0f;
      break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
      factor = 0.5f;
      break;
    case AL_FORMAT_STEREO16:
      factor = 0.25f;
      break;
    default:
      break;
  }
  return (static_cast<float>(info.sizeInBytes) / static_cast<float>(info.frequencyInHertz)) * factor;
}

ALsizei CDSoundEngine::bufferSizeInBytes(int soundId) {
  return validateBufferId(soundId) ? slot(soundId).sizeInBytes : -1;
}

ALsizei CDSoundEngine::bufferFrequencyInHertz(int soundId) {
  return validateBufferId(soundId) ? slot(soundId).frequencyInHertz : -1;
}

// --- gain, mute, enabled ---

float CDSoundEngine::masterGain() {
  // While muted or non-functioning the listener is not read, and preMuteGain_ holds the gain that
  // unmuting will restore.
  if (mute_ || !functioning_) return preMuteGain_;
  ALfloat gain = 0.0f;
  alGetListenerf(AL_GAIN, &gain);
  return gain;
}

void CDSoundEngine::setMasterGain(float gain) {
  // While muted a new gain is only remembered, so the listener stays at zero until unmute.
  if (mute_ || !functioning_) {
    preMuteGain_ = gain;
  } else {
    alListenerf(AL_GAIN, gain);
  }
}

void CDSoundEngine::setMute(bool mute) {
  if (mute == mute_) return;
  if (mute) {
    // The gain is captured before the listener is zeroed; muting at 0.8 stores 0.8, and unmuting
    // writes 0.8 back.
    preMuteGain_ = masterGain();
    if (functioning_) alListenerf(AL_GAIN, 0.0f);
    mute_ = true;
  } else {
    // The flag is cleared first, so setMasterGain writes the listener instead of only storing the
    // value.
    mute_ = false;
    setMasterGain(preMuteGain_);
  }
}

void CDSoundEngine::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Disabling stops every source; enabling again restarts nothing.
  if (!enabled_) stopAllSounds();
}

// --- locked sources ---

platform::Ptr<CDSoundSource> CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
  if (!functioning_) return nullptr;
  if (soundId < 0 || soundId >= bufferTotal_.load()) {
    CDLOG("Vesprel::CDSoundEngine soundSourceForSound invalid sound id %i", soundId);
    return nullptr;
  }
  // The group id is validated inside getSourceIndexForSourceGroup.
  int sourceIndex = getSourceIndexForSourceGroup(sourceGroupId);
  if (sourceIndex == static_cast<int>(kCDNoSourceResult)) return nullptr;
  auto result = platform::makeObject<CDSoundSource>(sources_[sourceIndex].sourceId, sourceIndex, this);
  // Locking before the buffer is attached keeps round-robin from handing out this source
  // meanwhile.
  _lockSource(sourceIndex, true);
  if (!_soundSourceAttachToBuffer(result.get(), soundId)) return nullptr;  // releasing unlocks the source
  // A fresh sound source always starts at pitch 1, centre pan, gain 1 and no looping, whatever the
  // source held before.
  result->setPitch(1.0f);
  result->setPan(0.0f);
  result->setGain(1.0f);
  result->setLooping(false);
  return result;
}

bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId) {
  if (!functioning_ || soundId < 0 || soundId >= bufferTotal_.load()) return false;
  const ALuint buffer = slot(soundId).bufferId;
  ALuint source = soundSource->sourceId();
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // The source is stopped before its buffer is rebound, as in playSound.
  if (state == AL_PLAYING) alSourceStop(source);
  alGetError();
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) return false;
  // Records the binding for unloadBufferLocked and tells the sound source which id it now plays.
  sources_[soundSource->sourceIndex()].attachedBufferId = buffer;
  soundSource->soundIdAttached(soundId);
  return true;
}

void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
  _lockSource(static_cast<int>(soundSource->sourceIndex()), false);
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
  for (_sourceGroup& g : sourceGroups_) {
    for (int& status : g.sourceStatuses) {
      // Groups are disjoint runs of sources, so the first match is the only one and the search
      // returns after it.
      if ((status >> 1) != sourceIndex) continue;
      status = lock ? (status | 1) : (status & ~1);
      return;
    }
  }
}

// --- teardown ---

CDSoundEngine::~CDSoundEngine() {
  // Loads not begun are cancelled; one under way finishes first.
  asynchLoadLink_->engineGoing = true;
  {
    // The loader holds the same shared link, so clearing the engine pointer under its mutex waits
    // for a load that is using it.
    std::lock_guard<std::mutex> lock(asynchLoadLink_->mutex);
    asynchLoadLink_->engine = nullptr;
  }
  CDSoundSource::engineGone(this);
  // Another engine's context may be current (a newer engine): it is current again afterwards.
  ALCcontext* previous = alcGetCurrentContext();
  if (context_) alcMakeContextCurrent(context_);  // also after an interruption took it away
  stopAllSounds();
  sourceGroups_.clear();
  // Each source gets its buffer detached before deletion; errors are logged per source and
  // deletion goes on.
  for (int i = 0; i < sourceTotal_; ++i) {
    alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
    alDeleteSources(1, &sources_[i].sourceId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) CDLOG("Vesprel::CDSoundEngine - Error deleting source! %x\n", lastErrorCode_);
  }
  if (context_) {
    // Buffers are deleted only when this engine has its own context to delete them in.
    for (int i = 0; i < bufferTotal_.load(); ++i) alDeleteBuffers(1, &slot(i).bufferId);
    alGetError();
  }
  if (context_) {
    // If the engine's own context was the one current, no context is left current, so the
    // destroyed context is never current.
    alcMakeContextCurrent(previous != context_ ? previous : nullptr);
    alcDestroyContext(context_);
  }
  // The device is closed last, after its context has been destroyed.
  if (device_) platform::closeAudioDevice(device_);
}
