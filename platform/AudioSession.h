#pragma once
// The app's audio session: its category, whether it is active, what the rest
// of the system is doing with audio (another app playing, the output route)
// and interruptions (a call, an alarm). On the desktop nothing interrupts the
// game and no other app's audio is seen, unless a test injects it. Waits of
// the sound package go through sleepFor so that tests can replace the clock.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The session's categories, by their system names.
inline constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// Told when an interruption begins and ends (on the thread that reports it).
class AudioSessionDelegate {
 public:
  virtual ~AudioSessionDelegate() = default;
  virtual void beginInterruption() = 0;
  virtual void endInterruption() = 0;
};

class AudioSession {
 public:
  static AudioSession& sharedInstance();

  // The delegate is not owned; null removes it.
  void setDelegate(AudioSessionDelegate* delegate);
  AudioSessionDelegate* delegate() const;

  // False with a description in `error` when the session refuses.
  bool setCategory(const std::string& category, std::string* error = nullptr);
  std::string category() const;
  bool setActive(bool active, std::string* error = nullptr);
  bool isActive() const;

  // Whether another app plays audio now.
  bool otherAudioIsPlaying() const;
  // The current output route ("Speaker", "Headphone", ...); nullopt when the
  // system reports none.
  std::optional<std::string> audioRoute() const;

  // Between an interruption's begin and its end.
  bool isInterrupted() const;

  // Sleeps the calling thread (the clock tests replace).
  void sleepFor(double seconds) const;

  // Listeners besides the delegate (the audio players), told first on a begin
  // and last on an end. Not owned.
  void addInterruptionListener(AudioSessionDelegate* listener);
  void removeInterruptionListener(AudioSessionDelegate* listener);

  // --- injection for tests ---
  void setOtherAudioPlaying(bool playing);
  void setAudioRoute(std::optional<std::string> route);
  // The next `count` activation requests (setActive(true)) are refused.
  void refuseActivations(int count);
  // The next category requests are refused while set.
  void setRefuseCategory(bool refuse);
  // Replaces the sleep; an empty function restores the real one.
  void setSleeper(std::function<void(double)> sleeper);
  // Delivers an interruption's begin or end to the listeners and the delegate.
  void beginInterruption();
  void endInterruption();
  // Counts of requests, for tests.
  int activationRequests() const;
  // Back to the start state (keeps delegate and listeners).
  void reset();

 private:
  AudioSession();
  std::vector<AudioSessionDelegate*> receivers(bool begin) const;

  mutable std::mutex mutex_;
  AudioSessionDelegate* delegate_ = nullptr;
  std::vector<AudioSessionDelegate*> listeners_;
  std::string category_;
  bool active_ = false;
  bool interrupted_ = false;
  bool otherAudio_ = false;
  std::optional<std::string> route_;
  int refuseActivations_ = 0;
  bool refuseCategory_ = false;
  int activationRequests_ = 0;
  std::function<void(double)> sleeper_;
};

}  // namespace platform
