#pragma once
// The sound package's root: a process-wide singleton that chooses the audio
// session's category by mode, owns the effects engine and two long-audio
// channels (channel 0 is the background music), forwards mute and enabled to
// them, plays the background music under the mode's rules, and keeps the
// session and the OpenAL context alive across audio interruptions.

#include <mutex>
#include <string>
#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "CDLongAudioSource.h"
#include "CDSoundEngine.h"
#include "platform/AudioSession.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

enum : int {
  kCDModeEffectsOnly = 0,
  kCDModeEffectsAndMusic = 1,
  kCDModeMusicIfNoOtherAudio = 2,
  kCDModePlayback = 3,
  kCDModePlayAndRecord = 4,
};

enum : int { kCDResignIgnore = 0, kCDResignPause = 1, kCDResignStop = 2 };

enum : int { kCDManagerUninitialised = 0, kCDManagerInitialising = 1, kCDManagerInitialised = 2 };

class CDAudioManager : public platform::Object,
                       public CDLongAudioSourceDelegate,
                       public CDAudioInterruptProtocol,
                       private platform::AudioSessionDelegate {
 public:
  OBJECT_DECLARE_CLASS(CDAudioManager)

  // The shared instance, created on first use in the configured mode
  // (kCDModeMusicIfNoOtherAudio when none was configured).
  static CDAudioManager* sharedManager();
  // The shared instance when one exists; never creates it.
  static CDAudioManager* existingManager();
  static int sharedManagerState();
  // Records the mode for the manager's creation; an existing manager is not changed.
  static void configure(int mode);
  // Creates the manager on an operation queue (only while uninitialised).
  static void initAsynchronously(int mode);
  // Releases the shared instance; the next sharedManager builds a new one.
  static void end();

  // Asserts "Attempted to allocate a second instance of a singleton." when a
  // shared instance exists.
  CDAudioManager();
  bool init(int mode);

  void setMode(int mode);
  bool audioSessionSetActive(bool active);
  bool audioSessionSetCategory(const std::string& category);
  bool isOtherAudioPlaying();
  bool isDeviceMuted();

  CDSoundEngine* soundEngine() const { return soundEngine_.get(); }
  CDLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
  bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
  int mode() const { return mode_; }
  const std::string& audioSessionCategory() const { return audioSessionCategory_; }
  CDLongAudioSource* audioSourceForChannel(int channel) const;
  CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

  void preloadBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  // The listener (not retained) performs `selector`, registered for
  // Purpose::Callback, when the background music finishes.
  void setBackgroundMusicCompletionListener(platform::Object* listener, const std::string& selector);

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;

  // The audio session's interruption callbacks.
  void beginInterruption() override;
  void endInterruption() override;
  void audioSessionInterrupted();
  void audioSessionResumed();
  // Observer of "kCDN_BadAlContext".
  void badAlContextHandler();
  bool interrupted() const { return interrupted_; }

  void setResignBehavior(int resignBehavior, bool autoHandle);
  void applicationWillResignActive();
  void applicationDidBecomeActive();
  void applicationWillTerminate();

 protected:
  ~CDAudioManager() override;

 private:
  platform::Ptr<CDSoundEngine> soundEngine_;
  CDLongAudioSource* backgroundMusic_ = nullptr;  // channel 0, owned through audioSourceChannels_
  std::vector<platform::Ptr<CDLongAudioSource>> audioSourceChannels_;
  std::string audioSessionCategory_;
  int mode_ = kCDModeMusicIfNoOtherAudio;
  std::string backgroundMusicCompletionSelector_;
  platform::Object* backgroundMusicCompletionListener_ = nullptr;  // not owned
  bool willPlayBackgroundMusic_ = false;
  bool mute_ = false;
  bool resigned_ = false;
  bool interrupted_ = false;
  bool enabled_ = true;
  bool isObservingAppEvents_ = false;
  int resignBehavior_ = kCDResignIgnore;
};
