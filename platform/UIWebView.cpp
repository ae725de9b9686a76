/*
 * Loads a local HTML page into a white view whose scroll view holds a UIWebDocumentView.
 * loadHTMLString and loadHTMLFile record what was loaded and the folder that images resolve
 * against. Both then call show, which lays the page out at the scroll view's width and resizes and
 * rewinds the scroll view to match. initWithFrame must have succeeded first, since show uses both
 * subviews.
 */
#include "platform/UIWebView.h"

#include <cctype>

#include "platform/Log.h"

namespace platform {

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character, which
// the decoder below reads as "not an escape".
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The folder a base URL names: a file URL's path with its escapes decoded, a
// plain path as it is, and none (so no image) for another scheme or a decoded
// NUL.
std::string folderOfBaseURL(const std::string& baseURL) {
  const std::string scheme = "file://";
  // Only a string containing "://" is treated as a URL; anything else, such as "help" or
  // "/opt/app/help", is already a folder path.
  if (baseURL.find("://") == std::string::npos) return baseURL;
  if (baseURL.compare(0, scheme.size(), scheme) != 0) {
    logLine(format("UIWebView: base URL %s is not a file URL, its images are not shown", baseURL.c_str()));
    return {};
  }
  std::string path;
  for (size_t i = scheme.size(); i < baseURL.size(); ++i) {
    // A '%' is an escape only when two characters follow it and both are hex digits; otherwise
    // high or low stays -1 and the character is copied unchanged, so "a%2" or "a%zz" stays
    // literal.
    const int high = baseURL[i] == '%' && i + 2 < baseURL.size() ? hexDigit(baseURL[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(baseURL[i + 2]) : -1;
    if (low < 0) {
      path += baseURL[i];
      continue;
    }
    if (high == 0 && low == 0) return {};
    path += char(high * 16 + low);
    i += 2;
  }
  return path;
}

}  // namespace

OBJECT_DEFINE_CLASS(UIWebView, UIView)

Ptr<UIWebView> UIWebView::webViewWithFrame(Rect frame) {
  auto view = makeObject<UIWebView>();
  // A failed init yields null rather than a half-built view.
  if (!view->initWithFrame(frame)) return nullptr;
  return view;
}

bool UIWebView::initWithFrame(Rect frame) {
  if (!UIView::initWithFrame(frame)) return false;
  setBackgroundColor({1, 1, 1, 1});
  // The scroll view fills the web view's own bounds, so the document is laid out to the web view's
  // width.
  scrollView_ = UIScrollView::scrollViewWithFrame({0, 0, frame.width, frame.height});
  document_ = makeObject<UIWebDocumentView>();
  if (!scrollView_ || !document_) return false;
  // The page goes under the scroll view's edge shadows.
  scrollView_->insertSubview(document_.get(), 0);
  addSubview(scrollView_.get());
  return true;
}

void UIWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  loadedHTML_ = html;
  baseFolder_ = folderOfBaseURL(baseURL);
  show(HtmlPage::fromString(html, baseFolder_));
}

bool UIWebView::loadHTMLFile(const std::string& path) {
  auto page = HtmlPage::fromFile(path);
  if (!page) return false;
  loadedHTML_.clear();
  const size_t slash = path.find_last_of('/');
  // The folder is the path up to its last slash, so "help/index.html" gives "help"; a bare file
  // name resolves against ".".
  baseFolder_ = slash == std::string::npos ? "." : path.substr(0, slash);
  show(std::move(*page));
  return true;
}

void UIWebView::show(HtmlPage page) {
  document_->setPage(std::move(page), scrollView_->frame().width);
  // setPage has just set the document's frame height to the content's height, so the scroll range
  // matches the new page, and each load starts at the top.
  scrollView_->setContentHeight(document_->frame().height);
  scrollView_->setContentOffset(0);
}

}  // namespace platform
