#pragma once
// libxml2 2.9.14 checks the attributes of an element for duplicates pair by
// pair: an element with thousands of them holds the parser for seconds (9,000
// in 80 KB took 0.9 s, 40,000 took 13.6 s on one core here). Readers of
// outside XML whose elements carry few attributes scan for such an element
// first and refuse the text before libxml2 parses it.

#include <cstddef>
#include <string_view>

namespace platform {

// Whether some start tag of `xml` holds more than `limit` attributes. The scan
// is linear: it steps over comments, CDATA sections, processing instructions
// and declarations (their internal subsets included), and counts the '='
// outside quotes of each start tag. Text that libxml2 would refuse anyway may
// be miscounted either way.
bool xmlHasElementWithMoreAttributesThan(std::string_view xml, size_t limit);

}  // namespace platform
