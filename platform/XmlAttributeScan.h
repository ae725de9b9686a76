#pragma once
// libxml2 2.9.14 checks the attributes of an element for duplicates pair by
// pair: an element with thousands of them holds the parser for seconds (9,000
// in 80 KB took 0.9 s, 40,000 took 13.6 s on one core here). Readers of
// outside XML whose elements carry few attributes scan for such an element
// first and refuse the text before libxml2 parses it. The declarations of a
// document type's internal subset cost the same (65,500 attribute defaults in
// 1 MiB took 4.3 s): readers of XML that never needs one refuse it first.
// The scans read bytes as ASCII: they see the markup libxml2 parses only when
// xmlMarkupIsAscii holds.

#include <cstddef>
#include <string_view>

namespace platform {

// Whether some start tag of `xml` holds more than `limit` attributes. The scan
// is linear: it steps over comments, CDATA sections, processing instructions
// and declarations (their internal subsets included), and counts the '='
// outside quotes of each start tag. Text that libxml2 would refuse anyway may
// be miscounted either way.
bool xmlHasElementWithMoreAttributesThan(std::string_view xml, size_t limit);

// Whether the document type declaration of `xml` has an internal subset
// ("<!DOCTYPE plist [ ... ]>"). The scan is linear: it steps over the white
// space, comments and processing instructions before the declaration, and
// over the quoted identifiers inside it, whose '[' or '>' do not count; it
// stops at the first element, after which libxml2 takes no declaration.
bool xmlHasInternalSubset(std::string_view xml);

// The encoding the XML declaration at the start of `xml` names, as written;
// empty when there is no declaration or it names none.
std::string_view xmlDeclaredEncoding(std::string_view xml);

// Whether libxml2 reads `xml` in an encoding where each byte below 0x80 is the
// ASCII character it looks like (UTF-8, ASCII, ISO-8859-n, Windows-125n), so
// that the scans above see the markup libxml2 parses. Text in UTF-16 or UTF-32
// (a byte-order mark, or a zero byte among the first four), in EBCDIC, or
// declaring any other encoding (UTF-7 spells '<' "+ADw-") does not.
bool xmlMarkupIsAscii(std::string_view xml);

}  // namespace platform
