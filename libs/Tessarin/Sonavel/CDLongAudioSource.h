#pragma once
// One channel for long audio (the background music): plays a file through the
// platform's music player, streaming it from disk instead of decoding it into
// memory. The channel keeps its own volume, loop count, mute and enabled
// switch and applies them to every file it loads.

#include <string>

#include "CDAudioInterruptProtocol.h"
#include "CDPropertyModifier.h"
#include "platform/AudioPlayer.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CDLongAudioSource;

enum : int { kCDLongAudioUnloaded = 0, kCDLongAudioLoaded = 1 };

// Told about a new file and the end of playing; both optional.
class CDLongAudioSourceDelegate {
 public:
  virtual ~CDLongAudioSourceDelegate() = default;
  virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* /*audioSource*/) {}
  virtual void cdAudioSourceFileDidChange(CDLongAudioSource* /*audioSource*/) {}
};

class CDLongAudioSource : public platform::Object,
                          public platform::AudioPlayerDelegate,
                          public CDAudioInterruptProtocol,
                          public CDAudioTransportProtocol {
 public:
  OBJECT_DECLARE_CLASS(CDLongAudioSource)

  CDLongAudioSource() = default;

  // Loads the file (the path already loaded is paused and rewound instead).
  // A file the player cannot open is logged and leaves a silent channel.
  void load(const std::string& filePath);
  // Plays while enabled.
  bool play() override;
  bool stop() override;
  bool pause() override;
  bool rewind() override;
  // Plays whether or not the channel is enabled.
  void resume();
  bool isPlaying() const;

  float volume() const { return volume_; }
  void setVolume(float volume);
  int numberOfLoops() const { return numberOfLoops_; }
  void setNumberOfLoops(int numberOfLoops);

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  CDLongAudioSourceDelegate* delegate() const { return delegate_; }
  void setDelegate(CDLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
  bool backgroundMusic() const { return backgroundMusic_; }
  void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
  bool systemPaused() const { return systemPaused_; }
  void setSystemPaused(bool paused) { systemPaused_ = paused; }
  int state() const { return state_; }
  platform::AudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
  const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }

  // The player's callbacks.
  void audioPlayerDidFinishPlaying(platform::AudioPlayer* player, bool successfully) override;
  void audioPlayerBeginInterruption(platform::AudioPlayer* player) override;
  void audioPlayerEndInterruption(platform::AudioPlayer* player) override;

 protected:
  ~CDLongAudioSource() override;

 private:
  platform::Ptr<platform::AudioPlayer> audioSourcePlayer_;
  std::string audioSourceFilePath_;
  int numberOfLoops_ = 0;
  float volume_ = 1.0f;
  CDLongAudioSourceDelegate* delegate_ = nullptr;  // not owned
  bool mute_ = false;
  bool enabled_ = true;
  bool backgroundMusic_ = false;
  bool systemPaused_ = false;
  int state_ = kCDLongAudioUnloaded;
};
