// The readers of property lists, keyed archives and a peer's frames: an XML
// property list whose document type declares attributes, the achievement
// cache naming one long string from every achievement, and a peer that sends
// empty frames as fast as the link takes them while the main loop is slow.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "GameKitHelper.h"
#include "LoadAttack.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PeerConnection.h"
#include "platform/TaskQueue.h"
#include "platform/Value.h"
#include "tests/multiplayer/PeerTestSupport.h"

using platform::Value;

LOAD_ATTACK(XmlPlistDtdAttributes,
            "an XML property list whose DTD internal subset declares 65,500 attributes (1 MiB)") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist [<!ATTLIST plist";
  for (int i = 0; i < 65500; ++i) xml += " a" + std::to_string(i) + " CDATA \"\"";
  xml += ">]>\n<plist version=\"1.0\"><dict/></plist>\n";
  attack::measure([&] { (void)Value::fromPlistData(xml.data(), xml.size()); });
}

LOAD_ATTACK(AchievementCacheSharedString,
            "the achievement cache: 2,000 achievements naming one 400 KB string by reference (495 KB)") {
  // $objects: "$null", the root dictionary, its class, the achievement class,
  // the long string, then a key and an achievement for each entry.
  constexpr uint64_t kCount = 2000, kFirstEntry = 5;
  auto uid = [](uint64_t n) { return Value(Value::Uid{n}); };
  Value::Array objects{
      "$null", Value(),
      Value::Dictionary{{"$classname", "NSMutableDictionary"},
                        {"$classes", Value::Array{"NSMutableDictionary", "NSDictionary"}}},
      Value::Dictionary{{"$classname", "GameAchievement"}, {"$classes", Value::Array{"GameAchievement"}}},
      std::string(400 * 1000, 'x')};
  const Value achievement(Value::Dictionary{{"$class", uid(3)}, {"identifier", uid(4)}, {"percentComplete", 100.0}});
  Value::Array keys, members;
  for (uint64_t i = 0; i < kCount; ++i) {
    keys.push_back(uid(kFirstEntry + 2 * i));
    members.push_back(uid(kFirstEntry + 2 * i + 1));
    objects.push_back(std::to_string(i));  // the key
    objects.push_back(achievement);
  }
  objects[1] = Value::Dictionary{{"NS.keys", keys}, {"NS.objects", members}, {"$class", uid(2)}};
  const Value::Data archive = Value(Value::Dictionary{{"$archiver", "NSKeyedArchiver"},
                                                      {"$version", 100000},
                                                      {"$top", Value::Dictionary{{"root", uid(1)}}},
                                                      {"$objects", std::move(objects)}})
                                  .toBinary();
  platform::Paths::overrideRoot(attack::folder());
  platform::writeFileAtomically(GameKitHelper::cachedAchievementsFile(), archive.data(), archive.size());
  std::fprintf(stderr, "the cache file: %zu bytes\n", archive.size());
  // What the game does at start-up: the helper reads its cache as it is made.
  attack::measure([] { (void)GameKitHelper::sharedGameKitHelper(); });
}

LOAD_ATTACK(PeerFloodOfEmptyFrames,
            "a peer sending empty frames as fast as the link takes them while a main-loop frame takes 100 ms, 5 s") {
  size_t received = 0;
  platform::PeerConnection::Handlers handlers;
  handlers.received = [&](std::vector<uint8_t>) { ++received; };
  auto link = platform::PeerConnection::open({platform::PeerAddress::Role::Listen, 0},
                                             platform::PeerConnection::kPeerSessionService, "Ana", handlers);
  const int peer = peertest::rawConnect(link->port());
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    peertest::rawSend(peer, peertest::hello(platform::PeerConnection::kSessionIdentifier,
                                            platform::PeerConnection::kPeerSessionService, "Eve"));
    const std::vector<uint8_t> emptyFrames(1 << 20, 0);  // 262,144 frames of length 0
    while (!stop.load() && ::send(peer, emptyFrames.data(), emptyFrames.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  double slowestDrain = 0;
  size_t drains = 0;
  attack::measure([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the rest of a slow frame
      timespec before{}, after{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
      platform::mainQueue().drain();
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
      slowestDrain =
          std::max(slowestDrain, double(after.tv_sec - before.tv_sec) + 1e-9 * double(after.tv_nsec - before.tv_nsec));
      ++drains;
    }
  });
  std::fprintf(stderr, "%zu drains, the slowest %.4f s of CPU; %zu frames received\n", drains, slowestDrain, received);
  stop = true;
  ::shutdown(peer, SHUT_RDWR);
  flood.join();
  ::close(peer);
  link->close();
}
