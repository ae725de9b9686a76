#pragma once
// The music player: plays one audio file (WAV, MP3, ...) from disk without
// decoding it whole. An OpenAL streaming source is fed by libsndfile on a
// decoding thread of the player's own; the delegate's callbacks arrive on the
// director's thread (through platform::mainQueue()), interruption callbacks on
// the thread that reports the interruption.
//
// Each player has an OpenAL context of its own on the system's output device
// (audioOutputDevice), made current only on the thread that uses it for as
// long as it does: the effects' listener gain and mute, and which context is
// current for everyone, leave the music alone. A player asked to play during
// an audio interruption starts when the interruption ends.

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioSession.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

namespace platform {

class AudioPlayer;

class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer* /*player*/, bool /*successfully*/) {}
  virtual void audioPlayerBeginInterruption(AudioPlayer* /*player*/) {}
  virtual void audioPlayerEndInterruption(AudioPlayer* /*player*/) {}
};

class AudioPlayer : public Object, private AudioSessionDelegate {
 public:
  // A player for the file, or null with a description in `error` (missing or
  // undecodable file, more than two channels, no output device).
  static Ptr<AudioPlayer> playerWithContentsOfFile(const std::string& path, std::string* error = nullptr);

  // Fills the stream's first buffers; play does it when not done.
  bool prepareToPlay();
  // Plays from the current time. True when playing afterwards; during an
  // interruption false, and the player starts when the interruption ends.
  bool play();
  // Pauses; play continues where it stopped.
  void pause();
  // Stops and gives up the queued audio; the current time stays.
  void stop();
  bool isPlaying() const;

  // Seconds from the start of the file.
  double currentTime() const;
  void setCurrentTime(double seconds);
  double duration() const;

  float volume() const;
  void setVolume(float volume);
  // -1 endless, 0 once, n: n more times after the first.
  int numberOfLoops() const;
  void setNumberOfLoops(int loops);

  int numberOfChannels() const { return channels_; }
  int sampleRate() const { return rate_; }
  const std::string& path() const { return path_; }

  // Not owned; null removes it.
  void setDelegate(AudioPlayerDelegate* delegate);
  AudioPlayerDelegate* delegate() const;

  // Tops up every live player's stream now (the loopback renderer calls it
  // before each slice it mixes).
  static void serviceAllPlayers();
  // Every player on the device gives up its context and falls silent (the
  // device is about to close).
  static void releaseDevice(ALCdevice* device);

 private:
  AudioPlayer() = default;
  ~AudioPlayer() override;
  bool open(const std::string& path, std::string* error);
  void threadLoop();
  // Each of these runs with mutex_ held; all but releaseContextLocked with
  // the player's context current on the calling thread (an AudioContextScope).
  void releaseContextLocked();
  bool contextReady() const;
  void serviceLocked();
  bool queueNextBuffer();
  void dropQueueLocked();
  bool seekLocked(int64_t frame);
  double currentTimeLocked() const;
  void finishLocked();

  void beginInterruption() override;
  void endInterruption() override;

  // The player's lock, with its context current on the calling thread.
  class Access;

  struct Queued {
    ALuint buffer;
    int64_t startFrame;
    int64_t frames;
  };

  static constexpr int kBufferCount = 4;
  static constexpr int kFramesPerBuffer = 4096;

  std::string path_;
  uint64_t id_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool quit_ = false;

  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  int64_t fileFrames_ = 0;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;  // owned; null once the device went
  ALuint source_ = 0;
  ALuint buffers_[kBufferCount] = {};
  std::vector<ALuint> freeBuffers_;
  std::deque<Queued> queued_;
  std::vector<short> scratch_;

  int64_t decodeFrame_ = 0;  // file frame the next decode starts at
  int loopsLeft_ = 0;        // passes still to start after this one; -1 endless
  bool exhausted_ = false;   // every pass decoded
  bool playing_ = false;
  bool interrupted_ = false;
  float volume_ = 1.0f;
  int numberOfLoops_ = 0;
  AudioPlayerDelegate* delegate_ = nullptr;  // not owned
};

}  // namespace platform
