// The pass that counts the attributes of XML tags before a parser sees them:
// quoted values, comments, CDATA sections and processing instructions do not
// count.
#include <gtest/gtest.h>

#include <string>

#include "Support/XMLAttributeScan.h"

TEST(XMLAttributeScanTest, CountsTheAttributesOfTheFullestTag) {
  struct Case {
    const char* xml;
    size_t most;
  };
  const Case cases[] = {
      {"", 0},
      {"<a/>", 0},
      {"<a x=\"1\" y='2'><b z=\"3\"/></a>", 2},
      {"<a x=\"1=2>3\" y='=\"='/>", 2},
      {"<!-- <a x=1 y=2 z=3> --><b x=\"1\"/>", 1},
      {"<a><![CDATA[<b x=1 y=2>]]></a>", 0},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 0},
      {"text = with = signs <a x=\"1\"/> more = text", 1},
      {"<a x=\"unterminated", 1},
      {"<!-- unterminated <a x=1>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(ccMostAttributesInATag(c.xml), c.most);
  }
  std::string many = "<a";
  for (int i = 0; i < 1000; ++i) many += " a" + std::to_string(i) + "=\"v\"";
  EXPECT_EQ(ccMostAttributesInATag(many + "/>"), 1000u);
}
