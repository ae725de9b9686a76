/*
 * Parses layout and custom-data XML through HardenedXmlDocument, turning each refusal into one log
 * line and a null document. It also wraps libxml2 XPath results and strings for the readers. The
 * owning types are unique_ptrs whose deleters call the matching libxml2 free functions.
 */
#include "BalsamiqXmlDocument.h"

#include <climits>

#include "HardenedXmlDocument.h"
#include "ccMacros.h"

BalsamiqXmlDocument balsamiqParseXml(std::string_view text, const char* caller, const char* what) {
  // Checked before any parsing, so such a text is never handed to the parser.
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    CCLOG("%s %s of %zu bytes is too large, refused", caller, what, text.size());
    return nullptr;
  }
  HardenedXmlDocument parsed(text, "layout.bmml");
  switch (parsed.outcome()) {
    case HardenedXmlDocument::Outcome::DeclaresDocumentType:
      CCLOG("%s %s declares a document type, refused", caller, what);
      return nullptr;
    case HardenedXmlDocument::Outcome::TooManyAttributes:
      CCLOG("%s %s has a tag of more than %zu attributes, refused", caller, what,
            HardenedXmlDocument::kMaxAttributesPerTag);
      return nullptr;
    case HardenedXmlDocument::Outcome::NotWellFormed:
      CCLOG("%s %s is not well-formed XML, nothing read", caller, what);
      return nullptr;
    case HardenedXmlDocument::Outcome::Parsed:
      break;
  }
  // The returned pointer owns the document and frees it with xmlFreeDoc.
  return BalsamiqXmlDocument(parsed.release());
}

BalsamiqXPathResult balsamiqEvaluate(const char* expression, xmlXPathContext* context) {
  return BalsamiqXPathResult(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context));
}

int balsamiqNodeCount(const BalsamiqXPathResult& result) {
  // A null result or a result without a node set counts as 0, so a loop from 0 to the count is
  // always valid.
  return result && result->nodesetval ? result->nodesetval->nodeNr : 0;
}

// Nothing is checked here: the result must be non-null and the index below balsamiqNodeCount.
xmlNode* balsamiqNodeAt(const BalsamiqXPathResult& result, int index) { return result->nodesetval->nodeTab[index]; }

std::string balsamiqText(const xmlChar* value) { return value ? reinterpret_cast<const char*>(value) : ""; }

// For strings the caller owns; the text is copied before the value is freed.
std::string balsamiqOwnedText(xmlChar* value) {
  std::string result = balsamiqText(value);
  xmlFree(value);
  return result;
}
