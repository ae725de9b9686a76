#pragma once
// An XML text parsed with nothing taken from outside the text: no network, no
// entity substitution, no external subset, and a document that declares a
// document type at all (where entity expansion bombs and external entities
// come from) refused. A text with a tag of more than kMaxAttributesPerTag
// attributes is refused before libxml2 sees it: libxml2 checks attributes for
// duplicates pair by pair (40,000 attributes take seconds). Layout files and
// configuration replies are read through it. The elements are found with
// XPath.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HardenedXmlDocument {
 public:
  enum class Outcome { Parsed, NotWellFormed, DeclaresDocumentType, TooManyAttributes };

  // Far more than a layout control (about a dozen) or a reply element uses.
  static constexpr size_t kMaxAttributesPerTag = 64;

  // `name` names the text in libxml2's own diagnostics (which are silenced).
  HardenedXmlDocument(std::string_view text, const char* name);

  Outcome outcome() const { return outcome_; }
  // Null unless the outcome is Parsed.
  xmlDoc* doc() const { return doc_.get(); }
  // Hands the parsed document to the caller, who frees it with xmlFreeDoc.
  xmlDoc* release() { return doc_.release(); }
  // The elements `expression` selects with `context` as context node (the
  // document when null), in document order; empty when nothing was parsed.
  std::vector<xmlNode*> select(const char* expression, xmlNode* context = nullptr) const;
  // All the text inside a node.
  static std::string textOf(xmlNode* node);

 private:
  struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };
  std::unique_ptr<xmlDoc, DocumentDeleter> doc_;
  Outcome outcome_ = Outcome::NotWellFormed;
};
