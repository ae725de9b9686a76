// Blocks sent from a worker to the director's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Support/CCDirectorThreadDispatch.h"
#include "platform/Log.h"
#include "support/LogCapture.h"

namespace {

// Runs the director's side: drains its queue until `done` is set.
void runDirectorUntil(const std::atomic<bool>& done) {
  // The sixty-second deadline ends the loop even if the worker never sets done, so a hung dispatch
  // fails the test instead of stalling it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    // Waits briefly for a task, then drains the queue, so the worker's blocks run on this thread.
    CCThreadDispatch::directorThread().waitForTask(0.01);
    CCThreadDispatch::directorThread().drain();
  }
}

// An empty object type, so the test has something to retain and pass along with the block.
class TaggedObject : public platform::Object {};

}  // namespace

TEST(BlockDispatch, AWaitedBlockHasRunOnTheDirectorThreadWhenTheCallReturns) {
  auto& director = CCThreadDispatch::directorThread();
  director.setOwnerThread(std::this_thread::get_id());
  const auto directorId = std::this_thread::get_id();

  std::atomic<bool> ran{false}, ranWhenReturned{false}, ranOnDirector{false}, done{false};
  std::thread worker([&] {
    // The block lives on the worker's stack; the dispatch keeps a copy.
    auto block = [&] {
      ranOnDirector = std::this_thread::get_id() == directorId;
      ran = true;
    };
    CCThreadDispatch::performBlock(director, block, true);
    ranWhenReturned = ran.load();
    done = true;
  });
  // The worker's waited call returns only after its block runs, so this thread has to drain until
  // done before joining.
  runDirectorUntil(done);
  worker.join();
  EXPECT_TRUE(ranWhenReturned);
  EXPECT_TRUE(ranOnDirector);
}

TEST(BlockDispatch, WithoutWaitingTheCallReturnsFirstAndTheObjectTravelsWithTheBlock) {
  auto& director = CCThreadDispatch::directorThread();
  director.setOwnerThread(std::this_thread::get_id());
  testsupport::LogCapture log;

  auto object = platform::makeObject<TaggedObject>();
  std::atomic<platform::Object*> received{nullptr};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    CCThreadDispatch::performBlock(
        director, [&](platform::Object* o) { received = o; }, object.get(), false);
    returned = true;
  });
  // The worker is joined before any drain: a call that does not wait returns without the director
  // running anything.
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(received.load(), nullptr);   // nothing runs before the director drains
  // Two holds: the test's pointer and the one kept with the pending block.
  EXPECT_EQ(object->retainCount(), 2u);  // the holder keeps the object

  // Draining runs the block and drops the holder's reference; the last log line shows the holder
  // being deallocated.
  director.drain();
  EXPECT_EQ(received.load(), object.get());
  EXPECT_EQ(object->retainCount(), 1u);
  const std::vector<std::string> lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Tessarin: deallocing <CCObjectWith2Params", 0), 0u) << lines.back();
}

TEST(BlockDispatch, SentFromTheDirectorThreadAndWaitedForItRunsAtOnce) {
  auto& director = CCThreadDispatch::directorThread();
  director.setOwnerThread(std::this_thread::get_id());
  bool ran = false;
  // Sent from the owner thread with waiting on, the block is expected to have run when the call
  // returns, with no drain.
  CCThreadDispatch::performBlock(
      director, [&] { ran = true; }, true);
  EXPECT_TRUE(ran);
}
