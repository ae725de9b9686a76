#pragma once
// The one sound interface the game uses: effects named by file, one looping
// background track, mute, an enabled switch and two volumes. A thin singleton
// over the audio manager (which owns the engine and the music channels) and a
// buffer manager that loads each effect file on first use.

#include <mutex>
#include <string>

#include "CDAudioInterruptProtocol.h"
#include "CDBufferManager.h"
#include "CDConfig.h"
#include "CDSoundSource.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CDAudioManager;
class CDSoundEngine;

class SimpleAudioEngine : public platform::Object, public CDAudioInterruptProtocol {
 public:
  OBJECT_DECLARE_CLASS(SimpleAudioEngine)

  // The shared facade, created on first use (with the audio manager).
  static SimpleAudioEngine* sharedEngine();
  // Releases the facade, the manager and the buffer manager; the next
  // sharedEngine builds everything anew.
  static void end();

  // Asserts "Attempted to allocate a second instance of a singleton." when a
  // shared instance exists.
  SimpleAudioEngine();
  bool init();

  void preloadBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying();
  bool willPlayBackgroundMusic();

  // An OpenAL source id, kCDNoSourceResult or kCDMutedResult (also for a file
  // that cannot be loaded; it is tried again on the next call).
  uint32_t playEffect(const std::string& filePath);
  uint32_t playEffect(const std::string& filePath, float pitch, float pan, float gain);
  void stopEffect(uint32_t soundId);
  void preloadEffect(const std::string& filePath);
  void unloadEffect(const std::string& filePath);
  // A locked source with the file's sound, or null.
  platform::Ptr<CDSoundSource> soundSourceForFile(const std::string& filePath);

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;
  float backgroundMusicVolume();
  void setBackgroundMusicVolume(float volume);
  float effectsVolume();
  void setEffectsVolume(float volume);

  CDBufferManager* bufferManager() const { return bufferManager_.get(); }

 protected:
  ~SimpleAudioEngine() override;

 private:
  CDAudioManager* am_ = nullptr;          // the manager's singleton owns it
  CDSoundEngine* soundEngine_ = nullptr;  // owned by the manager
  platform::Ptr<CDBufferManager> bufferManager_;
  bool mute_ = false;
  bool enabled_ = true;
};
