// Help pages read simply: text stripped to paragraphs, images only from the
// page's own folder, anything else refused with a log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/HtmlPage.h"
#include "platform/ImageIO.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> paragraphs(const platform::HtmlPage& page) {
  std::vector<std::string> texts;
  for (const auto& block : page.blocks()) texts.push_back(block.image ? "<image>" : block.text);
  return texts;
}

void writeDot(const std::string& path) {
  platform::Image dot{1, 1, {0, 0, 255, 255}};
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(platform::writePng(path, dot));
}

TEST(HtmlPageTest, TagsAreStrippedToParagraphs) {
  const std::string html =
      "<html><head><title>Title</title><style>p { color: red }</style></head><body>\n"
      "<h1>Rules</h1><p>One &amp; two &lt;3&gt; caf&#233;&#x21;</p>Three<br/>Four \n\t five"
      "<SCRIPT>var x = '<p>no</p>';</Script><!-- <p>hidden</p> --><p>  </p><div>Six <b>bold</b> seven</div>"
      "<p>Broken &bogus; end</p><img></body></html>";
  platform::HtmlPage page = platform::HtmlPage::fromString(html, ".");
  EXPECT_EQ(paragraphs(page), (std::vector<std::string>{"Rules", "One & two <3> café!", "Three", "Four five",
                                                        "Six bold seven", "Broken &bogus; end"}));
}

TEST(HtmlPageTest, ImagesComeOnlyFromThePageFolder) {
  testsupport::TempDir dir;
  const std::string folder = dir.file("help");
  writeDot(folder + "/dot.png");
  writeDot(folder + "/img/dot.png");
  writeDot(dir.file("outside/dot.png"));
  std::filesystem::create_directory_symlink(dir.file("outside"), folder + "/link");

  struct Case {
    std::string src;
    bool shown;
  };
  const Case cases[] = {
      {"dot.png", true},
      {"img/dot.png", true},
      {"./img/../dot.png", false},
      {"../outside/dot.png", false},
      {"../../etc/passwd", false},
      {"/etc/passwd", false},
      {dir.file("outside/dot.png"), false},
      {"link/dot.png", false},
      {"file:///etc/passwd", false},
      {"http://example.com/dot.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    testsupport::LogCapture log;
    const auto page = platform::HtmlPage::fromString("<p>Text</p><img src=\"" + c.src + "\">", folder);
    const std::vector<std::string> expected =
        c.shown ? std::vector<std::string>{"Text", "<image>"} : std::vector<std::string>{"Text"};
    EXPECT_EQ(paragraphs(page), expected);
    EXPECT_EQ(log.contains("UIWebView: refused image \"" + c.src + "\""), !c.shown) << log.text();
  }
  // Unquoted and single-quoted sources, in any case, self-closing or not.
  const auto page = platform::HtmlPage::fromString("<img src=dot.png/><IMG alt='a' SRC='img/dot.png'>", folder);
  EXPECT_EQ(paragraphs(page), (std::vector<std::string>{"<image>", "<image>"}));
}

// Each skipped element is searched for its end from where it starts, not by
// copying the rest of the page, so many of them read in linear time.
TEST(HtmlPageTest, ManySkippedElementsReadQuickly) {
  std::string html;
  for (int i = 0; i < 200000; ++i) html += "<script></script>";
  html += "<p>End</p>";
  EXPECT_EQ(paragraphs(platform::HtmlPage::fromString(html, ".")), (std::vector<std::string>{"End"}));
}

TEST(HtmlPageTest, UnreadablePageIsRefused) {
  testsupport::LogCapture log;
  EXPECT_FALSE(platform::HtmlPage::fromFile("/nonexistent/help.html"));
  EXPECT_TRUE(log.contains("UIWebView: cannot read the page /nonexistent/help.html"));
}

}  // namespace
