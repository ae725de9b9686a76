// The HTTP client against the loopback server: results arrive on the main
// queue, error bodies are never written, caps and resume keep files sound,
// and a stalled server never holds up the thread that drains the queue.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Digest.h"
#include "platform/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace {

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResult;
using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Bytes that differ along the whole file, so a misplaced resume shows.
std::string pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 997) & 0xff);
  return data;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start(root_.path()));
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  }

  // Runs the request and drains the main queue until its result arrives.
  // Runs the main queue until `done`; the limit is reached only by a hang.
  static bool pumpUntil(const std::function<bool()>& done, double limitSeconds = 60) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done() && Clock::now() < deadline) {
      platform::mainQueue().waitForTask(0.05);
      platform::mainQueue().drain();
    }
    return done();
  }

  HttpResult fetch(HttpRequest request) {
    std::optional<HttpResult> result;
    request.completion = [&](const HttpResult& r) { result = r; };
    client_.start(std::move(request));
    EXPECT_TRUE(pumpUntil([&] { return result.has_value(); })) << "no result";
    return result.value_or(HttpResult{});
  }

  HttpRequest download(const std::string& path, size_t cap, bool resume = false) {
    HttpRequest request;
    request.url = server_.url(path);
    request.destinationPath = files_.file("target");
    request.maxBytes = cap;
    request.allowResume = resume;
    return request;
  }
  std::string target() const { return files_.file("target"); }
  std::string temporary() const { return files_.file("target.download"); }

  testsupport::TempDir root_;
  testsupport::TempDir files_;
  testsupport::LoopbackHttpServer server_;
  HttpClient client_;
};

TEST_F(HttpClientTest, InMemoryAnswersByStatusAndScheme) {
  root_.write("reply.xml", "<ADS/>");
  struct Case {
    std::string url;
    bool succeeded;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {server_.url("/reply.xml"), true, 200, "<ADS/>"},
      {server_.url("/redirect/reply.xml"), true, 200, "<ADS/>"},
      {server_.url("/status/404/reply.xml"), false, 404, ""},
      {server_.url("/status/500/reply.xml"), false, 500, ""},
      {server_.url("/cut/3/reply.xml"), false, 200, ""},
      {"file://" + root_.file("reply.xml"), false, 0, ""},
      {"ftp://127.0.0.1/reply.xml", false, 0, ""},
      {"/api/get.php?id=1", false, 0, ""},
      {"http://127.0.0.1:" + std::to_string(testsupport::LoopbackHttpServer::closedPort()) + "/x", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    HttpRequest request;
    request.url = c.url;
    const HttpResult result = fetch(request);
    EXPECT_EQ(result.succeeded, c.succeeded) << result.error;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.succeeded, result.error.empty());
  }
}

TEST_F(HttpClientTest, RedirectOnlyToHttpOrHttps) {
  root_.write("reply.xml", "<ADS/>");
  struct Case {
    std::string to;
    bool succeeded;
  };
  const Case cases[] = {
      {server_.url("/reply.xml"), true},
      {"file://" + root_.file("reply.xml"), false},
      {"ftp://127.0.0.1/reply.xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    HttpRequest request;
    request.url = server_.url("/location?to=" + c.to);
    const HttpResult result = fetch(request);
    EXPECT_EQ(result.succeeded, c.succeeded) << result.error;
    EXPECT_EQ(result.body, c.succeeded ? "<ADS/>" : "");
  }
}

TEST_F(HttpClientTest, DownloadIsMovedIntoPlaceOnlyWhenCompleteAndSound) {
  root_.write("list.plist", pattern(5000));
  struct Case {
    std::string path;
    size_t cap;
    bool succeeded;
    int status;
  };
  const Case cases[] = {
      {"/list.plist", 64 * 1024, true, 200},
      {"/status/404/list.plist", 64 * 1024, false, 404},
      {"/status/500/list.plist", 64 * 1024, false, 500},
      {"/list.plist", 4999, false, 200},  // over the cap
      {"/cut/1000/list.plist", 64 * 1024, false, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
    std::filesystem::remove(target());
    const HttpResult result = fetch(download(c.path, c.cap));
    EXPECT_EQ(result.succeeded, c.succeeded) << result.error;
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(std::filesystem::exists(target()), c.succeeded);
    if (c.succeeded) {
      EXPECT_EQ(readFile(target()), pattern(5000));
    }
    EXPECT_FALSE(std::filesystem::exists(temporary()));
  }
}

TEST_F(HttpClientTest, ResumeContinuesAppendsRestartsOrFinds) {
  const std::string whole = pattern(300 * 1024);
  root_.write("resources.zip", whole);
  const std::string expected = platform::md5Hex(whole);
  struct Case {
    const char* name;
    std::string partial;  // what the temporary file holds before
    std::string path;
    int status;
    size_t cap;
  };
  const Case cases[] = {
      {"206 appends", whole.substr(0, 100 * 1024), "/resources.zip", 206, whole.size()},
      // The whole resource again: the cap counts it alone, not on top of the old data.
      {"200 restarts", std::string(100 * 1024, 'x'), "/norange/resources.zip", 200, whole.size()},
      {"416 on the whole file is done", whole, "/resources.zip", 416, whole.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(target());
    std::ofstream(temporary(), std::ios::binary) << c.partial;
    const HttpResult result = fetch(download(c.path, c.cap, true));
    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(platform::md5Hex(readFile(target())), expected);
    EXPECT_FALSE(std::filesystem::exists(temporary()));
  }
}

TEST_F(HttpClientTest, FailedResumableDownloadKeepsItsPartialDataButNotOverTheCap) {
  const std::string whole = pattern(200 * 1024);
  root_.write("resources.zip", whole);
  // Cut short: the temporary file keeps what arrived for the next attempt.
  HttpResult cut = fetch(download("/cut/50000/resources.zip", platform::HttpLimits::kArchive, true));
  EXPECT_FALSE(cut.succeeded);
  EXPECT_FALSE(std::filesystem::exists(target()));
  EXPECT_EQ(readFile(temporary()), whole.substr(0, 50000));
  // An error page leaves it as it was.
  for (const char* error : {"/status/404/resources.zip", "/status/503/resources.zip"}) {
    HttpResult refused = fetch(download(error, platform::HttpLimits::kArchive, true));
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(readFile(temporary()), whole.substr(0, 50000)) << error;
  }
  // The next attempt resumes from it.
  HttpResult resumed = fetch(download("/resources.zip", platform::HttpLimits::kArchive, true));
  ASSERT_TRUE(resumed.succeeded) << resumed.error;
  EXPECT_EQ(resumed.status, 206);
  EXPECT_EQ(platform::md5Hex(readFile(target())), platform::md5Hex(whole));
  // Over the cap, even as a resume: the temporary file goes.
  std::filesystem::remove(target());
  std::ofstream(temporary(), std::ios::binary) << whole.substr(0, 1000);
  HttpResult over = fetch(download("/resources.zip", 100 * 1024, true));
  EXPECT_FALSE(over.succeeded);
  EXPECT_FALSE(std::filesystem::exists(temporary()));
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(HttpClientTest, CancelledRequestsNeverComplete) {
  root_.write("image.png", "png");
  int completions = 0;
  HttpRequest slow;
  slow.url = server_.url("/stall/1/image.png");
  slow.userInfo["RequestID"] = 5000;
  slow.completion = [&](const HttpResult&) { ++completions; };
  HttpRequest other = slow;
  other.userInfo["RequestID"] = 0;
  const uint64_t first = client_.start(slow);
  client_.start(slow);
  const uint64_t kept = client_.start(other);
  EXPECT_TRUE(client_.cancel(first));
  EXPECT_FALSE(client_.cancel(first));
  EXPECT_EQ(client_.cancelMatching("RequestID", 5000), 1u);
  EXPECT_EQ(client_.cancelMatching("RequestID", 7), 0u);
  const HttpResult result = [&] {
    HttpRequest probe;
    probe.url = server_.url("/stall/2/image.png");
    return fetch(probe);
  }();
  EXPECT_TRUE(result.succeeded);
  // Every request has ended once none is unfinished (a request leaves the list
  // where its completion is called); on a busy machine the kept one may end
  // after the probe, so the test waits for that state rather than a time.
  EXPECT_TRUE(pumpUntil([&] { return client_.unfinishedCount() == 0; }));
  EXPECT_EQ(completions, 1);  // only the request that was not cancelled
  EXPECT_FALSE(client_.cancel(kept));
  EXPECT_EQ(client_.unfinishedCount(), 0u);
}

// A server that takes every connection and never answers: the thread that
// starts the requests and drains the queue goes on, frame after frame, while
// the server holds all of them (a client that waited on the server would
// only come back once the requests failed), and the failures arrive through
// the queue once the server hangs up.
TEST_F(HttpClientTest, StalledServerDelaysNoFrame) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 64), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/reply.xml";

  // As many as the client runs at once, each of which would wait minutes.
  std::vector<std::optional<HttpResult>> results(20);
  const auto arrived = [&] {
    return std::count_if(results.begin(), results.end(), [](const auto& r) { return r.has_value(); });
  };
  for (size_t i = 0; i < results.size(); ++i) {
    HttpRequest request;
    request.url = url;
    request.stallTimeout = 120;
    request.totalTimeout = 120;
    request.completion = [&results, i](const HttpResult& r) { results[i] = r; };
    client_.start(request);
  }
  // Frames until the server holds every request.
  std::vector<int> held;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (held.size() < results.size() && Clock::now() < deadline) {
    platform::mainQueue().waitForTask(0.01);
    platform::mainQueue().drain();
    for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0;) held.push_back(fd);
  }
  EXPECT_EQ(held.size(), results.size());
  EXPECT_EQ(arrived(), 0) << "a frame came only after requests had failed";

  for (int fd : held) ::close(fd);
  ::close(listener);
  while (arrived() < long(results.size()) && Clock::now() < deadline + std::chrono::seconds(60)) {
    platform::mainQueue().waitForTask(0.05);
    platform::mainQueue().drain();
  }
  EXPECT_EQ(arrived(), long(results.size()));
  for (const auto& r : results) EXPECT_FALSE(r && r->succeeded);
}

}  // namespace
