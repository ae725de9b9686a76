// Base64 decoding: the padding rules, skipped bytes and round trips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Support/base64.h"

namespace {

std::string encode(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (rest == 2) v |= uint8_t(bytes[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Decodes and returns the bytes; `ok` is false when the output pointer was NULL.
std::string decode(const std::string& text, bool* ok = nullptr) {
  unsigned char* out = nullptr;
  unsigned int length =
      base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()), &out);
  if (ok) *ok = out != nullptr;
  std::string bytes(reinterpret_cast<char*>(out), out ? length : 0);
  free(out);
  return bytes;
}

}  // namespace

TEST(Base64, DecodesPaddingSkippedBytesAndUnpaddedTails) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"TWFu", "Man"},
      {"TQ==", "M"},
      {"TWE=", "Ma"},
      {"TWFuTW", "Man"},  // two characters without padding are dropped silently
      {"TWFuTWE", "Man"},
      {"TWFu\nTWFu\r\n", "ManMan"},
      {" T W F u ", "Man"},
      {"TQ==TWFu", "M"},  // everything after the first "=" is ignored
      {"", ""},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(decode(c.text, &ok), c.bytes) << c.text;
    EXPECT_TRUE(ok) << c.text;  // even the empty text gets a buffer
  }
}

TEST(Base64, OneCharacterBeforePaddingFails) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  bool ok = true;
  EXPECT_EQ(decode("TWFuT=", &ok), "");
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("base64Decode: encoding incomplete: at least 2 bits missing"), std::string::npos);
  EXPECT_EQ(out, "Base64Utils: error decoding");
}

TEST(Base64, RoundTripsEveryTailLengthAndLongTexts) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(decode(encode(bytes)), bytes) << "length " << i;
    bytes += static_cast<char>(i * 37 + 11);
  }
  // A long text, with line breaks every 76 characters as files wrap it.
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 2654435761u >> 13);
  std::string text = encode(big), wrapped;
  for (size_t i = 0; i < text.size(); i += 76) wrapped += text.substr(i, 76) + "\n";
  EXPECT_TRUE(decode(wrapped) == big);
}

TEST(Base64, TextsPastTwoToTheTwentyFourCharactersDecodeWhole) {
  // 2^26 + 4 characters: a single-precision size estimate would round the
  // length down to 2^26 and leave the buffer two bytes short of the 3 * (2^24
  // + 1) decoded bytes.
  const size_t groups = (size_t{1} << 24) + 1;
  std::string text;
  text.reserve(groups * 4);
  for (size_t i = 0; i < groups; ++i) text += (i % 2) ? "AQID" : "/+7d";  // 01 02 03, ff ee dd
  ASSERT_EQ(text.size(), (size_t{1} << 26) + 4);
  unsigned char* out = nullptr;
  unsigned int length =
      base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()), &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(length, groups * 3);
  const unsigned char even[] = {0xff, 0xee, 0xdd}, odd[] = {1, 2, 3};
  for (size_t group : {size_t{0}, size_t{1}, groups / 2, groups - 2, groups - 1}) {
    const unsigned char* expected = (group % 2) ? odd : even;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + group * 3, 3),
              std::string(reinterpret_cast<const char*>(expected), 3))
        << "group " << group;
  }
  free(out);
}
