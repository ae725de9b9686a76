/*
 * Parses an XML text with libxml2 into a document it owns, refusing texts that have a tag with too
 * many attributes or that declare a document type, and records the result in outcome_. select runs
 * XPath against the kept document and returns only element nodes; textOf copies a node's text into
 * a std::string.
 */
#include "HardenedXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <climits>

#include "platform/XmlAttributeScan.h"

namespace {

struct ParserDeleter {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
struct XPathContextDeleter {
  void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathResultDeleter {
  void operator()(xmlXPathObject* result) const { xmlXPathFreeObject(result); }
};

// Set by the document-type callback, which also stops the parser.
struct ParseGuard {
  bool declaresDocumentType = false;
};

void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  static_cast<ParseGuard*>(parser->_private)->declaresDocumentType = true;
  xmlStopParser(parser);
}

// Nothing outside the text itself is ever loaded.
xmlParserInput* refuseExternalEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }

}  // namespace

HardenedXmlDocument::HardenedXmlDocument(std::string_view text, const char* name) {
  // An empty text, or one longer than libxml2's int length can express, is not parsed and leaves
  // the outcome at its default, NotWellFormed.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return;
  if (platform::xmlHasElementWithMoreAttributesThan(text, kMaxAttributesPerTag)) {
    outcome_ = Outcome::TooManyAttributes;
    return;
  }
  std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(xmlNewParserCtxt());
  if (!parser) return;
  ParseGuard guard;
  // The parser reads this pointer only during xmlCtxtReadMemory below, while the guard is still
  // alive.
  parser->_private = &guard;
  // A DOCTYPE declaration triggers this callback, which flags it and stops parsing right there.
  parser->sax->internalSubset = refuseDocumentType;
  parser->sax->externalSubset = nullptr;
  parser->sax->resolveEntity = refuseExternalEntity;
  doc_.reset(xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), name, "UTF-8",
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // A stopped parse may still return a partial document, so either sign of a document type
  // discards it.
  if (guard.declaresDocumentType || (doc_ && doc_->intSubset)) {
    doc_.reset();
    outcome_ = Outcome::DeclaresDocumentType;
  } else {
    outcome_ = doc_ ? Outcome::Parsed : Outcome::NotWellFormed;
  }
}

std::vector<xmlNode*> HardenedXmlDocument::select(const char* expression, xmlNode* context) const {
  std::vector<xmlNode*> nodes;
  if (!doc_) return nodes;
  std::unique_ptr<xmlXPathContext, XPathContextDeleter> xpath(xmlXPathNewContext(doc_.get()));
  if (!xpath) return nodes;
  // Relative expressions start from `context`, while absolute ones still start at the root.
  if (context) xpath->node = context;
  std::unique_ptr<xmlXPathObject, XPathResultDeleter> found(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), xpath.get()));
  if (!found || !found->nodesetval) return nodes;
  for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
    xmlNode* node = found->nodesetval->nodeTab[i];
    // Attribute, text and other non-element results are dropped.
    if (node && node->type == XML_ELEMENT_NODE) nodes.push_back(node);
  }
  return nodes;
}

std::string HardenedXmlDocument::textOf(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}
