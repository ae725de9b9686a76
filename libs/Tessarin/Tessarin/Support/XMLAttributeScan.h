#pragma once
// A pass over XML text before a parser sees it: the most attributes any one
// tag holds. libxml2 checks an element's attributes for duplicates pair by
// pair, so a tag of 40,000 attributes takes seconds and one of 120,000 close to
// two minutes; the readers refuse a text whose tags hold more attributes than
// their format ever uses. Comments, CDATA sections and processing
// instructions are skipped; '=' inside quoted values does not count. Linear
// in the text.

#include <cstddef>
#include <string_view>

size_t ccMostAttributesInATag(std::string_view xml);
