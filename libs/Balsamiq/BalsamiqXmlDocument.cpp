#include "BalsamiqXmlDocument.h"

#include <libxml/parser.h>

#include <climits>

#include "ccMacros.h"

namespace {

struct ParserDeleter {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

// Set by the document-type callback: the kit's texts never declare one, and a
// declaration is where entity bombs and external subsets come from.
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

BalsamiqXmlDocument balsamiqParseXml(std::string_view text, const char* caller, const char* what) {
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    CCLOG("%s %s of %zu bytes is too large, refused", caller, what, text.size());
    return nullptr;
  }
  std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(xmlNewParserCtxt());
  if (!parser) return nullptr;
  ParseGuard guard;
  parser->_private = &guard;
  parser->sax->internalSubset = refuseDocumentType;
  parser->sax->externalSubset = nullptr;
  parser->sax->resolveEntity = refuseExternalEntity;
  BalsamiqXmlDocument doc(xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), "layout.bmml",
                                            "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (guard.declaresDocumentType || (doc && doc->intSubset)) {
    CCLOG("%s %s declares a document type, refused", caller, what);
    return nullptr;
  }
  if (!doc) CCLOG("%s %s is not well-formed XML, nothing read", caller, what);
  return doc;
}

BalsamiqXPathResult balsamiqEvaluate(const char* expression, xmlXPathContext* context) {
  return BalsamiqXPathResult(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context));
}

int balsamiqNodeCount(const BalsamiqXPathResult& result) {
  return result && result->nodesetval ? result->nodesetval->nodeNr : 0;
}

xmlNode* balsamiqNodeAt(const BalsamiqXPathResult& result, int index) { return result->nodesetval->nodeTab[index]; }

std::string balsamiqText(const xmlChar* value) { return value ? reinterpret_cast<const char*>(value) : ""; }

std::string balsamiqOwnedText(xmlChar* value) {
  std::string result = balsamiqText(value);
  xmlFree(value);
  return result;
}
