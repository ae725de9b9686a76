/*
 * Holds one platform player per loaded file; load replaces the player only when the path changes.
 * After each load it reapplies the channel's stored volume (or 0 while muted) and its loop count,
 * so those settings carry over to each new file. Transport calls pass through to the player and
 * report whether a player exists; only play checks enabled. The player's callbacks forward the
 * finish to the delegate, and after an interruption they replay the player unless it is the
 * background music and the manager's mode forbids music.
 */
#include "CDLongAudioSource.h"

#include "CDAudioManager.h"
#include "CDConfig.h"
#include "CDUtilities.h"

OBJECT_DEFINE_CLASS(CDLongAudioSource, platform::Object)

CDLongAudioSource::~CDLongAudioSource() {
  if (audioSourcePlayer_) {
    audioSourcePlayer_->setDelegate(nullptr);
    audioSourcePlayer_->stop();
  }
}

void CDLongAudioSource::load(const std::string& filePath) {
  if (state_ == kCDLongAudioLoaded && filePath == audioSourceFilePath_) {
    // When the same path is already loaded, the existing player is kept and just paused and
    // rewound.
    pause();
    rewind();
  } else {
    if (state_ == kCDLongAudioLoaded && audioSourcePlayer_) {
      // The delegate is cleared before the stop, so the old player can no longer call back into
      // this channel.
      audioSourcePlayer_->setDelegate(nullptr);
      audioSourcePlayer_->stop();
    }
    audioSourcePlayer_.reset();
    audioSourceFilePath_ = filePath;
    std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    std::string error;
    audioSourcePlayer_ = platform::AudioPlayer::playerWithContentsOfFile(path, &error);
    // On failure the path is kept and the player stays null, so every transport call returns false
    // until a later load succeeds.
    if (!audioSourcePlayer_) {
      CDLOG("Vesprel::CDLongAudioSource - Error initialising audio player: %s", error.c_str());
    } else {
      audioSourcePlayer_->prepareToPlay();
      audioSourcePlayer_->setDelegate(this);
      if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
    }
  }
  if (audioSourcePlayer_) {
    // A muted channel stays silent whatever it loads; unmuting gives the volume back.
    audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
    audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
  }
  // The state becomes loaded even when the player could not be made.
  state_ = kCDLongAudioLoaded;
}

bool CDLongAudioSource::play() {
  if (!enabled_) return false;
  // Clearing systemPaused here stops applicationDidBecomeActive from resuming a channel that the
  // caller has already restarted.
  systemPaused_ = false;
  return audioSourcePlayer_ && audioSourcePlayer_->play();
}

bool CDLongAudioSource::stop() {
  if (audioSourcePlayer_) audioSourcePlayer_->stop();
  return audioSourcePlayer_ != nullptr;
}

bool CDLongAudioSource::pause() {
  if (audioSourcePlayer_) audioSourcePlayer_->pause();
  return audioSourcePlayer_ != nullptr;
}

bool CDLongAudioSource::rewind() {
  if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0.0);
  return audioSourcePlayer_ != nullptr;
}

void CDLongAudioSource::resume() {
  if (audioSourcePlayer_) audioSourcePlayer_->play();
}

bool CDLongAudioSource::isPlaying() const {
  if (state_ == kCDLongAudioUnloaded || !audioSourcePlayer_) return false;
  return audioSourcePlayer_->isPlaying();
}

void CDLongAudioSource::setVolume(float volume) {
  volume_ = volume;
  // While muted, only the stored volume changes; setMute(false) applies it later.
  if (audioSourcePlayer_ && state_ == kCDLongAudioLoaded && !mute_) audioSourcePlayer_->setVolume(volume);
}

void CDLongAudioSource::setNumberOfLoops(int numberOfLoops) {
  if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(numberOfLoops);
  // The count is stored as well, so the next load applies it to the new player.
  numberOfLoops_ = numberOfLoops;
}

void CDLongAudioSource::setMute(bool mute) {
  if (mute == mute_) return;
  // For example, with volume 0.8, muting sets the player to 0 and unmuting gives it 0.8 again.
  if (audioSourcePlayer_) audioSourcePlayer_->setVolume(mute ? 0.0f : volume_);
  mute_ = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled_) {
    // Disabling pauses and rewinds the channel; enabling again does not start it.
    pause();
    rewind();
  }
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(platform::AudioPlayer*, bool) {
  // This reference keeps the channel alive for the whole callback, even if the delegate drops its
  // own reference.
  platform::Ptr<CDLongAudioSource> keep(this);
  if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(platform::AudioPlayer*) {}

void CDLongAudioSource::audioPlayerEndInterruption(platform::AudioPlayer* player) {
  // A background-music channel replays only when no manager exists or the manager's mode allows
  // music. Any other channel always replays.
  if (backgroundMusic_) {
    CDAudioManager* manager = CDAudioManager::existingManager();
    if (manager && !manager->willPlayBackgroundMusic()) return;
  }
  if (player) player->play();
}
