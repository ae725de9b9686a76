#pragma once
// The configuration client's tests against the loopback server: an app
// package that points the client at the server, and waiting for the client's
// requests to end.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "AdMenuManager.h"
#include "platform/Bundle.h"
#include "platform/TaskQueue.h"
#include "platform/Value.h"
#include "support/TempDir.h"

namespace adstest {

// Writes into `package` the app's Info.plist with its ad server at
// `baseAddress`, and makes `package` the app's resources. A binary Info.plist
// can carry every control character; XML cannot carry most of them (ESC).
inline void usePackagePointingAt(const testsupport::TempDir& package, const std::string& baseAddress,
                                 platform::Value::Format format = platform::Value::Format::XML) {
  auto info = platform::Value::fromFile(std::string(QUORVIN_SOURCE_DIR) + "/Resources/Info.plist");
  ASSERT_TRUE(info);
  platform::Value::Dictionary plist = info->asDictionary();
  platform::Value::Dictionary server = plist["Ad Server"].asDictionary();
  server["BaseURL"] = baseAddress;
  plist["Ad Server"] = server;
  ASSERT_TRUE(platform::Value(plist).writeToFile(package.file("Info.plist"), format));
  platform::Bundle::overrideResourcePath(package.path());
}

// Runs the main queue until the client `manager` gives has no request left
// (a minute at most, a limit only a hang reaches), then checks that it has
// none and is not downloading.
inline void settle(const std::function<AdMenuManager*()>& manager) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (manager()->netWorkQueue().unfinishedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    platform::mainQueue().waitForTask(0.05);
    platform::mainQueue().drain();
  }
  EXPECT_EQ(manager()->netWorkQueue().unfinishedCount(), 0u);
  EXPECT_FALSE(manager()->isDownLoadStatus());
}

}  // namespace adstest
