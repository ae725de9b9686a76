#pragma once
// The effects engine: short sounds through OpenAL. It opens the default
// device, creates one context, keeps a table of buffer slots (index = sound
// id) and up to 32 sources split into source groups. Loading puts a whole
// decoded file into a slot; playing takes the next source of a group in turn,
// attaches the slot's buffer and starts it. OpenAL errors never leave the
// engine: they are stored in lastErrorCode, logged, and become false, nil or a
// play result.

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "CDConfig.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

class CDSoundSource;
class CDBufferLoadRequest;
struct CDAsynchLoadLink;

enum : int { kCDBufferEmpty = 0, kCDBufferLoaded = 1, kCDBufferFailed = 2 };

// One slot of the buffer table. Its state is read on the director's thread
// while a loader may fill the slot, so it is atomic and set last.
struct _bufferInfo {
  ALuint bufferId = 0;
  std::atomic<int> bufferState{kCDBufferEmpty};
  void* bufferData = nullptr;  // always empty: the engine keeps no copy of the samples
  ALenum format = 0;
  ALsizei sizeInBytes = 0;
  ALsizei frequencyInHertz = 0;
};

struct _sourceInfo {
  bool usable = false;
  ALuint sourceId = 0;
  ALuint attachedBufferId = 0;
};

struct _sourceGroup {
  int startIndex = 0;
  int currentIndex = 0;
  int totalSources = 0;
  bool enabled = false;  // the switched-off mark: set while the group does not play
  bool nonInterruptible = false;
  std::vector<int> sourceStatuses;  // source index * 2, plus 1 while locked
};

class CDSoundEngine : public platform::Object, public CDAudioInterruptProtocol {
 public:
  OBJECT_DECLARE_CLASS(CDSoundEngine)

  CDSoundEngine();
  // Opens OpenAL and generates the buffers and sources (see the .cpp).
  bool init();

  // Records the mixer rate for engines created afterwards.
  static void setMixerSampleRate(float sampleRate);

  // An OpenAL source id, kCDNoSourceResult or kCDMutedResult. The arguments'
  // ranges are preconditions (assertions); an engine that is not functioning
  // has no groups and answers kCDMutedResult for any group.
  ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
  void stopSound(ALuint sourceId);
  void stopSourceGroup(int sourceGroupId);
  void stopAllSounds();

  // Sound ids from CD_BUFFERS_LIMIT on are refused (logged, false).
  bool loadBuffer(int soundId, const std::string& filePath);
  bool loadBufferFromData(int soundId, void* soundData, ALenum format, ALsizei size, ALsizei freq);
  bool unloadBuffer(int soundId);
  // Loads the requests' files into their slots on an operation queue. The
  // loads belong to this engine: destroying it cancels those not yet done
  // and waits for the one under way.
  void loadBuffersAsynchronously(const std::vector<platform::Ptr<CDBufferLoadRequest>>& loadRequests);
  // What the engine's loaders reach it through.
  const std::shared_ptr<CDAsynchLoadLink>& asynchLoadLink() const { return asynchLoadLink_; }

  bool validateBufferId(int soundId);
  float bufferDurationInSeconds(int soundId);
  ALsizei bufferSizeInBytes(int soundId);
  ALsizei bufferFrequencyInHertz(int soundId);

  // Replaces the groups: counts of consecutive sources. Counts that are
  // negative or add up to more than sourceTotal are refused (false, old groups kept).
  bool defineSourceGroups(const int* sourceGroupDefinitions, unsigned int total);
  bool defineSourceGroups(const std::vector<platform::Value>& sourceGroupDefinitions);
  void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
  // YES switches the group off (it stops and plays nothing), NO on again.
  void setSourceGroupEnabled(int sourceGroupId, bool enabled);
  // YES while the group is switched off; NO (and a log line) for an invalid id.
  bool sourceGroupEnabled(int sourceGroupId);

  // A source locked for the caller with the sound attached, or null.
  platform::Ptr<CDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);

  // The engine side of CDSoundSource.
  bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);
  void _soundSourcePreRelease(CDSoundSource* soundSource);
  void _lockSource(int sourceIndex, bool lock);

  float masterGain();
  void setMasterGain(float gain);
  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  ALCcontext* openALContext() const { return context_; }
  int lastErrorCode() const { return lastErrorCode_; }
  bool functioning() const { return functioning_; }
  bool getGainWorks() const { return getGainWorks_; }
  int sourceTotal() const { return sourceTotal_; }
  unsigned int sourceGroupTotal() const { return sourceGroupTotal_; }
  int bufferTotal() const { return bufferTotal_.load(); }
  float asynchLoadProgress() const { return asynchLoadProgress_; }
  void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }

  // The OpenAL source id of an engine source index (0 when out of range).
  ALuint sourceIdForIndex(int sourceIndex) const;
  // A slot's state, for tests and tools; kCDBufferFailed when out of range.
  int bufferState(int soundId) const;

 protected:
  ~CDSoundEngine() override;

 private:
  bool initOpenAL();
  bool generateBuffers(int startIndex, int endIndex);
  void generateSources();
  bool setUpSourceGroups(const int* definitions, unsigned int total);
  bool resizeBuffers(int soundId);
  bool unloadBufferLocked(int soundId);
  // The slot of a sound id below bufferTotal.
  _bufferInfo& slot(int soundId) const {
    return bufferChunks_[soundId / CD_BUFFERS_INCREMENT][soundId % CD_BUFFERS_INCREMENT];
  }
  int getSourceIndexForSourceGroup(int sourceGroupId);
  void testGetGain();
  bool contextUsable() const;

  // The buffer table grows by whole chunks of slots that never move, so a
  // slot that the director's thread reads stays where it is while a loader
  // adds chunks; bufferTotal_ is raised only once the new slots are ready.
  std::unique_ptr<_bufferInfo[]> bufferChunks_[CD_BUFFERS_LIMIT / CD_BUFFERS_INCREMENT];
  std::atomic<int> bufferTotal_{0};
  std::shared_ptr<CDAsynchLoadLink> asynchLoadLink_;
  _sourceInfo sources_[CD_SOURCE_LIMIT];
  std::vector<_sourceGroup> sourceGroups_;
  ALCcontext* context_ = nullptr;
  ALCdevice* device_ = nullptr;
  unsigned int sourceGroupTotal_ = 0;
  float preMuteGain_ = 1.0f;
  std::mutex mutexBufferLoad_;
  std::mutex engineLock_;
  bool mute_ = false;
  bool enabled_ = false;
  int lastErrorCode_ = 0;
  bool functioning_ = false;
  std::atomic<float> asynchLoadProgress_{0.0f};  // written by a loader thread, read by anyone
  bool getGainWorks_ = false;
  int sourceTotal_ = 0;
};
