#pragma once
// The callbacks by which a screen built from a layout file is handed what the
// layout made, by control name (`customID`), as each control is built; and,
// inherited, the radio callbacks of its radio groups.
//
// Every callback is optional: the defaults do nothing, so a screen overrides
// only what it wants. Names given as an optional are the `customID` as stored
// (nullopt when the control has none); the others count a missing `customID`
// as the empty text. Radio items get no creation callback.

#include <optional>
#include <string>

#include "RadioManagerDelegate.h"
#include "ccTypes.h"

class CCLoadingBar;
class CCMenuItemButton;
class CCMenuItemToggle;
class CCShadowLabel;
class CCSprite;
class UIPaddingTextField;
namespace platform {
class UIWebView;
}

class BalsamiqReaderDelegate : public RadioManagerDelegate {
 public:
  // A plain image.
  virtual void onImageCreated(CCSprite* sprite, const std::string& name) {
    (void)sprite;
    (void)name;
  }
  // A switch: the two-state toggle item.
  virtual void onItemCreated(CCMenuItemToggle* item, const std::string& name) {
    (void)item;
    (void)name;
  }
  // A static or animated button.
  virtual void onButtonCreated(CCMenuItemButton* button, const std::string& name) {
    (void)button;
    (void)name;
  }
  virtual void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) {
    (void)label;
    (void)name;
  }
  virtual void onTextInputCreated(UIPaddingTextField* textField, const std::optional<std::string>& name) {
    (void)textField;
    (void)name;
  }
  virtual void onWebViewCreated(platform::UIWebView* webView, const std::optional<std::string>& name) {
    (void)webView;
    (void)name;
  }
  virtual void onLoadingBarCreated(CCLoadingBar* loadingBar, const std::string& name) {
    (void)loadingBar;
    (void)name;
  }
  // A label's text size as the layout gives it (scaled by the configured font
  // scale), whatever size the label was drawn at, and its fill colour.
  virtual void onFontSizeCreated(float fontSize, ccColor3B color, const std::string& name) {
    (void)fontSize;
    (void)color;
    (void)name;
  }
  // The LINK and ADMOBID entries of a control's custom data.
  virtual void onLinkPathData(const std::string& link, const std::string& name) {
    (void)link;
    (void)name;
  }
  virtual void onAdmobIDData(const std::string& admobID, const std::string& name) {
    (void)admobID;
    (void)name;
  }
};
