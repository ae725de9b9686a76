// Starting the audio manager and loading buffers on the sound package's
// operation queue.
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "CDAsynchBufferLoader.h"
#include "CDAudioManager.h"
#include "CDSoundEngine.h"
#include "SoundTestSupport.h"
#include "platform/NotificationCenter.h"

using namespace soundtest;

namespace {

// Fixture for the loader tests: temporary tone files, a gate that can hold the sound queue, and
// cleanup after every test.
class CDAsynchTest : public SoundTest {
 protected:
  // Holds the sound queue until release(), so that what is queued behind it
  // runs only after the test has done what it wants first.
  void holdTheQueue() {
    // The operation blocks the queue's worker until release() sets released_. Waiting with a
    // predicate also covers a release that happens before the wait begins.
    CDAsynchBufferLoader::soundQueue().addOperation([this] {
      std::unique_lock<std::mutex> lock(holdMutex_);
      holdWake_.wait(lock, [this] { return released_; });
    });
  }
  // The flag is set under the mutex and the waiter is notified after the lock is dropped.
  void release() {
    {
      std::lock_guard<std::mutex> lock(holdMutex_);
      released_ = true;
    }
    holdWake_.notify_all();
  }
  // Writes a mono, 16-bit, 22050 Hz, 400 Hz sine WAV into the test's directory and returns its
  // path. Reusing a name overwrites the file.
  std::string tone(const std::string& name, double seconds = 0.1) {
    std::string path = dir_.file(name);
    writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, sine(400, seconds, 22050));
    return path;
  }

  // Guards released_ for holdTheQueue() and release().
  std::mutex holdMutex_;
  std::condition_variable holdWake_;
  // Stays false until release() is called.
  bool released_ = false;

  // Waiting until the queue is idle comes before removing the observer. Otherwise a late
  // completion notification could reach a callback that holds references to the finished test's
  // locals.
  void TearDown() override {
    CDAsynchBufferLoader::waitUntilIdle();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    SoundTest::TearDown();
  }
};

}  // namespace

TEST_F(CDAsynchTest, BufferLoadsFillTheirSlotsAndReportTheEnd) {
  CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
  std::vector<platform::Ptr<CDBufferLoadRequest>> requests;
  for (int i = 0; i < 3; ++i) {
    std::string path = dir_.file("a" + std::to_string(i) + ".wav");
    writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, sine(400, 0.1, 22050));
    // The three valid files get ids 10 to 12.
    requests.push_back(platform::makeObject<CDBufferLoadRequest>(10 + i, path));
  }
  // Id 70 points at a file that was never written, so that request fails.
  requests.push_back(platform::makeObject<CDBufferLoadRequest>(70, dir_.file("missing.wav")));
  std::thread::id postedOn;
  int posted = 0;
  // The observer counts completion notifications and records which thread posted them.
  platform::NotificationCenter::defaultCenter().addObserver(this, kCDN_AsynchLoadComplete,
                                                            [&](const platform::Notification&) {
                                                              ++posted;
                                                              postedOn = std::this_thread::get_id();
                                                            });
  engine->loadBuffersAsynchronously(requests);
  CDAsynchBufferLoader::waitUntilIdle();
  // The whole batch gives exactly one notification, even though one request failed.
  EXPECT_EQ(posted, 1);
  EXPECT_NE(postedOn, std::this_thread::get_id()) << "posted on the loader's thread";
  // Progress reaches 1 once the batch is done.
  EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
  for (int i = 10; i < 13; ++i) EXPECT_TRUE(engine->validateBufferId(i)) << i;
  // Id 70 lies beyond the table, so the table grew to 80 even though its file failed.
  EXPECT_EQ(engine->bufferTotal(), 80) << "the missing file's slot still grew the table";
  EXPECT_EQ(engine->bufferState(70), kCDBufferFailed);

  // An empty batch still posts a completion and leaves progress at 1.
  engine->loadBuffersAsynchronously({});
  CDAsynchBufferLoader::waitUntilIdle();
  EXPECT_EQ(posted, 2);
  EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
}

TEST_F(CDAsynchTest, TheDirectorReadsTheTableWhileALoaderGrowsIt) {
  // Worked size: 0.5 s × 22050 samples × 2 bytes = 22050 bytes, which is what bufferSizeInBytes(0)
  // is expected to report.
  std::string first = tone("first.wav", 0.5);
  std::string grow = tone("grow.wav", 0.01);
  // Every request lies beyond the table, so each one grows it; a few engines
  // in a row give the reads many growths to meet.
  std::vector<platform::Ptr<CDBufferLoadRequest>> requests;
  // Ids run from CD_BUFFERS_START up to CD_BUFFERS_LIMIT in steps of CD_BUFFERS_INCREMENT.
  for (int id = CD_BUFFERS_START; id < CD_BUFFERS_LIMIT; id += CD_BUFFERS_INCREMENT) {
    requests.push_back(platform::makeObject<CDBufferLoadRequest>(id, grow));
  }
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Ending the manager makes each round start with a new engine and a table of the initial size.
    CDAudioManager::end();
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    // Buffer 0 is loaded synchronously first, so the reads below have something to check while the
    // table grows.
    ASSERT_TRUE(engine->loadBuffer(0, first));
    engine->loadBuffersAsynchronously(requests);
    // The reads keep going only while the queue still has operations, so they overlap the growth.
    for (int reads = 0; CDAsynchBufferLoader::soundQueue().operationCount() > 0; ++reads) {
      for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(engine->validateBufferId(0));
        ASSERT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.5f);
        ASSERT_EQ(engine->bufferSizeInBytes(0), 22050);
      }
      // A result below kCDMutedResult means a source was given. Stopping it returns the source
      // before the next pass.
      ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
      ASSERT_LT(source, kCDMutedResult);
      engine->stopSound(source);
    }
    CDAsynchBufferLoader::waitUntilIdle();
    // After all rounds of growth, the table should reach CD_BUFFERS_LIMIT and the last id should
    // be valid.
    EXPECT_EQ(engine->bufferTotal(), CD_BUFFERS_LIMIT);
    EXPECT_TRUE(engine->validateBufferId(CD_BUFFERS_LIMIT - CD_BUFFERS_INCREMENT));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.5f);
  }
}

TEST_F(CDAsynchTest, EndingTheEngineDuringALoadLeavesTheNextOneSounding) {
  // Starting the simple engine also brings up the manager whose sound engine is read next.
  SimpleAudioEngine::sharedEngine();
  CDSoundEngine* old = CDAudioManager::sharedManager()->soundEngine();
  // The queue is held so the load below cannot start before the engine is ended.
  holdTheQueue();
  std::vector<platform::Ptr<CDBufferLoadRequest>> requests;
  // Id 100 is beyond the table, so if that load ran it would grow the table.
  for (int id : {0, 1, 2, 100}) requests.push_back(platform::makeObject<CDBufferLoadRequest>(id, tone("t.wav")));
  int completions = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, kCDN_AsynchLoadComplete,
                                                            [&](const platform::Notification&) { ++completions; });
  old->loadBuffersAsynchronously(requests);

  // The engine is ended while the old engine's load is still waiting in the queue.
  SimpleAudioEngine::end();
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
  // The gate is released only after the new engine exists, so the old load runs against it.
  release();
  CDAsynchBufferLoader::waitUntilIdle();

  // A cancelled load must not post a completion notification.
  EXPECT_EQ(completions, 0) << "a cancelled load reports no end";
  EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
  // The table is still at CD_BUFFERS_START, so the old request for id 100 never grew it.
  EXPECT_EQ(engine->bufferTotal(), CD_BUFFERS_START) << "the old loader left the new table alone";
  for (int id : {0, 1, 2}) EXPECT_EQ(engine->bufferState(id), kCDBufferEmpty) << id;
  // The new engine plays an effect, and a short render gives audible output.
  EXPECT_LT(sae->playEffect("GameWin.wav"), kCDMutedResult);
  EXPECT_GT(render(0.1).rms(), 0.01);
}

TEST_F(CDAsynchTest, EndingTheEngineWaitsForTheFileUnderWay) {
  SimpleAudioEngine::sharedEngine();
  CDSoundEngine* old = CDAudioManager::sharedManager()->soundEngine();
  // The loader's first file is missing: the engine's log line about it stops
  // the loader inside that request for a while, and tells the test it is there.
  std::mutex mutex;
  std::condition_variable wake;
  bool inside = false;
  std::chrono::steady_clock::time_point requestDone;
  std::vector<std::string> lines;
  // On the first "Buffer data is null!" line, the sink wakes the test and then sleeps 100 ms with
  // the lock released. It stamps requestDone afterwards. Releasing the lock lets the woken test
  // thread go on to end the engine during the sleep.
  platform::setLogSink([&](const std::string& line) {
    std::unique_lock<std::mutex> lock(mutex);
    lines.push_back(line);
    // Later lines, and every line after the first match, are only recorded.
    if (inside || line.find("Buffer data is null!") == std::string::npos) return;
    inside = true;
    wake.notify_all();
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lock.lock();
    requestDone = std::chrono::steady_clock::now();
  });
  std::vector<platform::Ptr<CDBufferLoadRequest>> requests;
  requests.push_back(platform::makeObject<CDBufferLoadRequest>(0, dir_.file("first-missing.wav")));
  requests.push_back(platform::makeObject<CDBufferLoadRequest>(1, dir_.file("second-missing.wav")));
  old->loadBuffersAsynchronously(requests);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Waits until the loader is inside the first request.
    wake.wait(lock, [&] { return inside; });
  }
  // Called while the loader is still sleeping inside the first request.
  SimpleAudioEngine::end();
  auto ended = std::chrono::steady_clock::now();
  CDAsynchBufferLoader::waitUntilIdle();
  // The sink is removed before the checks, so no further log line touches these locals.
  platform::setLogSink(nullptr);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_LE(requestDone.time_since_epoch().count(), ended.time_since_epoch().count())
      << "the engine went only after the file under way";
  // A default time point counts 0, so a non-zero value shows the sink really stamped it.
  EXPECT_NE(requestDone.time_since_epoch().count(), 0);
  // Only one open failure is expected, which means the second request was skipped once the engine
  // ended.
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.find("AudioFileOpenURL FAILED") != std::string::npos; }),
      1)
      << "the second file was never tried";
}

TEST_F(CDAsynchTest, ALoaderLoadsThroughItsOwnContextWhateverIsCurrent) {
  // A second engine, with an OpenGL context of its own.
  auto other = platform::makeObject<CDSoundEngine>();
  ASSERT_TRUE(other->init());
  CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
  ASSERT_NE(engine->openALContext(), other->openALContext());
  // The other engine's context is made current before the load starts.
  alcMakeContextCurrent(other->openALContext());
  engine->loadBuffersAsynchronously({platform::makeObject<CDBufferLoadRequest>(5, tone("five.wav", 0.5))});
  CDAsynchBufferLoader::waitUntilIdle();
  // The loader must leave the current context as it found it.
  EXPECT_EQ(alcGetCurrentContext(), other->openALContext()) << "the loader left the current context alone";

  // The engine's own context is made current again so the sound can play through it.
  alcMakeContextCurrent(engine->openALContext());
  ASSERT_TRUE(engine->validateBufferId(5));
  EXPECT_LT(engine->playSound(5, 0, 1.0f, 0.0f, 1.0f, false), kCDMutedResult);
  // An RMS above 0.1 shows the tone landed in this engine's buffer 5.
  EXPECT_GT(render(0.1).rms(), 0.1) << "the audio went into this engine's buffer";
  // Destroying the other engine is expected to leave the engine's context current.
  other.reset();
  EXPECT_EQ(alcGetCurrentContext(), engine->openALContext()) << "an engine's teardown gives the current context back";
}

// The manager state is process-wide and never goes back to uninitialised, so
// the start is checked in a process of its own.
TEST_F(CDAsynchTest, AsynchronousStartCreatesTheManagerOnce) {
  // The threadsafe style re-runs the test binary in the child process instead of forking a process
  // that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failures are reported by exit code and stderr, because gtest assertions in the child never
  // reach the parent. std::_Exit skips static destructors and atexit handlers.
  auto startTwice = [] {
    auto check = [](bool ok, const char* what) {
      if (ok) return;
      std::fprintf(stderr, "failed: %s\n", what);
      std::fflush(stderr);
      std::_Exit(1);
    };
    check(CDAudioManager::sharedManagerState() == kCDManagerUninitialised, "a new process starts uninitialised");
    // The call returns before the start is done, but the state has already changed.
    CDAudioManager::initAsynchronously(kCDModeEffectsOnly);
    check(CDAudioManager::sharedManagerState() != kCDManagerUninitialised, "the start is under way at once");
    // Waits until the queue's worker has created the manager.
    CDAsynchBufferLoader::waitUntilIdle();
    CDAudioManager* manager = CDAudioManager::existingManager();
    check(manager != nullptr, "the worker created the manager");
    check(manager->mode() == kCDModeEffectsOnly, "in the mode asked for");
    check(CDAudioManager::sharedManagerState() == kCDManagerInitialised, "initialised");
    // A second start is ignored, so the mode stays effects-only.
    CDAudioManager::initAsynchronously(kCDModePlayback);  // a second start does nothing
    CDAsynchBufferLoader::waitUntilIdle();
    check(CDAudioManager::existingManager() == manager, "the same manager");
    check(manager->mode() == kCDModeEffectsOnly, "its mode unchanged");
    CDAudioManager::end();
    // After end() the state is no longer uninitialised, so no new start happens.
    CDAudioManager::initAsynchronously(kCDModePlayback);  // not uninitialised any more: nothing
    CDAsynchBufferLoader::waitUntilIdle();
    check(CDAudioManager::existingManager() == nullptr, "no start after the first");
    std::fprintf(stderr, "started once\n");
    std::fflush(stderr);
    std::_Exit(0);
  };
  // Passes only if the child exits with code 0 and prints "started once".
  EXPECT_EXIT(startTwice(), ::testing::ExitedWithCode(0), "started once");
}
