// Help pages read simply: text stripped to paragraphs, images only from the
// page's own folder, anything else refused with a log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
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

// The page's style sheet styles blocks by element name; headings are larger
// than the body's text without one. Nonsense in the sheet changes nothing and
// sizes past the cap are capped.
TEST(HtmlPageTest, TheStyleSheetStylesBlocksByElement) {
  const platform::Color navy{0x3a / 255.0f, 0x2e / 255.0f, 0x5c / 255.0f, 1};
  const auto page = platform::HtmlPage::fromString(
      "<html><head><style>/* the page */ body{font-size:10px;color:#3a2e5c;margin:4px}"
      "h1 { font-size: 2em; color: #f00 } h2{font-size:1e30px;color:rgb(0, 0, 255);margin:12px 0 4px}"
      "p{margin:0 0 6px;color:nonsense;font-size:nanpx} .note, p.x{font-size:50px} h3{font-size:-3px;margin:a b}"
      "img{display:block;margin:6px auto}</style></head>"
      "<body><h1>Title</h1>Loose<h2>Head</h2><p>Text</p><h3>Small</h3><h4>Four</h4></body></html>",
      ".");
  struct Expected {
    const char* text;
    const char* element;
    float size;
    platform::Color color;
    float top, bottom;
  };
  const Expected expected[] = {
      {"Title", "h1", 20, {1, 0, 0, 1}, 0, 8},  {"Loose", "body", 10, navy, 0, 8},
      {"Head", "h2", 512, {0, 0, 1, 1}, 12, 4}, {"Text", "p", 10, navy, 0, 6},
      {"Small", "h3", 11.7f, navy, 0, 8},       {"Four", "h4", 10, navy, 0, 8},
  };
  ASSERT_EQ(page.blocks().size(), std::size(expected));
  EXPECT_EQ(page.margin(), 4);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& block = page.blocks()[i];
    SCOPED_TRACE(block.text);
    EXPECT_EQ(block.text, expected[i].text);
    EXPECT_EQ(block.element, expected[i].element);
    EXPECT_FLOAT_EQ(block.style.fontSize, expected[i].size);
    EXPECT_EQ(block.style.color, expected[i].color);
    EXPECT_EQ(block.style.marginTop, expected[i].top);
    EXPECT_EQ(block.style.marginBottom, expected[i].bottom);
  }
  // Without a sheet: black text of 14 points, headings larger, 8-point margins.
  const auto plain = platform::HtmlPage::fromString("<h1>A</h1><p>B</p><style>h1{color:red", ".");
  ASSERT_EQ(plain.blocks().size(), 2u);
  EXPECT_EQ(plain.blocks()[0].style.fontSize, 28);
  EXPECT_EQ(plain.blocks()[1].style.fontSize, 14);
  EXPECT_EQ(plain.blocks()[1].style.color, (platform::Color{0, 0, 0, 1}));
  EXPECT_EQ(plain.margin(), 8);
}

// An image comes with its "-hd" twin from the same folder when there is one,
// and is centred when its horizontal margin is auto; a twin that leaves the
// folder is refused like any image.
TEST(HtmlPageTest, ImagesComeWithTheirHdTwinAndTheirMargins) {
  testsupport::TempDir dir;
  const std::string folder = dir.file("help");
  writeDot(folder + "/a.png");
  writeDot(folder + "/a-hd.png");
  writeDot(folder + "/b.png");
  writeDot(dir.file("outside/c-hd.png"));
  writeDot(folder + "/c.png");
  std::filesystem::create_symlink(dir.file("outside/c-hd.png"), folder + "/c-hd.png");
  testsupport::LogCapture log;
  const auto page = platform::HtmlPage::fromString(
      "<style>img{margin:6px auto}</style><img src=\"a.png\"><img src=\"b.png\"><img src=\"c.png\">", folder);
  ASSERT_EQ(page.blocks().size(), 3u);
  EXPECT_NE(page.blocks()[0].imageHD, nullptr);
  EXPECT_EQ(page.blocks()[1].imageHD, nullptr);
  EXPECT_EQ(page.blocks()[2].imageHD, nullptr);
  EXPECT_TRUE(log.contains("UIWebView: refused image \"c-hd.png\""));
  for (const auto& block : page.blocks()) {
    EXPECT_TRUE(block.style.centred);
    EXPECT_EQ(block.style.marginTop, 6);
  }
}

// A style sheet past its cap is not read further: the cost of a page stays
// bounded, and the text is still shown.
TEST(HtmlPageTest, AHugeStyleSheetIsCutOff) {
  std::string sheet;
  while (sheet.size() < (100 << 10)) sheet += "p{color:#123456}";
  testsupport::LogCapture log;
  const auto page = platform::HtmlPage::fromString("<style>" + sheet + "</style><p>Text</p>", ".");
  ASSERT_EQ(page.blocks().size(), 1u);
  EXPECT_EQ(page.blocks()[0].style.color, (platform::Color{0, 0, 0, 1}));
  EXPECT_TRUE(log.contains("UIWebView: the page's style sheet is too large"));
}

TEST(HtmlPageTest, UnreadablePageIsRefused) {
  testsupport::LogCapture log;
  EXPECT_FALSE(platform::HtmlPage::fromFile("/nonexistent/help.html"));
  EXPECT_TRUE(log.contains("UIWebView: cannot read the page /nonexistent/help.html"));
}

}  // namespace
