#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/TaskQueue.h"
#include "platform/URLOpener.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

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

// Web addresses go to xdg-open, here a stand-in first on PATH that notes its
// process id and arguments, runs until the test lets it go (as xdg-open runs
// the browser itself on a desktop without a desktop environment), then ends,
// failing for an address with "fail" in it. openURL returns while the
// stand-ins still run, each stand-in gets the address as its one argument and,
// of this process's descriptors, only the standard streams (the test holds an
// inheritable pair of connected sockets open meanwhile), a failure is logged
// once it ends, and every stand-in is reaped: no zombie of this process stays
// behind. Without an xdg-open to start, openURL logs and answers false.
TEST(URLOpener, WebAddressesOpenWithoutWaitingAndTheOpenerIsReaped) {
  using Clock = std::chrono::steady_clock;
  const auto waitUntil = [](const std::function<bool()>& done) {
    // Only a hang reaches the limit, which the stand-ins outlive.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
  };
  testsupport::TempDir dir;
  const std::string notes = dir.file("notes");
  std::filesystem::create_directory(notes);
  const std::string body =
      "printf '%s\\n%s\\n%s\\n' $$ $# \"$1\" >.$$\n"
      "(for fd in /proc/$$/fd/*; do echo \"${fd##*/} $(readlink \"$fd\")\"; done) >>.$$ && mv .$$ $$\n"
      "i=0; while [ ! -e .go ] && [ $i -lt 3600 ]; do sleep 0.05; i=$((i + 1)); done\n"
      "case \"$1\" in *fail*) exit 3 ;; esac\n";
  const std::string opener = dir.write("bin/xdg-open", "#!/bin/sh\ncd '" + notes + "'\n" + body);
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const std::string script = std::filesystem::canonical(opener).string();
  testsupport::ScopedEnv path("PATH", (dir.file("bin") + ":" + std::getenv("PATH")).c_str());
  testsupport::LogCapture log;
  int inherited[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, inherited), 0);

  const std::vector<std::string> urls = {"https://example.com/a?b=1&c='d e'", "http://example.com/fail"};
  for (const std::string& url : urls) EXPECT_TRUE(platform::URLOpener::shared().openURL(url)) << url;

  // Each stand-in's notes: its process id, its number of arguments, the first,
  // then its descriptors other than the standard streams and its own script.
  std::map<std::string, std::pair<std::string, std::string>> opened;
  std::map<std::string, std::vector<std::string>> extraDescriptors;
  ASSERT_TRUE(waitUntil([&] {
    opened.clear();
    for (const auto& entry : std::filesystem::directory_iterator(notes)) {
      if (entry.path().filename().string()[0] == '.') continue;
      std::ifstream in(entry.path());
      std::string pid, count, argument;
      std::getline(in, pid);
      std::getline(in, count);
      std::getline(in, argument);
      opened[argument] = {pid, count};
      extraDescriptors[argument].clear();
      for (std::string line; std::getline(in, line);) {
        const std::string fd = line.substr(0, line.find(' '));
        if (fd != "0" && fd != "1" && fd != "2" && line != fd + " " + script)
          extraDescriptors[argument].push_back(line);
      }
    }
    return opened.size() == urls.size();
  }));
  ASSERT_TRUE(opened.count(urls[0]) && opened.count(urls[1]));
  // Both still run (an opener that waited for them would have returned only
  // once they had ended, after three minutes); then they may end.
  for (const std::string& url : urls) {
    EXPECT_TRUE(std::filesystem::exists("/proc/" + opened[url].first)) << url << " did not wait for the test";
  }
  std::ofstream(notes + "/.go").close();
  for (const std::string& url : urls) {
    EXPECT_EQ(opened[url].second, "1") << url;
    EXPECT_EQ(extraDescriptors[url], std::vector<std::string>{}) << url;
    // A zombie keeps its /proc entry until it is reaped.
    const std::string proc = "/proc/" + opened[url].first;
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(proc); })) << url << " left a zombie";
  }
  EXPECT_TRUE(waitUntil([&] { return log.contains("URLOpener: xdg-open did not open " + urls[1]); })) << log.text();
  EXPECT_EQ(log.countContaining("did not open"), 1) << log.text();

  testsupport::ScopedEnv noOpener("PATH", dir.file("notes").c_str());
  EXPECT_FALSE(platform::URLOpener::shared().openURL(urls[0]));
  // The address without its query, which can carry identifiers.
  EXPECT_TRUE(log.contains("URLOpener: cannot run xdg-open for https://example.com/a")) << log.text();
  ::close(inherited[0]);
  ::close(inherited[1]);
}
