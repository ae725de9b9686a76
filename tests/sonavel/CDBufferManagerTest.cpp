// Sound ids for file paths: first come, first numbered; failed and released
// ids are reused last-in first-out.
#include "CDBufferManager.h"
#include "CDSoundEngine.h"
#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

// Checks how CDBufferManager hands out integer sound ids for file paths over a freshly initialised
// CDSoundEngine, and when the engine holds a valid buffer for an id. New paths take the next
// unused id and known paths keep theirs. Ids from failed loads or released paths are handed out
// again, most recently freed first.
class CDBufferManagerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    engine_ = platform::makeObject<CDSoundEngine>();
    engine_->init();
    manager_ = platform::makeObject<CDBufferManager>();
    manager_->initWithEngine(engine_.get());
    for (int i = 0; i < 6; ++i) {
      files_.push_back(dir_.file("e" + std::to_string(i) + ".wav"));
      writeSound(files_.back(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, sine(300 + 50 * i, 0.05, 22050));
    }
  }
  void TearDown() override {
    // The buffer manager goes first because SetUp bound it to the engine's pointer.
    manager_.reset();
    engine_.reset();
    SoundTest::TearDown();
  }
  platform::Ptr<CDSoundEngine> engine_;
  platform::Ptr<CDBufferManager> manager_;
  std::vector<std::string> files_;
};

}  // namespace

TEST_F(CDBufferManagerTest, NewFilesGetTheNextIdsAndKnownFilesKeepTheirs) {
  EXPECT_EQ(manager_->bufferForFile(files_[0], true), 0);
  EXPECT_EQ(manager_->bufferForFile(files_[1], true), 1);
  EXPECT_EQ(manager_->bufferForFile(files_[2], true), 2);
  EXPECT_EQ(manager_->bufferForFile(files_[1], true), 1);
  EXPECT_TRUE(engine_->validateBufferId(2));
  // With create false an unknown path returns -1 and draws no id, so files_[3] still gets 3.
  EXPECT_EQ(manager_->bufferForFile(files_[3], false), -1) << "create NO neither loads nor draws";
  EXPECT_EQ(manager_->bufferForFile(files_[3], true), 3);
}

TEST_F(CDBufferManagerTest, FailedLoadsGiveTheirIdBack) {
  EXPECT_EQ(manager_->bufferForFile(files_[0], true), 0);
  // Each failed load draws the next id and gives it back, so files_[1] and files_[2] still get 1
  // and 2.
  EXPECT_EQ(manager_->bufferForFile(dir_.file("missing.wav"), true), -1);
  EXPECT_EQ(manager_->bufferForFile(files_[1], true), 1);
  EXPECT_EQ(manager_->bufferForFile(dir_.file("missing.wav"), true), -1);
  EXPECT_EQ(manager_->bufferForFile(dir_.file("missing.wav"), true), -1);
  EXPECT_EQ(manager_->bufferForFile(files_[2], true), 2);
}

TEST_F(CDBufferManagerTest, ReleasedIdsAreReusedLastInFirstOut) {
  for (int i = 0; i < 6; ++i) ASSERT_EQ(manager_->bufferForFile(files_[i], true), i);
  manager_->releaseBufferForFile(files_[2]);
  manager_->releaseBufferForFile(files_[5]);
  // Releasing an unknown path changes nothing; 2 then 5 were freed, so 5 is handed out again
  // before 2.
  manager_->releaseBufferForFile(dir_.file("never-loaded.wav"));
  EXPECT_FALSE(engine_->validateBufferId(2));
  EXPECT_EQ(manager_->bufferForFile(files_[2], false), -1);
  EXPECT_EQ(manager_->bufferForFile(files_[5], true), 5);
  EXPECT_EQ(manager_->bufferForFile(files_[2], true), 2);
  EXPECT_TRUE(engine_->validateBufferId(2));
}
