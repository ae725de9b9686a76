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
  // Shows the page; its images come from `folder`.
  void loadHTMLString(const std::string& html, const std::string& folder);
  // Shows the page in the file; false (logged) when it cannot be read.
  bool loadHTMLFile(const std::string& path);

 private:
  void show(HtmlPage page);

  Ptr<UIScrollView> scrollView_;
  Ptr<UIWebDocumentView> document_;
};

}  // namespace platform
