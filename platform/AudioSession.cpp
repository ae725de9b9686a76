/*
 * Keeps the process-wide audio session's state behind one mutex, and the test hooks change what
 * the queries report. Each accessor locks mutex_ for just its own read or write. An interruption
 * sets its flags first and then tells the listeners and the delegate outside the lock, from a
 * copied list built by receivers. sleepFor likewise runs the injected sleeper outside the lock.
 */
#include "platform/AudioSession.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

AudioSession& AudioSession::sharedInstance() {
  static AudioSession* session = new AudioSession();  // lives for the process
  return *session;
}

// The start state is set in one place, reset, shared by construction and by tests.
AudioSession::AudioSession() { reset(); }

void AudioSession::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  category_ = kAudioSessionCategorySoloAmbient;
  active_ = false;
  interrupted_ = false;
  otherAudio_ = false;
  route_ = "Speaker";
  refuseActivations_ = 0;
  refuseCategory_ = false;
  activationRequests_ = 0;
  sleeper_ = nullptr;
}

void AudioSession::setDelegate(AudioSessionDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

AudioSessionDelegate* AudioSession::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

bool AudioSession::setCategory(const std::string& category, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (refuseCategory_) {
    if (error) *error = "Error Domain=NSOSStatusErrorDomain Code=560161140 \"category refused\"";
    return false;
  }
  category_ = category;
  return true;
}

std::string AudioSession::category() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return category_;
}

// Only activation can be refused; deactivation always succeeds and is not counted.
bool AudioSession::setActive(bool active, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (active) {
    // Counted before the refusal check, so refused attempts count too: after refuseActivations(2),
    // three setActive(true) calls fail, fail, succeed, and activationRequests() returns 3.
    ++activationRequests_;
    if (refuseActivations_ > 0) {
      --refuseActivations_;
      if (error) *error = "Error Domain=NSOSStatusErrorDomain Code=561015905 \"session activation failed\"";
      return false;
    }
  }
  active_ = active;
  return true;
}

bool AudioSession::isActive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return active_;
}

bool AudioSession::isInterrupted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return interrupted_;
}

bool AudioSession::otherAudioIsPlaying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return otherAudio_;
}

std::optional<std::string> AudioSession::audioRoute() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return route_;
}

// The sleeper is copied under the lock and called after it is released, so a sleep never blocks
// other session calls. A sleeper that calls back into the session does not deadlock on the
// non-recursive mutex.
void AudioSession::sleepFor(double seconds) const {
  std::function<void(double)> sleeper;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sleeper = sleeper_;
  }
  if (sleeper) {
    sleeper(seconds);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

void AudioSession::addInterruptionListener(AudioSessionDelegate* listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.push_back(listener);
}

void AudioSession::removeInterruptionListener(AudioSessionDelegate* listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AudioSession::setOtherAudioPlaying(bool playing) {
  std::lock_guard<std::mutex> lock(mutex_);
  otherAudio_ = playing;
}

void AudioSession::setAudioRoute(std::optional<std::string> route) {
  std::lock_guard<std::mutex> lock(mutex_);
  route_ = std::move(route);
}

void AudioSession::refuseActivations(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseActivations_ = count;
}

void AudioSession::setRefuseCategory(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseCategory_ = refuse;
}

void AudioSession::setSleeper(std::function<void(double)> sleeper) {
  std::lock_guard<std::mutex> lock(mutex_);
  sleeper_ = std::move(sleeper);
}

int AudioSession::activationRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return activationRequests_;
}

// Returns a copy, so receivers run without the lock held and may add or remove listeners without
// disturbing the loop that notifies them.
std::vector<AudioSessionDelegate*> AudioSession::receivers(bool begin) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<AudioSessionDelegate*> all = listeners_;
  if (delegate_) {
    if (begin) {
      all.push_back(delegate_);
    } else {
      all.insert(all.begin(), delegate_);
    }
  }
  return all;
}

void AudioSession::beginInterruption() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // State changes before any receiver is told, so a receiver that asks isInterrupted or isActive
    // already sees the interruption.
    active_ = false;  // the system deactivates an interrupted session
    interrupted_ = true;
  }
  for (AudioSessionDelegate* receiver : receivers(true)) receiver->beginInterruption();
}

void AudioSession::endInterruption() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // active_ stays false after the end; the session is active again only once someone calls
    // setActive(true).
    interrupted_ = false;
  }
  for (AudioSessionDelegate* receiver : receivers(false)) receiver->endInterruption();
}

}  // namespace platform
