/*
 * Streams a file decoded with libsndfile through one OpenAL source and a small set of buffers, on
 * a context of the player's own created on the current output device. A thread per player tops the
 * queue up about every 20 ms, and serviceAllPlayers does the same from a loopback render. Each
 * operation holds the player's mutex and binds its context to the calling thread through Access.
 * The end of playback reaches the delegate from the main queue, found by id, so a player destroyed
 * meanwhile is skipped.
 */
#include "platform/AudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "platform/AudioContextScope.h"
#include "platform/AudioDevice.h"
#include "platform/TaskQueue.h"

namespace platform {
namespace {

// Live players by id: the decoding threads never retain their player, so a
// callback posted to the main queue finds its player here, or nothing when it
// is gone meanwhile.
std::mutex gRegistryMutex;
// Allocated once and never deleted, so it is still usable by players destroyed during static
// destruction.
std::unordered_map<uint64_t, AudioPlayer*>& registry() {
  static auto* players = new std::unordered_map<uint64_t, AudioPlayer*>();
  return *players;
}
// Ids start at 1: an id of 0 marks a player that was never registered, which the destructor skips.
uint64_t gNextId = 1;

Ptr<AudioPlayer> livePlayer(uint64_t id) {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  auto it = registry().find(id);
  return it == registry().end() ? nullptr : Ptr<AudioPlayer>(it->second);
}

}  // namespace

// Takes the player's mutex, then binds its context; members are destroyed in reverse order, so the
// context is unbound before the mutex is released.
class AudioPlayer::Access {
 public:
  explicit Access(const AudioPlayer& player) : lock_(player.mutex_), scope_(player.context_) {}

 private:
  std::unique_lock<std::mutex> lock_;
  AudioContextScope scope_;
};

Ptr<AudioPlayer> AudioPlayer::playerWithContentsOfFile(const std::string& path, std::string* error) {
  // On failure the caller gets null, and error, when given, says why.
  Ptr<AudioPlayer> player = Ptr<AudioPlayer>::adopt(new AudioPlayer());
  if (!player->open(path, error)) return nullptr;
  return player;
}

bool AudioPlayer::open(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    // The message follows an OSStatus-domain error description, with the reason and the path.
    if (error) *error = "Error Domain=NSOSStatusErrorDomain \"" + why + "\" (" + path + ")";
    return false;
  };
  path_ = path;
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!file_) return fail(sf_strerror(nullptr));
  // Only mono and stereo map onto the 16-bit OpenAL formats that queueNextBuffer uses.
  if (info.channels < 1 || info.channels > 2) return fail("unsupported channel count");
  if (info.samplerate <= 0) return fail("unsupported sample rate");
  channels_ = info.channels;
  rate_ = info.samplerate;
  fileFrames_ = info.frames;
  // Bound to whichever device is the output now; releaseDevice later finds the player by this
  // device.
  device_ = audioOutputDevice();
  context_ = device_ ? createAudioContext(device_) : nullptr;
  if (!context_) return fail("no audio output");
  AudioContextScope scope(context_);
  // Without thread-local contexts the scope binds nothing and the player cannot play.
  if (!scope.bound()) return fail("no audio output");
  // Clears any earlier error, so the check below reads only that of alGenSources.
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    source_ = 0;
    return fail("no audio source available");
  }
  alGenBuffers(kBufferCount, buffers_);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source_);
    source_ = 0;
    std::fill(std::begin(buffers_), std::end(buffers_), 0);
    return fail("no audio buffers available");
  }
  alSourcef(source_, AL_GAIN, volume_);
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);  // music is not placed in space
  // Every buffer starts free; queueNextBuffer takes from the back, and serviceLocked gives back
  // the processed ones.
  freeBuffers_.assign(std::begin(buffers_), std::end(buffers_));
  // One buffer of interleaved samples, also the discard area when a seek reads forward.
  scratch_.resize(static_cast<size_t>(kFramesPerBuffer) * channels_);
  {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    id_ = gNextId++;
    // Registered only once every resource exists, so serviceAllPlayers and releaseDevice never
    // meet a half-opened player.
    registry()[id_] = this;
  }
  AudioSession::sharedInstance().addInterruptionListener(this);
  // Started last, after all the state the loop reads.
  thread_ = std::thread([this] { threadLoop(); });
  return true;
}

AudioPlayer::~AudioPlayer() {
  if (id_) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    // Unregistered first, so pending finish callbacks and the loopback render no longer find this
    // player.
    registry().erase(id_);
  }
  // A joinable thread means open succeeded, which is also when the interruption listener was
  // added.
  if (thread_.joinable()) {
    AudioSession::sharedInstance().removeInterruptionListener(this);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex, so the thread, which waits holding it, cannot miss the flag between
      // its check and its wait.
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // OpenAL objects go only after the thread has stopped using them.
    releaseContextLocked();
  }
  if (file_) sf_close(file_);
}

void AudioPlayer::releaseContextLocked() {
  if (!context_) return;
  {
    AudioContextScope scope(context_);
    if (scope.bound() && source_) {
      alSourceStop(source_);
      alSourcei(source_, AL_BUFFER, 0);
      alDeleteSources(1, &source_);
      alDeleteBuffers(kBufferCount, buffers_);
      alGetError();
    }
  }
  // Destroyed even when it could not be bound; with source_ at 0, contextReady is false from now
  // on, so later calls on the player do nothing or fail.
  alcDestroyContext(context_);
  context_ = nullptr;
  source_ = 0;
  playing_ = false;
  queued_.clear();
  freeBuffers_.clear();
}

void AudioPlayer::releaseDevice(ALCdevice* device) {
  // The registry lock, then each player's lock: the same order as serviceAllPlayers.
  std::lock_guard<std::mutex> registryLock(gRegistryMutex);
  for (auto& [id, player] : registry()) {
    std::lock_guard<std::mutex> lock(player->mutex_);
    if (player->device_ == device) player->releaseContextLocked();
  }
}

void AudioPlayer::threadLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    // About 20 ms between top-ups; a queue holds 4 x 4096 frames (0.37 s at 44.1 kHz).
    wake_.wait_for(lock, std::chrono::milliseconds(20));
    if (quit_) break;
    // A paused or stopped player is left alone, and its context is not even bound.
    if (!playing_) continue;
    AudioContextScope scope(context_);
    serviceLocked();
  }
}

void AudioPlayer::serviceAllPlayers() {
  std::lock_guard<std::mutex> registryLock(gRegistryMutex);
  for (auto& [id, player] : registry()) {
    Access access(*player);
    if (player->playing_) player->serviceLocked();
  }
}

// Every al call on the source needs both a live source and the player's context current on this
// thread.
bool AudioPlayer::contextReady() const { return source_ && alcGetCurrentContext() == context_; }

void AudioPlayer::serviceLocked() {
  if (!contextReady()) return;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // Processed buffers leave the source in queue order, the order of queued_, so the front entry is
  // the one unqueued.
  while (processed-- > 0 && !queued_.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    queued_.pop_front();
    freeBuffers_.push_back(buffer);
  }
  if (!playing_) return;
  while (!freeBuffers_.empty() && queueNextBuffer()) {
  }
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return;
  if (!queued_.empty()) {
    alSourcePlay(source_);  // first start, or the stream ran dry and caught up
  } else if (exhausted_) {
    finishLocked();
  }
}

bool AudioPlayer::queueNextBuffer() {
  if (exhausted_) return false;
  // The file frame of the buffer's first sample, kept in queued_ for currentTimeLocked.
  int64_t start = decodeFrame_;
  sf_count_t filled = 0;
  bool restarted = false;
  while (filled < kFramesPerBuffer) {
    sf_count_t n = sf_readf_short(file_, scratch_.data() + filled * channels_, kFramesPerBuffer - filled);
    if (n > 0) {
      filled += n;
      decodeFrame_ += n;
      restarted = false;
      continue;
    }
    // End of this pass: start the next one, or stop decoding. A file that
    // gives nothing right after a restart is empty and ends too.
    if (loopsLeft_ == 0 || restarted || !seekLocked(0)) {
      exhausted_ = true;
      break;
    }
    if (loopsLeft_ > 0) --loopsLeft_;
    restarted = true;
    if (filled > 0) break;  // keep each buffer within one pass so positions stay exact
    // A restart before anything was read: the buffer begins at frame 0 of the new pass. With
    // 4096-frame buffers and a 10000-frame file, the third buffer holds frames 8192 to 9999 (1808
    // frames), and the next starts at 0.
    start = 0;
  }
  if (filled == 0) return false;
  ALuint buffer = freeBuffers_.back();
  freeBuffers_.pop_back();
  ALenum format = channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // The size in bytes: frames times channels times 2.
  alBufferData(buffer, format, scratch_.data(), static_cast<ALsizei>(filled * channels_ * sizeof(short)), rate_);
  alSourceQueueBuffers(source_, 1, &buffer);
  queued_.push_back({buffer, start, filled});
  return true;
}

bool AudioPlayer::seekLocked(int64_t frame) {
  if (sf_seek(file_, frame, SEEK_SET) < 0) {
    // Some decoders cannot seek: reopen and read up to the frame.
    SF_INFO info{};
    SNDFILE* again = sf_open(path_.c_str(), SFM_READ, &info);
    // When the file cannot be opened again, the old handle stays and the seek fails.
    if (!again) return false;
    sf_close(file_);
    file_ = again;
    for (int64_t skipped = 0; skipped < frame;) {
      sf_count_t n = sf_readf_short(file_, scratch_.data(), std::min<int64_t>(kFramesPerBuffer, frame - skipped));
      if (n <= 0) break;
      skipped += n;
    }
  }
  decodeFrame_ = frame;
  return true;
}

void AudioPlayer::dropQueueLocked() {
  if (contextReady()) {
    alSourceStop(source_);
    alSourceRewind(source_);           // back to the initial state: offsets count from 0 again
    alSourcei(source_, AL_BUFFER, 0);  // unqueues every buffer of a source that does not play
  }
  for (const Queued& q : queued_) freeBuffers_.push_back(q.buffer);
  queued_.clear();
}

double AudioPlayer::currentTimeLocked() const {
  // With nothing queued, or no usable source, the position is where decoding stands.
  if (queued_.empty() || !contextReady()) return static_cast<double>(decodeFrame_) / rate_;
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  int64_t remaining = offset;
  for (const Queued& q : queued_) {
    // AL_SAMPLE_OFFSET counts from the first queued buffer; walking the queue maps it to a file
    // frame. With buffers (start 8192, 1808 frames) and (start 0, 4096 frames), an offset of 2000
    // gives frame 192 of the second pass.
    if (remaining < q.frames) return static_cast<double>(q.startFrame + remaining) / rate_;
    remaining -= q.frames;
  }
  return static_cast<double>(decodeFrame_) / rate_;
}

void AudioPlayer::finishLocked() {
  playing_ = false;
  dropQueueLocked();
  // Rewinds and resets the loop count, so a later play starts a fresh pass.
  seekLocked(0);
  exhausted_ = false;
  loopsLeft_ = numberOfLoops_;
  // Only the id is captured: the callback runs later on the main queue and finds the player
  // through the registry.
  uint64_t id = id_;
  mainQueue().post([id] {
    if (Ptr<AudioPlayer> player = livePlayer(id)) {
      if (AudioPlayerDelegate* delegate = player->delegate()) delegate->audioPlayerDidFinishPlaying(player.get(), true);
    }
  });
}

bool AudioPlayer::prepareToPlay() {
  Access access(*this);
  if (!contextReady()) return false;
  // Fills the queue without starting the source; play starts it through serviceLocked.
  while (!freeBuffers_.empty() && queueNextBuffer()) {
  }
  return true;
}

bool AudioPlayer::play() {
  {
    Access access(*this);
    if (!contextReady()) return false;
    if (AudioSession::sharedInstance().isInterrupted()) {
      interrupted_ = true;  // endInterruption tells the delegate, which plays it then
      return false;
    }
    playing_ = true;
    interrupted_ = false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A paused source resumes here; serviceLocked starts a stopped one that has buffers.
    if (state == AL_PAUSED) alSourcePlay(source_);
    serviceLocked();
  }
  // Outside the lock; wakes the thread for a top-up now rather than after up to 20 ms.
  wake_.notify_all();
  // False when serviceLocked found the file already decoded with nothing queued and finished it.
  return isPlaying();
}

void AudioPlayer::pause() {
  Access access(*this);
  playing_ = false;
  // The queue stays, so play resumes at the same sample.
  if (contextReady()) alSourcePause(source_);
}

void AudioPlayer::stop() {
  Access access(*this);
  playing_ = false;
  // Rounded to the nearest frame; a later play resumes there from a fresh queue.
  int64_t frame = static_cast<int64_t>(currentTimeLocked() * rate_ + 0.5);
  dropQueueLocked();
  seekLocked(frame);
  exhausted_ = false;
}

bool AudioPlayer::isPlaying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playing_;
}

double AudioPlayer::currentTime() const {
  Access access(*this);
  return currentTimeLocked();
}

void AudioPlayer::setCurrentTime(double seconds) {
  Access access(*this);
  // A negative time gives 0 and, when the length is known, a time past the end gives the end.
  int64_t frame = std::max<int64_t>(0, static_cast<int64_t>(seconds * rate_));
  if (fileFrames_ > 0) frame = std::min(frame, fileFrames_);
  bool wasPaused = false;
  if (contextReady()) {
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    wasPaused = state == AL_PAUSED;
  }
  dropQueueLocked();
  seekLocked(frame);
  exhausted_ = false;
  // A playing player refills and restarts at once.
  if (playing_) {
    serviceLocked();
  } else if (wasPaused) {
    // Keep a paused player ready to continue from the new time.
    while (!freeBuffers_.empty() && queueNextBuffer()) {
    }
  }
}

double AudioPlayer::duration() const { return rate_ > 0 ? static_cast<double>(fileFrames_) / rate_ : 0.0; }

float AudioPlayer::volume() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

void AudioPlayer::setVolume(float volume) {
  Access access(*this);
  // Clamped to the range 0 to 1.
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (contextReady()) alSourcef(source_, AL_GAIN, volume_);
}

int AudioPlayer::numberOfLoops() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return numberOfLoops_;
}

void AudioPlayer::setNumberOfLoops(int loops) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Any negative count loops forever; setting it also resets the passes still to play.
  numberOfLoops_ = loops < 0 ? -1 : loops;
  loopsLeft_ = numberOfLoops_;
}

void AudioPlayer::setDelegate(AudioPlayerDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

AudioPlayerDelegate* AudioPlayer::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

void AudioPlayer::beginInterruption() {
  AudioPlayerDelegate* delegate;
  {
    Access access(*this);
    // Only a playing player is marked interrupted, so endInterruption tells the delegate only
    // about these, or about a play refused during an interruption.
    if (!playing_) return;
    playing_ = false;
    interrupted_ = true;
    if (contextReady()) alSourcePause(source_);
    delegate = delegate_;
  }
  // Called outside the lock, so the delegate may call back into the player.
  if (delegate) delegate->audioPlayerBeginInterruption(this);
}

void AudioPlayer::endInterruption() {
  AudioPlayerDelegate* delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!interrupted_) return;
    interrupted_ = false;
    delegate = delegate_;
  }
  if (delegate) delegate->audioPlayerEndInterruption(this);
}

}  // namespace platform
