// How the log shows text from outside: shownInLog escapes each control
// character, separator and byte outside UTF-8 and cuts after escaping,
// addressInLog hides user information and leaves out the query and fragment,
// and logLine guards every line it writes without doubling what shownInLog
// escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/URLOpener.h"
#include "support/LogCapture.h"
#include "support/LogLineCheck.h"

namespace {

using namespace std::string_literals;

std::string cutMark(size_t bytes) { return "…(cut, " + std::to_string(bytes) + " bytes)"; }

// Captures what logLine hands the sink, newline and all, while alive.
class RawLogSink {
 public:
  RawLogSink() {
    platform::setLogSink([this](const std::string& text) { written.push_back(text); });
  }
  ~RawLogSink() { platform::setLogSink({}); }
  std::vector<std::string> written;
};

TEST(ShownInLog, EscapesEachControlCharacterSeparatorAndByteOutsideUtf8) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"printable text and UTF-8", "Ana Bo \xe2\x82\xac\xc3\xbc \xe6\x97\xa5 \xf0\x9f\x98\x80 \xc2\xa0",
       "Ana Bo \xe2\x82\xac\xc3\xbc \xe6\x97\xa5 \xf0\x9f\x98\x80 \xc2\xa0"},
      {"named escapes and the backslash", "a\nb\rc\td\\e", "a\\nb\\rc\\td\\\\e"},
      {"other C0 controls and DEL", "\0\x01\x1b[2J\x1b]0;owned\x07\x7f"s, "\\x00\\x01\\x1b[2J\\x1b]0;owned\\x07\\x7f"},
      {"C1 controls",
       "\xc2\x80\xc2\x85Quorvin: x\xc2\x9b"
       "2J\xc2\x9f",
       "\\u0080\\u0085Quorvin: x\\u009b2J\\u009f"},
      {"line and paragraph separators", "a\xe2\x80\xa8Quorvin: b\xe2\x80\xa9\xe2\x80\xa7",
       "a\\u2028Quorvin: b\\u2029\xe2\x80\xa7"},
      {"bad lead and stray continuation",
       "\xff\xfe\x80"
       "a",
       "\\xff\\xfe\\x80a"},
      {"sequence cut short", "a\xe2\x82 \xf0\x9f\x98", "a\\xe2\\x82 \\xf0\\x9f\\x98"},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf\xc1\x81", "\\xc0\\xaf\\xe0\\x80\\xaf\\xc1\\x81"},
      {"surrogate",
       "\xed\xa0\x80"
       "b",
       "\\xed\\xa0\\x80b"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = platform::shownInLog(c.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(testsupport::logLineFault(shown), "");
    // A short quote shows the text the same way.
    EXPECT_EQ(platform::logExcerpt(c.text), c.shown);
  }
}

TEST(ShownInLog, CutsAfterEscapingBetweenCharactersAndEscapes) {
  struct Case {
    const char* name;
    std::string text;
    size_t limit;
    std::string shown;
  };
  std::string escapes;
  for (int i = 0; i < 64; ++i) escapes += "\\x1b";
  const Case cases[] = {
      {"300 ESC bytes", std::string(300, '\x1b'), 256, escapes + cutMark(300)},
      {"200 newlines, under the limit before escaping", std::string(200, '\n'), 256,
       [] {
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\\n";
         return s + cutMark(200);
       }()},
      {"an escape the limit would split", "abcdefghi\x1b", 10, "abcdefghi" + cutMark(10)},
      {"a C1 escape the limit would split", "abc\xc2\x85", 8, "abc" + cutMark(5)},
      {"a character the limit would split", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 7,
       "\xe2\x82\xac\xe2\x82\xac" + cutMark(9)},
      {"escapes that fit exactly", "\x1b\x1b", 8, "\\x1b\\x1b"},
      {"short text", "abc", 3, "abc"},
      {"a quote", std::string(100, 'a'), 64, std::string(64, 'a') + cutMark(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = platform::shownInLog(c.text, c.limit);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), c.limit + cutMark(c.text.size()).size());
    EXPECT_EQ(testsupport::logLineFault(shown), "");
  }
  EXPECT_EQ(platform::logExcerpt(std::string(100, 'a')), std::string(64, 'a') + cutMark(100));
}

TEST(AddressInLog, HidesUserInformationWhereverAnAtCouldMarkItAndLeavesOutQueryAndFragment) {
  struct Case {
    std::string url;
    std::string shown;
  };
  const Case cases[] = {
      {"http://host/path", "http://host/path"},
      {"https://host:8080/p?id=DEVICE-1&uid=2#top", "https://host:8080/p"},
      {"g1://authorize", "g1://authorize"},
      {"http://kim:s3cr3t@host/p?id=DEVICE-1", "http://…@host/p"},
      {"HTTP://kim:s3cr3t@host", "HTTP://…@host"},
      {"http:/kim:s3cr3t@host:1/api/get.php", "http:/…@host:1/api/get.php"},
      {"http://kim:s3cr3t/x@host:1/api/get.php", "http://…@host:1/api/get.php"},
      {"http://kim:s3cr3t#x@host:1/api/get.php?id=DEVICE-1", "http://…"},
      {"http://kim:s3cr3t?x@host:1/api/get.php", "http://…"},
      {"kim:s3cr3t/x@host/api/get.php", "…@host/api/get.php"},
      {"kim:s3cr3t@host", "…@host"},
      {"http:kim:s3cr3t@host", "…@host"},
      {"http://kim@home:s3cr3t@host/x@y/api/get.php", "http://…@y/api/get.php"},
      {"http://host/p?mail=kim@s3cr3t.example", "http://…"},
      {"http://kim:s3cr3t@host/a\nb\xc2\x85\xe2\x80\xa8", "http://…@host/a\\nb\\u0085\\u2028"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string shown = platform::addressInLog(c.url);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(shown.find("kim"), std::string::npos);
    EXPECT_EQ(shown.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(shown.find("DEVICE-1"), std::string::npos);
  }
  // A long address is cut as shownInLog cuts it.
  const std::string longAddress = "http://host/" + std::string(1000, '\x1b') + "?id=DEVICE-1";
  EXPECT_EQ(platform::addressInLog(longAddress), platform::shownInLog("http://host/" + std::string(1000, '\x1b')));
}

TEST(LogLine, WritesOneLineWithControlsEscapedAndBackslashesAsTheyAre) {
  const std::string hostile = "a\nQuorvin: SIGTERM\r\x1b[2J\xc2\x85 b\xe2\x80\xa8 c\xe2\x80\xa9\xff\\x41";
  struct Case {
    const char* name;
    std::string line;
    std::string written;
  };
  const Case cases[] = {
      {"hostile text", hostile, "a\\nQuorvin: SIGTERM\\r\\x1b[2J\\u0085 b\\u2028 c\\u2029\\xff\\x41\n"},
      {"text shown through shownInLog is not escaped again", "gameUrl = " + platform::shownInLog(hostile),
       "gameUrl = " + platform::shownInLog(hostile) + "\n"},
      {"a backslash stays one", "C:\\path\\x41", "C:\\path\\x41\n"},
      {"the one trailing newline is the line's", "one\n", "one\n"},
      {"a second trailing newline is escaped", "two\n\n", "two\\n\n"},
      {"a tab", "a\tb", "a\\tb\n"},
      {"empty", "", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawLogSink sink;
    platform::logLine(c.line);
    ASSERT_EQ(sink.written.size(), 1u);
    EXPECT_EQ(sink.written[0], c.written);
    EXPECT_EQ(testsupport::logLineFault(sink.written[0].substr(0, sink.written[0].size() - 1)), "");
  }
}

TEST(LogLine, LogLinesWritesEachLineOfATextGuarded) {
  RawLogSink sink;
  platform::logLines("Usage: Quorvin [options]\n  --headless  run\n\x1b[2Jz\xc2\x85\n");
  EXPECT_EQ(sink.written,
            (std::vector<std::string>{"Usage: Quorvin [options]\n", "  --headless  run\n", "\\x1b[2Jz\\u0085\n"}));
}

// An address the opener refuses is named without its user information and
// query, escaped, on one line.
TEST(URLOpener, ARefusedAddressShowsInTheLogWithoutItsUserInformation) {
  struct Case {
    std::string url;
    std::string line;
  };
  const Case cases[] = {
      {"ftp://kim:s3cr3t@host/a?id=DEVICE-1", "URLOpener: cannot open ftp://…@host/a"},
      {"javascript:kim:s3cr3t@x\nQuorvin: SIGTERM\x1b[2J\xc2\x9b\xe2\x80\xa8",
       "URLOpener: cannot open …@x\\nQuorvin: SIGTERM\\x1b[2J\\u009b\\u2028"},
      {"x-" + std::string(1000, '\x1b') + ":a", "URLOpener: cannot open x-\\x1b\\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testsupport::LogCapture log;
    EXPECT_FALSE(platform::URLOpener::shared().openURL(c.url));
    std::vector<std::string> lines;
    for (const std::string& line : log.lines()) {
      if (line.starts_with("URLOpener:")) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u) << log.text();
    EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
    EXPECT_EQ(testsupport::logLineFault(lines[0]), "") << lines[0];
    EXPECT_LT(lines[0].size(), 320u);
    for (const char* secret : {"kim", "s3cr3t", "DEVICE-1"}) EXPECT_EQ(lines[0].find(secret), std::string::npos);
  }
}

}  // namespace
