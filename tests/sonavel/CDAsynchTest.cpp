// Starting the audio manager and loading buffers on the sound package's
// operation queue.
#include <thread>

#include "CDAsynchBufferLoader.h"
#include "CDAudioManager.h"
#include "CDSoundEngine.h"
#include "SoundTestSupport.h"
#include "platform/NotificationCenter.h"

using namespace soundtest;

namespace {

class CDAsynchTest : public SoundTest {
 protected:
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
    requests.push_back(platform::makeObject<CDBufferLoadRequest>(10 + i, path));
  }
  requests.push_back(platform::makeObject<CDBufferLoadRequest>(70, dir_.file("missing.wav")));
  std::thread::id postedOn;
  int posted = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, kCDN_AsynchLoadComplete,
                                                            [&](const platform::Notification&) {
                                                              ++posted;
                                                              postedOn = std::this_thread::get_id();
                                                            });
  engine->loadBuffersAsynchronously(requests);
  CDAsynchBufferLoader::waitUntilIdle();
  EXPECT_EQ(posted, 1);
  EXPECT_NE(postedOn, std::this_thread::get_id()) << "posted on the loader's thread";
  EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
  for (int i = 10; i < 13; ++i) EXPECT_TRUE(engine->validateBufferId(i)) << i;
  EXPECT_EQ(engine->bufferTotal(), 80) << "the missing file's slot still grew the table";
  EXPECT_EQ(engine->bufferState(70), kCDBufferFailed);

  engine->loadBuffersAsynchronously({});
  CDAsynchBufferLoader::waitUntilIdle();
  EXPECT_EQ(posted, 2);
  EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
}

TEST_F(CDAsynchTest, AsynchronousStartCreatesTheManagerOnce) {
  CDAudioManager::end();
  // Only an uninitialised package starts asynchronously; the state is process-wide.
  if (CDAudioManager::sharedManagerState() == kCDManagerUninitialised) {
    CDAudioManager::initAsynchronously(kCDModeEffectsOnly);
    EXPECT_NE(CDAudioManager::sharedManagerState(), kCDManagerUninitialised);
    CDAsynchBufferLoader::waitUntilIdle();
    ASSERT_NE(CDAudioManager::existingManager(), nullptr);
    EXPECT_EQ(CDAudioManager::existingManager()->mode(), kCDModeEffectsOnly);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerInitialised);
    CDAudioManager::end();
  }
  CDAudioManager::initAsynchronously(kCDModePlayback);  // not uninitialised any more: nothing
  CDAsynchBufferLoader::waitUntilIdle();
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
}
