// The pass that finds a tag with too many attributes before libxml2 sees the
// text: quoted values, comments, CDATA sections, processing instructions and
// declarations do not count.
#include <gtest/gtest.h>

#include <string>

#include "platform/XmlAttributeScan.h"

using platform::xmlHasElementWithMoreAttributesThan;
using platform::xmlHasInternalSubset;

TEST(XmlAttributeScanTest, FindsTheTagWithMoreAttributesThanTheLimit) {
  struct Case {
    const char* xml;
    // An unterminated quoted value still counts its attribute, while a tag inside an unterminated
    // comment counts for nothing.
    size_t most;  // attributes of the fullest start tag
  };
  const Case cases[] = {
      {"", 0},
      {"<a/>", 0},
      {"<a x=\"1\" y='2'><b z=\"3\"/></a>", 2},
      {"<a x=\"1=2>3\" y='=\"='/>", 2},
      {"<!-- <a x=1 y=2 z=3> --><b x=\"1\"/>", 1},
      {"<a><![CDATA[<b x=1 y=2>]]></a>", 0},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 0},
      {"<!DOCTYPE a [<!ENTITY e \"x=y\"> <!-- > z=1 -->]><a k=\"v\"/>", 1},
      {"text = with = signs <a x=\"1\"/> more = text", 1},
      {"<a x=\"unterminated", 1},
      {"<!-- unterminated <a x=1>", 0},
  };
  // Each case must pass at its own count and fail one below it. For example, "<a x=\"1\" y='2'><b
  // z=\"3\"/></a>" has most 2, so limit 2 gives false and limit 1 gives true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_FALSE(xmlHasElementWithMoreAttributesThan(c.xml, c.most));
    // A count of zero has no lower limit to try, since subtracting one from a size_t 0 would wrap
    // to its maximum.
    if (c.most > 0) {
      EXPECT_TRUE(xmlHasElementWithMoreAttributesThan(c.xml, c.most - 1));
    }
  }
  // One tag with exactly 1000 attributes, a0 through a999, so the limits 999 and 1000 fall on
  // either side of the count.
  std::string many = "<a";
  for (int i = 0; i < 1000; ++i) many += " a" + std::to_string(i) + "=\"v\"";
  EXPECT_TRUE(xmlHasElementWithMoreAttributesThan(many + "/>", 999));
  EXPECT_FALSE(xmlHasElementWithMoreAttributesThan(many + "/>", 1000));
}

// The cases expect a '[' to count only when it opens a subset of a DOCTYPE before the root
// element, after any byte-order mark, white space, declaration, comments or instructions, and not
// inside a quoted identifier.
TEST(XmlAttributeScanTest, FindsTheInternalSubsetOfTheDocumentType) {
  struct Case {
    const char* xml;
    bool subset;
  };
  const Case cases[] = {
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", true},
      {"\xEF\xBB\xBF\n <?xml version=\"1.0\"?><!-- x --><?pi?>\t<!DOCTYPE a\r\n[]><a/>", true},
      {"<!DOCTYPE a PUBLIC \"x>[\" 'y\"[' []><a/>", true},
      {"<!DOCTYPE a PUBLIC \"-//x//EN\" \"a.dtd\"><a/>", false},
      {"<!DOCTYPE a SYSTEM 'a[1].dtd'><a>[</a>", false},
      {"<!-- <!DOCTYPE a [ --><a/>", false},
      {"<a/><!DOCTYPE a []>", false},
      {"<!DOCTYPE a SYSTEM \"unterminated [", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(xmlHasInternalSubset(c.xml), c.subset) << c.xml;
}
