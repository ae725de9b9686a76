/*
 * Tests that BalsamiqControlData reads a layout file's controls into one flat list in document
 * order, including controls nested inside a group, and keeps their attributes and properties as
 * raw text. It also checks that malformed, oversized and entity-laden files are refused with a log
 * line. The helpers build control and mockup XML strings. Each test writes these into a TempDir
 * and reads them back through getBalsamiqControlData, or passes the text straight to parseData. A
 * refused file yields either an empty list or no value, and the RefusedCase table records which
 * outcome and what log text to expect for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqControlData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Builds one control element. The attributes text is pasted verbatim after the controlID, so
// callers supply their own quoting, and inner becomes the element's child content (properties or
// group children).
std::string control(const std::string& id, const std::string& attributes, const std::string& inner = "") {
  return "<control controlID=\"" + id + "\" " + attributes + ">" + inner + "</control>";
}

// Wraps control markup in the XML declaration and the mockup and controls elements of a layout
// file; mockup("") gives a layout with no controls at all.
std::string mockup(const std::string& controls) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mockup version=\"1.0\" skin=\"sketch\"><controls>" + controls +
         "</controls></mockup>\n";
}

// Lists each control's controlID in list order, with "?" for a control that has none, so a whole
// list can be compared in one assertion.
std::vector<std::string> ids(const BalsamiqControlData::List& controls) {
  std::vector<std::string> out;
  for (const auto& c : controls) out.push_back(c->attribute("controlID") ? *c->attribute("controlID") : "?");
  return out;
}

TEST(BalsamiqControlDataTest, ReadsEveryControlInDocumentOrderAsWritten) {
  testsupport::TempDir dir;
  // Control 2 sits inside group 1's groupChildrenDescriptors, so the expected order 0, 1, 2, 3
  // shows a nested control is listed right after its group, neither skipped nor moved to the end.
  std::string grouped = control("2", "controlTypeID=\"com.balsamiq.mockups::Label\" x=\"5\" y=\"6\"",
                                "<controlProperties><text>Play%20now%21</text><size>15</size></controlProperties>");
  std::string text =
      mockup(control("0", "controlTypeID=\"com.balsamiq.mockups::ModalScreen\" x=\"0\" y=\"0\" w=\"320\" h=\"480\"") +
             control("1", "controlTypeID=\"__group__\" x=\"12\" y=\"30\"",
                     "<groupChildrenDescriptors>" + grouped + "</groupChildrenDescriptors>") +
             control("3", "controlTypeID=\"com.balsamiq.mockups::Image\" x=\"012\" y=\"-4\"",
                     "<controlProperties><customID>first</customID><customID>button_play</customID>"
                     "<src>./img/play-normal.png</src></controlProperties>"));
  // dir.write returns the path of the file it wrote, which is the argument getBalsamiqControlData
  // takes.
  auto controls = BalsamiqControlData::getBalsamiqControlData(dir.write("UI/2-Main.bmml", text));

  ASSERT_TRUE(controls.has_value());
  EXPECT_EQ(ids(*controls), (std::vector<std::string>{"0", "1", "2", "3"}));
  // A control with no controlProperties element still has a property dictionary, just an empty
  // one.
  EXPECT_TRUE((*controls)[0]->propertyDic().empty());
  EXPECT_EQ(*(*controls)[2]->attribute("x"), "5");
  EXPECT_EQ(*(*controls)[2]->property("text"), "Play%20now%21");    // shown texts are unescaped later
  EXPECT_EQ(*(*controls)[3]->attribute("x"), "012");                // attributes stay text
  EXPECT_EQ(*(*controls)[3]->property("customID"), "button_play");  // the later of two wins
  // attribute gives a null pointer, not an empty string, for an attribute the element lacks.
  EXPECT_EQ((*controls)[3]->attribute("zOrder"), nullptr);
  // description() lists properties as "key = value;" pairs, with the text still escaped as in the
  // file.
  EXPECT_NE((*controls)[2]->description().find("text = Play%20now%21;"), std::string::npos);

  // parseData takes the text itself instead of a path; an empty controls element yields a present
  // but empty list.
  auto none = BalsamiqControlData::parseData(mockup(""));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

// Every refused file gives its result and a log line, quickly and without a
// crash. `readable` = an empty list (the layer gets no controls); otherwise
// nothing (the layer is not built).
struct RefusedCase {
  // Shown through SCOPED_TRACE so a failing assertion names its case.
  const char* name;
  // Receives the test's TempDir so a case can write a side file (a marker text or a DTD) and put
  // that file's path into the document.
  std::function<std::string(const testsupport::TempDir&)> contents;
  // True when the read gives an empty list, false when it gives no value at all.
  bool readable;
  // Text that must appear somewhere in the log captured during the read.
  const char* logged;
};

// Concatenates piece the given number of times, or returns an empty string for zero; reserving
// first avoids repeated reallocation for the 100,000-tag and kMaxLayoutBytes-sized inputs.
std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The readable cases give an empty list; the others give no value and also the generic "data is
// invalid" line checked in the test below, for example the kMaxControls + 1 controls case.
const RefusedCase kRefusedCases[] = {
    {"not well-formed", [](auto&) { return std::string("<mockup><controls><control x=\"1\"></controls>"); }, true,
     "not well-formed"},
    {"external entity",
     [](const testsupport::TempDir& dir) {
       // The side file holds a marker text, and the test later checks that the marker never shows
       // up in the log, so the entity text is never pulled in.
       std::string secret = dir.write("secret.txt", "SECRET-CONTENT");
       return "<?xml version=\"1.0\"?><!DOCTYPE mockup [<!ENTITY e SYSTEM \"file://" + secret + "\">]><mockup>" +
              control("1", "x=\"1\"", "<controlProperties><text>&e;</text></controlProperties>") + "</mockup>";
     },
     true, "document type"},
    {"external document type",
     [](const testsupport::TempDir& dir) {
       // The external DTD declares entity e, which the document then uses inside an attribute; the
       // case expects the document type to be refused.
       std::string dtd = dir.write("m.dtd", "<!ENTITY e \"SECRET-CONTENT\">");
       return "<?xml version=\"1.0\"?><!DOCTYPE mockup SYSTEM \"file://" + dtd + "\"><mockup>" +
              control("1", "x=\"&e;\"") + "</mockup>";
     },
     true, "document type"},
    {"billion laughs",
     [](auto&) {
       // Each entity a1 to a9 is ten references to the one before, so &a9; would stand for 10^9
       // copies of "lol", 3 * 10^9 bytes; the case expects the document type line and an empty
       // list instead.
       std::string entities = "<!ENTITY a0 \"lol\">";
       for (int i = 1; i < 10; ++i) {
         std::string prev = "&a" + std::to_string(i - 1) + ";";
         entities += "<!ENTITY a" + std::to_string(i) + " \"" + repeated(prev, 10) + "\">";
       }
       return "<?xml version=\"1.0\"?><!DOCTYPE mockup [" + entities + "]><mockup>" +
              control("1", "x=\"1\"", "<controlProperties><text>&a9;</text></controlProperties>") + "</mockup>";
     },
     true, "document type"},
    {"undeclared entity", [](auto&) { return mockup(control("1", "x=\"&e;\"")); }, true, "not well-formed"},
    {"deeply nested",
     [](auto&) {
       // 100,000 levels of nesting around one control; the expected outcome is a not-well-formed
       // line and an empty list.
       return "<mockup>" + repeated("<g>", 100000) + control("1", "x=\"1\"") + repeated("</g>", 100000) + "</mockup>";
     },
     true, "not well-formed"},
    {"too big",
     [](auto&) {
       // The comment alone holds kMaxLayoutBytes spaces, so with the markup around it the file is
       // larger than the limit and gives no value.
       return mockup(control("1", "x=\"1\"") + "<!--" + repeated(" ", BalsamiqControlData::kMaxLayoutBytes) + "-->");
     },
     false, "over the limit"},
    {"too many controls",
     [](auto&) { return mockup(repeated("<control x=\"1\"/>", BalsamiqControlData::kMaxControls + 1)); }, false,
     "over the limit"},
    {"not UTF-8", [](auto&) { return mockup(control("1", "x=\"\xff\xfe\"")); }, false, "not UTF-8 text"},
    // libxml2 compares every pair of a tag's attributes: 40,000 take seconds.
    {"a control of 40,000 attributes",
     [](auto&) {
       std::string attributes;
       // 40,000 distinct attributes a0 to a39999 on one control, far above the 64 named in the
       // expected line; the case is readable, so the result is an empty list.
       for (int i = 0; i < 40000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
       return mockup(control("1", "x=\"1\"" + attributes));
     },
     true, "has a tag of more than 64 attributes, refused"},
    {"empty", [](auto&) { return std::string(); }, false, "data is invalid"},
};

// Each case gets a fresh TempDir, and the log capture starts only after the file is written, so
// the captured lines come from the read alone.
TEST(BalsamiqControlDataTest, RefusesMalformedAndHostileFilesWithALogLine) {
  for (const RefusedCase& c : kRefusedCases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    std::string path = dir.write("hostile.bmml", c.contents(dir));
    testsupport::LogCapture log;
    auto controls = BalsamiqControlData::getBalsamiqControlData(path);
    // Readable cases must give a value and unreadable ones none.
    EXPECT_EQ(controls.has_value(), c.readable);
    if (controls) {
      EXPECT_TRUE(controls->empty());
    }
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
    // Unreadable files must log the generic parseData line in addition to their specific reason.
    if (!c.readable) {
      EXPECT_TRUE(log.contains("BalsamiqControlData#parseData data is invalid")) << log.text();
    }
    // Checked for every case, not only the entity ones, so no case may put the side file's marker
    // into the log.
    EXPECT_FALSE(log.contains("SECRET-CONTENT"));
  }
}

TEST(BalsamiqControlDataTest, MissingFileGivesNothing) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  EXPECT_FALSE(BalsamiqControlData::getBalsamiqControlData(dir.file("absent.bmml")).has_value());
  EXPECT_FALSE(BalsamiqControlData::getBalsamiqControlData("").has_value());
  // A missing file and an empty path both give no value, and each logs the generic parseData line
  // once, two lines in total.
  EXPECT_EQ(log.countContaining("BalsamiqControlData#parseData data is invalid"), 2);
}

}  // namespace
