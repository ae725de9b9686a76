#pragma once
// A simple stand-in for the phone's web view, for help pages: a scroll view
// (with its edge-shadow image views) holding the page's paragraphs and images.
// It reads local pages only and fetches nothing.

#include <string>

#include "platform/UIScrollView.h"
#include "platform/UIWebDocumentView.h"

namespace platform {

class UIWebView : public UIView {
 public:
  OBJECT_DECLARE_CLASS(UIWebView)

  static Ptr<UIWebView> webViewWithFrame(Rect frame);
  bool initWithFrame(Rect frame);

  UIScrollView* scrollView() const { return scrollView_.get(); }
  // What was loaded last: the page text (empty after a file), the folder its
  // images come from, and the page as shown.
  const std::string& loadedHTML() const { return loadedHTML_; }
  const std::string& baseFolder() const { return baseFolder_; }
  const HtmlPage& page() const { return document_->page(); }
  // The page as laid out, inside the scroll view.
  const UIWebDocumentView* documentView() const { return document_.get(); }
  // Shows the page; its images come from the folder `baseURL` names, a file
  // URL ("file:///...", percent escapes decoded) or a plain path. Any other
  // address resolves no image.
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  // Shows the page in the file; false (logged) when it cannot be read.
  bool loadHTMLFile(const std::string& path);

 private:
  void show(HtmlPage page);

  Ptr<UIScrollView> scrollView_;
  Ptr<UIWebDocumentView> document_;
  std::string loadedHTML_;
  std::string baseFolder_;
};

}  // namespace platform
