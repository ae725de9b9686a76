#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/TaskQueue.h"

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenter, DeliversInOrderFiltersBySenderAndSurvivesRemovalDuringPost) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int tokenA = 0, tokenB = 0, tokenC = 0;
  platform::Ptr<platform::Object> sender = platform::makeObject<platform::Object>();
  center.addObserver(&tokenA, "Ping", [&](const Notification& n) {
    calls.push_back(n.userInfo == platform::Value(platform::Value::Dictionary{{"k", 7}}) ? "A:7" : "A:?");
    center.removeObserver(&tokenB);  // B must not be called any more, even in this post
    center.addObserver(&tokenC, "Ping", [&](const Notification&) { calls.push_back("C"); });
  });
  center.addObserver(&tokenB, "Ping", [&](const Notification&) { calls.push_back("B"); });
  center.addObserver(&tokenA, "OnlyFromSender", [&](const Notification&) { calls.push_back("S"); }, sender.get());

  center.postNotification("Ping", nullptr, platform::Value::Dictionary{{"k", 7}});
  EXPECT_EQ(calls, (std::vector<std::string>{"A:7"}));
  center.postNotification("OnlyFromSender", nullptr);
  center.postNotification("OnlyFromSender", sender.get());
  EXPECT_EQ(calls.back(), "S");
  EXPECT_EQ(calls.size(), 2u);

  center.removeObserver(&tokenA);
  calls.clear();
  center.postNotification("Ping");
  EXPECT_EQ(calls, (std::vector<std::string>{"C"}));
}

TEST(TaskQueue, BackgroundResultsComeBackOnTheOwningThread) {
  platform::TaskQueue queue;
  queue.setOwnerThread(std::this_thread::get_id());
  std::thread::id ranOn;
  std::atomic<bool> waited{false};
  std::thread worker([&] {
    queue.postAndWait([&] { ranOn = std::this_thread::get_id(); });
    waited = true;
  });
  while (!waited) {
    queue.waitForTask(0.01);
    queue.drain();
  }
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  int direct = 0;
  queue.postAndWait([&] { direct = 1; });  // on the owner: runs at once
  EXPECT_EQ(direct, 1);
}

TEST(OperationQueue, SerialQueueRunsInOrderOffTheCallingThreadAndCancels) {
  platform::OperationQueue queue(1);
  std::vector<int> order;
  std::atomic<bool> offThread{true};
  auto caller = std::this_thread::get_id();
  for (int i = 0; i < 20; ++i)
    queue.addOperation([&, i] {
      if (std::this_thread::get_id() == caller) offThread = false;
      order.push_back(i);
    });
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(offThread);

  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  queue.addOperation([&] {
    started = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++ran;
  });
  for (int i = 0; i < 5; ++i) queue.addOperation([&] { ++ran; });
  // Cancelling reaches only the operations not yet running, however long the
  // first one took to start.
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  queue.cancelAllOperations();
  release = true;
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(queue.operationCount(), 0u);
}
