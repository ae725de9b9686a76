/*
 * Keeps one process-wide manager behind a class lock. sharedManager builds it on demand in the
 * configured mode and posts kCDN_AudioManagerInitialised; initAsynchronously hands that creation
 * to a queued operation; end drops the shared reference. init sets the session category before it
 * creates the effects engine and the two long-audio channels. Mute and enabled are forwarded to
 * the engine and to every channel. An interruption deactivates the session and detaches the OpenAL
 * context; resuming reactivates the session with retries and reattaches the engine's context,
 * while resign and become-active pause or stop channels according to resignBehavior_.
 */
#include "CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "CDAsynchInitialiser.h"
#include "CDConfig.h"
#include "platform/Assert.h"
#include "platform/NotificationCenter.h"

OBJECT_DEFINE_CLASS(CDAudioManager, platform::Object)

namespace {

// The class lock: creation, configuration and the asynchronous start.
std::recursive_mutex& classLock() {
  // The lock is allocated on the heap and never freed, so it stays usable during static
  // destruction. It is recursive because initAsynchronously calls configure while holding it, and
  // the constructor locks it again while sharedManager holds it.
  static auto* lock = new std::recursive_mutex();
  return *lock;
}
CDAudioManager* gSharedManager = nullptr;  // owns one reference
int gConfiguredMode = kCDModeMusicIfNoOtherAudio;
bool gConfigured = false;
// Only initAsynchronously sets Initialising, and it does so only from Uninitialised; sharedManager
// sets Initialised each time it builds an instance.
int gManagerState = kCDManagerUninitialised;

// Reactivation gets up to ten further tries, each preceded by sleepFor(0.5).
constexpr int kReactivationAttempts = 10;
constexpr double kReactivationWait = 0.5;

}  // namespace

CDAudioManager* CDAudioManager::sharedManager() {
  std::lock_guard<std::recursive_mutex> lock(classLock());
  if (!gSharedManager) {
    // The mode is read only at creation, so configure after creation affects only the instance
    // built after a later end.
    int mode = gConfigured ? gConfiguredMode : kCDModeMusicIfNoOtherAudio;
    auto* manager = new CDAudioManager();
    // init runs before gSharedManager is set, which lets the constructor's singleton assertion see
    // null. The notification is posted under the recursive lock, so an observer on this thread
    // that calls sharedManager gets the new instance.
    manager->init(mode);
    gSharedManager = manager;
    gManagerState = kCDManagerInitialised;
    platform::NotificationCenter::defaultCenter().postNotification(kCDN_AudioManagerInitialised, nullptr);
  }
  return gSharedManager;
}

CDAudioManager* CDAudioManager::existingManager() {
  std::lock_guard<std::recursive_mutex> lock(classLock());
  return gSharedManager;
}

int CDAudioManager::sharedManagerState() {
  std::lock_guard<std::recursive_mutex> lock(classLock());
  return gManagerState;
}

void CDAudioManager::configure(int mode) {
  std::lock_guard<std::recursive_mutex> lock(classLock());
  gConfiguredMode = mode;
  gConfigured = true;
}

void CDAudioManager::initAsynchronously(int mode) {
  std::lock_guard<std::recursive_mutex> lock(classLock());
  // Only the first call made before any manager exists queues a creation. Repeat calls, or calls
  // after sharedManager has already built one, do nothing.
  if (gManagerState != kCDManagerUninitialised) return;
  gManagerState = kCDManagerInitialising;
  // configure runs before start while the lock is held, so the queued operation's sharedManager,
  // which must take the same lock, reads this mode.
  configure(mode);
  CDAsynchInitialiser::start();
}

void CDAudioManager::end() {
  CDAudioManager* manager;
  {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    manager = gSharedManager;
    gSharedManager = nullptr;
  }
  // The reference is released only after the lock is let go, so the teardown in the destructor
  // runs without the class lock held.
  if (manager) manager->release();
}

CDAudioManager::CDAudioManager() {
  std::lock_guard<std::recursive_mutex> lock(classLock());
  PLATFORM_ASSERT(gSharedManager == nullptr, "Attempted to allocate a second instance of a singleton.");
}

bool CDAudioManager::init(int mode) {
  // Registering as the session's delegate routes the beginInterruption and endInterruption
  // callbacks here.
  platform::AudioSession::sharedInstance().setDelegate(this);
  mode_ = mode;
  backgroundMusicCompletionSelector_.clear();
  isObservingAppEvents_ = false;
  mute_ = false;
  resigned_ = false;
  interrupted_ = false;
  enabled_ = true;
  // The category is in force before OpenAL opens.
  setMode(mode);
  soundEngine_ = platform::makeObject<CDSoundEngine>();
  soundEngine_->init();
  // Of the two channels, only channel 0 is flagged as background music, and that flag changes how
  // it replays after a player interruption.
  for (int i = 0; i < 2; ++i) {
    auto channel = platform::makeObject<CDLongAudioSource>();
    channel->setBackgroundMusic(i == 0);
    audioSourceChannels_.push_back(channel);
  }
  // backgroundMusic_ is a raw pointer into channel 0; the vector keeps that channel alive.
  backgroundMusic_ = audioSourceChannels_[0].get();
  backgroundMusic_->setDelegate(this);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, kCDN_BadAlContext, [this](const platform::Notification&) { badAlContextHandler(); });
  return true;
}

CDAudioManager::~CDAudioManager() {
  // The music is stopped before the channels and then the engine are dropped.
  stopBackgroundMusic();
  // The channels' players have contexts on the engine's device: they go first.
  backgroundMusic_ = nullptr;
  audioSourceChannels_.clear();
  soundEngine_.reset();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  audioSessionSetActive(false);
  platform::AudioSession& session = platform::AudioSession::sharedInstance();
  // The delegate is cleared only if it is still this, so a delegate set by a later manager is left
  // in place.
  if (session.delegate() == this) session.setDelegate(nullptr);
}

void CDAudioManager::setMode(int mode) {
  mode_ = mode;
  // For example, kCDModeMusicIfNoOtherAudio while another app is playing gives Ambient with music
  // off. In that case playBackgroundMusic loads the file but does not start it.
  switch (mode) {
    case kCDModeEffectsOnly:
      audioSessionCategory_ = platform::kAudioSessionCategoryAmbient;
      willPlayBackgroundMusic_ = false;
      break;
    case kCDModeEffectsAndMusic:
      audioSessionCategory_ = platform::kAudioSessionCategorySoloAmbient;
      willPlayBackgroundMusic_ = true;
      break;
    case kCDModePlayback:
      audioSessionCategory_ = platform::kAudioSessionCategoryPlayback;
      willPlayBackgroundMusic_ = true;
      break;
    case kCDModePlayAndRecord:
      audioSessionCategory_ = platform::kAudioSessionCategoryPlayAndRecord;
      willPlayBackgroundMusic_ = true;
      break;
    default:  // kCDModeMusicIfNoOtherAudio and anything unknown
      if (isOtherAudioPlaying()) {
        audioSessionCategory_ = platform::kAudioSessionCategoryAmbient;
        willPlayBackgroundMusic_ = false;
      } else {
        audioSessionCategory_ = platform::kAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
      }
      break;
  }
  // The category is applied on every call; a failure is only logged.
  audioSessionSetCategory(audioSessionCategory_);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
  std::string error;
  if (platform::AudioSession::sharedInstance().setActive(active, &error)) return true;
  CDLOG("Vesprel::CDAudioManager - Audio session set active %i failed with error %s", active ? 1 : 0, error.c_str());
  return false;
}

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
  std::string error;
  if (platform::AudioSession::sharedInstance().setCategory(category, &error)) return true;
  CDLOG("Vesprel::CDAudioManager - Audio session set category %s failed with error %s", category.c_str(),
        error.c_str());
  return false;
}

bool CDAudioManager::isOtherAudioPlaying() { return platform::AudioSession::sharedInstance().otherAudioIsPlaying(); }

bool CDAudioManager::isDeviceMuted() {
  std::optional<std::string> route = platform::AudioSession::sharedInstance().audioRoute();
  // A missing route or an empty route name both count as muted.
  return !route || route->empty();
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const {
  // Only channels 0 and 1 exist.
  PLATFORM_ASSERT(channel >= 0 && channel < static_cast<int>(audioSourceChannels_.size()),
                  "index beyond bounds of the audio channels");
  return audioSourceChannels_[channel].get();
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
  CDLongAudioSource* source = audioSourceForChannel(channel);
  // Loading channel 0 this way replaces the background music file.
  source->load(filePath);
  return source;
}

// --- background music ---

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) {
  if (backgroundMusic_) backgroundMusic_->load(filePath);
}

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
  if (!backgroundMusic_) return;
  backgroundMusic_->load(filePath);
  // loop true stores -1 loops and false stores 0. Either way the value is kept on the channel for
  // later loads.
  backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
  // When the mode forbids music or the manager is muted, the file is still loaded and rewound but
  // left silent.
  if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->play();
}

void CDAudioManager::stopBackgroundMusic() {
  if (backgroundMusic_) backgroundMusic_->stop();
}

void CDAudioManager::pauseBackgroundMusic() {
  if (backgroundMusic_) backgroundMusic_->pause();
}

void CDAudioManager::resumeBackgroundMusic() {
  if (backgroundMusic_ && willPlayBackgroundMusic_ && !mute_) backgroundMusic_->resume();
}

void CDAudioManager::rewindBackgroundMusic() {
  if (backgroundMusic_) backgroundMusic_->rewind();
}

bool CDAudioManager::isBackgroundMusicPlaying() const { return backgroundMusic_ && backgroundMusic_->isPlaying(); }

void CDAudioManager::setBackgroundMusicCompletionListener(platform::Object* listener, const std::string& selector) {
  backgroundMusicCompletionListener_ = listener;
  backgroundMusicCompletionSelector_ = selector;
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
  // A call goes out only when both a listener and a non-empty selector are set. Only a raw
  // listener pointer is held, so the listener must still be alive at this point.
  if (backgroundMusicCompletionListener_ && !backgroundMusicCompletionSelector_.empty()) {
    backgroundMusicCompletionListener_->performSelector(backgroundMusicCompletionSelector_,
                                                        platform::Purpose::Callback);
  }
}

// --- mute and enabled ---

void CDAudioManager::setMute(bool mute) {
  // The early return keeps repeated values from touching the engine or the channels.
  if (mute == mute_) return;
  mute_ = mute;
  if (soundEngine_) soundEngine_->setMute(mute);
  for (auto& channel : audioSourceChannels_) channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (soundEngine_) soundEngine_->setEnabled(enabled);
  for (auto& channel : audioSourceChannels_) channel->setEnabled(enabled);
}

// --- interruptions ---

void CDAudioManager::beginInterruption() { audioSessionInterrupted(); }
void CDAudioManager::endInterruption() { audioSessionResumed(); }

void CDAudioManager::audioSessionInterrupted() {
  // A repeated begin does nothing, and a resume without a begin is ignored, because
  // audioSessionResumed checks the same flag.
  if (interrupted_) return;
  interrupted_ = true;
  audioSessionSetActive(false);
  if (alcGetCurrentContext() != nullptr) {
    // Calling alGetError first clears any stale error, so a failure below is reported by
    // alcGetError alone.
    alGetError();
    if (!alcMakeContextCurrent(nullptr)) {
      CDLOG("Vesprel::CDAudioManager - Error making context current %x\n", alcGetError(nullptr));
    }
  }
}

void CDAudioManager::audioSessionResumed() {
  if (!interrupted_) return;
  interrupted_ = false;
  // There is one immediate try, then up to ten waits, each followed by a try. For example, a
  // success on the third retry costs three waits. If every try fails, the context is still
  // restored below.
  if (!audioSessionSetActive(true)) {
    CDLOG("Vesprel::CDAudioManager - Failure reactivating audio session, will try wait-try cycle");
    platform::AudioSession& session = platform::AudioSession::sharedInstance();
    for (int attempt = 0; attempt < kReactivationAttempts; ++attempt) {
      session.sleepFor(kReactivationWait);
      if (audioSessionSetActive(true)) break;
    }
  }
  ALCcontext* context = soundEngine_ ? soundEngine_->openALContext() : nullptr;
  // The engine's context is reattached only when none is current, so a context made current
  // elsewhere is left alone.
  if (alcGetCurrentContext() == nullptr && context) {
    if (!alcMakeContextCurrent(context)) {
      CDLOG("Vesprel::CDAudioManager - Error making context current%x\n", alcGetError(nullptr));
    }
  }
}

void CDAudioManager::badAlContextHandler() {
  // This acts only when an interruption began and no context is current, which is the state left
  // when the resume callback never arrived.
  if (interrupted_ && alcGetCurrentContext() == nullptr) {
    CDLOG("Vesprel::CDAudioManager - bad OpenAL context detected, attempting to resume audio session");
    audioSessionResumed();
  }
}

// --- resigning and becoming active ---

void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle) {
  // The observers are added at most once. A later call only changes the behaviour, and autoHandle
  // false never removes them.
  if (autoHandle && !isObservingAppEvents_) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, "UIApplicationWillResignActiveNotification",
                       [this](const platform::Notification&) { applicationWillResignActive(); });
    center.addObserver(this, "UIApplicationDidBecomeActiveNotification",
                       [this](const platform::Notification&) { applicationDidBecomeActive(); });
    center.addObserver(this, "UIApplicationWillTerminateNotification",
                       [this](const platform::Notification&) { applicationWillTerminate(); });
    isObservingAppEvents_ = true;
  }
  resignBehavior_ = resignBehavior;
}

void CDAudioManager::applicationWillResignActive() {
  resigned_ = true;
  // The Ambient category stays in force while the app is inactive; applicationDidBecomeActive
  // restores the mode's category through setMode.
  audioSessionSetCategory(platform::kAudioSessionCategoryAmbient);
  switch (resignBehavior_) {
    case kCDResignPause:
      for (auto& channel : audioSourceChannels_) {
        // Each channel records whether it was playing before it is stopped, so that only those
        // channels resume on becoming active.
        channel->setSystemPaused(channel->isPlaying());
        channel->stop();
      }
      break;
    case kCDResignStop:
      // kCDResignStop records nothing, so no channel resumes later.
      for (auto& channel : audioSourceChannels_) channel->stop();
      break;
    default:
      break;
  }
}

void CDAudioManager::applicationDidBecomeActive() {
  // Without a preceding resign, this neither touches the category nor resumes anything.
  if (!resigned_) return;
  resigned_ = false;
  // The category is recomputed here. If kCDModeMusicIfNoOtherAudio now finds other audio playing,
  // music is off, and channels that were paused stay stopped with their flag still set.
  setMode(mode_);
  if (resignBehavior_ == kCDResignPause && willPlayBackgroundMusic_) {
    for (auto& channel : audioSourceChannels_) {
      if (!channel->systemPaused()) continue;
      // resume plays even on a disabled channel.
      channel->resume();
      channel->setSystemPaused(false);
    }
  }
}

// Only channel 0 is stopped; channel 1 and the effects engine are left as they are.
void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }
