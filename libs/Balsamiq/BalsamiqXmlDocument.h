#pragma once
// The screen kit's one way of reading XML text (layout files and the custom
// data of their controls): no network, no entity substitution, no external
// loading, and a document that declares a document type is refused. Plus the
// small XPath helpers the readers share.

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <string_view>

struct BalsamiqXmlDocumentDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct BalsamiqXPathContextDeleter {
  void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct BalsamiqXPathResultDeleter {
  void operator()(xmlXPathObject* result) const { xmlXPathFreeObject(result); }
};
using BalsamiqXmlDocument = std::unique_ptr<xmlDoc, BalsamiqXmlDocumentDeleter>;
using BalsamiqXPathContext = std::unique_ptr<xmlXPathContext, BalsamiqXPathContextDeleter>;
using BalsamiqXPathResult = std::unique_ptr<xmlXPathObject, BalsamiqXPathResultDeleter>;

// The parsed document, or null when the text is not well-formed or declares a
// document type; each refusal logs one line that begins with `caller` and
// names the text as `what` ("layout", "custom data").
BalsamiqXmlDocument balsamiqParseXml(std::string_view text, const char* caller, const char* what);

// The nodes an XPath expression selects from the context (null when none).
BalsamiqXPathResult balsamiqEvaluate(const char* expression, xmlXPathContext* context);
int balsamiqNodeCount(const BalsamiqXPathResult& result);
xmlNode* balsamiqNodeAt(const BalsamiqXPathResult& result, int index);

// A libxml2 string as text ("" for null); the owned form frees it.
std::string balsamiqText(const xmlChar* value);
std::string balsamiqOwnedText(xmlChar* value);
