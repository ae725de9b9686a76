// Random sources, UUIDs and MD5.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/Digest.h"
#include "platform/Random.h"
#include "platform/Uuid.h"

// Compares the empty text and the pangram with their standard MD5 digests in hex.
TEST(Utilities, Md5OfKnownTexts) {
  EXPECT_EQ(platform::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(platform::md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  const uint8_t bytes[] = {0, 255, 0};
  // Any digest is 16 bytes, which is 32 hex characters.
  EXPECT_EQ(platform::md5Hex(bytes, sizeof bytes).size(), 32u);
  // A length of 0 hashes nothing, so the first byte is 0xd4, the first pair of the empty-text
  // digest above.
  EXPECT_EQ(platform::md5(bytes, 0)[0], 0xd4);
}

TEST(Utilities, UuidsAreUppercaseCanonicalVersion4AndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string id = platform::makeUuidString();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_TRUE(platform::isUuidString(id));
    // Hyphens at 8, 13, 18 and 23 split the 32 hex digits into groups of 8-4-4-4-12; index 14
    // holds the version digit.
    for (size_t k : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[k], '-');
    EXPECT_EQ(id[14], '4');
    for (char c : id) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
  // This string has 35 characters, one too few; the next one has an x where a hyphen belongs.
  EXPECT_FALSE(platform::isUuidString("E621E1F8-C36C-495A-93FC-0C247A3E6E5"));
  EXPECT_FALSE(platform::isUuidString("E621E1F8xC36C-495A-93FC-0C247A3E6E5F"));
}

TEST(Utilities, SeededRandomSourcesRepeatAndStayInRange) {
  auto draw = [] {
    std::vector<uint32_t> v;
    for (int i = 0; i < 50; ++i) v.push_back(platform::arc4random());
    for (int i = 0; i < 50; ++i) v.push_back(platform::arc4random_uniform(6));
    return v;
  };
  // The same seed must give the same 100 draws, and a different seed a different list.
  platform::seedArc4randomForTesting(42);
  auto first = draw();
  platform::seedArc4randomForTesting(42);
  EXPECT_EQ(draw(), first);
  platform::seedArc4randomForTesting(43);
  EXPECT_NE(draw(), first);

  // Bounds of 0 and 1 both give 0.
  EXPECT_EQ(platform::arc4random_uniform(0), 0u);
  EXPECT_EQ(platform::arc4random_uniform(1), 0u);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) {
    uint32_t face = platform::arc4random_uniform(6);
    ASSERT_LT(face, 6u);
    ++counts[face];
  }
  // 60000 draws over 6 faces expect 10000 of each; 600 is the allowed spread.
  for (int c : counts) EXPECT_NEAR(c, 10000, 600);

  platform::srand(7);
  std::vector<int32_t> a{platform::rand(), platform::random(), platform::rand()};
  platform::srandom(7);
  std::vector<int32_t> b{platform::random(), platform::rand(), platform::random()};
  // srand and srandom seed one shared sequence that rand and random both draw from, so the two
  // interleavings give equal lists.
  EXPECT_EQ(a, b);
  for (int i = 0; i < 1000; ++i) {
    int32_t r = platform::random();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, platform::kRandomMax);
  }
}

TEST(Utilities, ArcRandomIsSafeFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<uint32_t> sums(8);
  for (size_t t = 0; t < sums.size(); ++t) {
    // Each thread adds only to its own slot of sums; a total of 10000 means every one of its draws
    // was below 100.
    threads.emplace_back([&sums, t] {
      for (int i = 0; i < 10000; ++i) sums[t] += platform::arc4random_uniform(100) < 100 ? 1 : 0;
    });
  }
  for (auto& th : threads) th.join();
  for (uint32_t s : sums) EXPECT_EQ(s, 10000u);
}
