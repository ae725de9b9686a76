#include "platform/UIWebView.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIWebView, UIView)

Ptr<UIWebView> UIWebView::webViewWithFrame(Rect frame) {
  auto view = makeObject<UIWebView>();
  if (!view->initWithFrame(frame)) return nullptr;
  return view;
}

bool UIWebView::initWithFrame(Rect frame) {
  if (!UIView::initWithFrame(frame)) return false;
  setBackgroundColor({1, 1, 1, 1});
  scrollView_ = UIScrollView::scrollViewWithFrame({0, 0, frame.width, frame.height});
  document_ = makeObject<UIWebDocumentView>();
  if (!scrollView_ || !document_) return false;
  // The page goes under the scroll view's edge shadows.
  scrollView_->insertSubview(document_.get(), 0);
  addSubview(scrollView_.get());
  return true;
}

void UIWebView::loadHTMLString(const std::string& html, const std::string& folder) {
  show(HtmlPage::fromString(html, folder));
}

bool UIWebView::loadHTMLFile(const std::string& path) {
  auto page = HtmlPage::fromFile(path);
  if (!page) return false;
  show(std::move(*page));
  return true;
}

void UIWebView::show(HtmlPage page) {
  document_->setPage(std::move(page), scrollView_->frame().width);
  scrollView_->setContentHeight(document_->frame().height);
  scrollView_->setContentOffset(0);
}

}  // namespace platform
