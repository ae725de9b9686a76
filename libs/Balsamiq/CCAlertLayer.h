#pragma once
// CCAlertLayer: a pop-up the game draws itself (game over, in-game menu,
// questions, match messages), built from a layout file over a parent node.
//
// The alert is a transparent, window-sized colour layer added to the parent at
// z kAlertZOrder. It holds the backdrop image "0-alert-background.png"
// stretched over the window (when the app package has it) and above it the
// screen-kit layer built from the layout, whose clicks go to the parent's
// click handlers and whose creation callbacks the alert passes on to the
// parent when the parent is a BalsamiqReaderDelegate. Captions of labels and
// buttons can be replaced per call, keyed by the controls' `customID`.
//
// Every alert is modal: while it is in a running scene it claims every touch
// at kCCTouchPriorityMenu and swallows it. It registers before its children
// enter, so its own layout menu (same priority, registered later) is asked
// first; touches on the alert's buttons reach them, all others stop here. The
// show type only chooses the entrance: 1 pops the layout in with an elastic
// scale, anything else shows it at full size.
//
// A click handler usually closes the alert with removeAlertFromNode(sender).
// Main thread only.

#include <map>
#include <string>

#include "BalsamiqReaderDelegate.h"
#include "CCAction.h"
#include "CCLayer.h"

class CCAlertLayer : public CCLayerColor, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(CCAlertLayer)

  // Control `customID` -> text.
  using TextDic = std::map<std::string, std::string>;

  // One below the largest int: above everything a screen adds by itself.
  static constexpr int kAlertZOrder = 2147483646;
  // The show type that pops the layout in.
  static constexpr int kShowTypePopIn = 1;

  // Shows the layout `fileName` over `parentNode`, which owns the alert
  // afterwards and receives its clicks. The dictionaries (may be null) are
  // read only while the layout is built and let go afterwards, so the caller
  // may pass temporaries. Null, showing nothing, when the name is empty or the
  // parent null; also, with a log line, when the layout cannot be built.
  static platform::Ptr<CCAlertLayer> showAlert(const std::string& fileName, CCNode* parentNode, int showModal,
                                               const TextDic* labelInfo, const TextDic* buttonInfo);
  // Show type 1.
  static platform::Ptr<CCAlertLayer> showAlert(const std::string& fileName, CCNode* parentNode,
                                               const TextDic* labelInfo, const TextDic* buttonInfo);
  // Show type 1, no texts.
  static platform::Ptr<CCAlertLayer> showAlert(const std::string& fileName, CCNode* parentNode);
  // The given show type, no texts.
  static platform::Ptr<CCAlertLayer> showAlert(const std::string& fileName, CCNode* parentNode, int showModal);

  // The entrance run on the layout layer: type 1 jumps to scale 0.9 and
  // springs to 1.0 over 1.2 s (elastic ease-out, period 0.3); any other type
  // goes to 1.0 at once.
  static platform::Ptr<CCFiniteTimeAction> getShowAction(int showType);
  // The nearest alert at or above the node; null for a null object, one that
  // is not a node, or a node in no alert.
  static CCAlertLayer* getAlertLayerFromNode(platform::Object* node);
  // Removes that alert from its parent with cleanup; nothing when there is none.
  static void removeAlertFromNode(platform::Object* node);

  // None of these is owned; the creation callbacks read the dictionaries.
  const TextDic* labelInfoDic() const { return labelInfoDic_; }
  void setLabelInfoDic(const TextDic* dic) { labelInfoDic_ = dic; }
  const TextDic* buttonInfoDic() const { return buttonInfoDic_; }
  void setButtonInfoDic(const TextDic* dic) { buttonInfoDic_ = dic; }
  CCNode* parentNode() const { return parentNode_; }
  void setParentNode(CCNode* node) { parentNode_ = node; }

  // Registers the alert for touches, then enters the children.
  void onEnter() override;
  // Unregisters, then leaves.
  void onExit() override;
  // Claims every touch; the registration swallows it.
  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) override;
  int targetedTouchMethods() const override { return 0; }

  // The creation callbacks of the layout: a caption from the dictionaries
  // first (buttons and labels), then the parent's own callback.
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override;
  void onImageCreated(CCSprite* sprite, const std::string& name) override;
  void onItemCreated(CCMenuItemToggle* item, const std::string& name) override;
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override;
  void onTextInputCreated(UIPaddingTextField* textField, const std::optional<std::string>& name) override;
  void onWebViewCreated(platform::UIWebView* webView, const std::optional<std::string>& name) override;
  void onLinkPathData(const std::string& link, const std::string& name) override;
  void onAdmobIDData(const std::string& admobID, const std::string& name) override;

 protected:
  ~CCAlertLayer() override = default;

 private:
  // Adds the window-covering backdrop when the app package has its image.
  void addBackdrop();
  // The parent as a creation handler, or null.
  BalsamiqReaderDelegate* parentDelegate() const;

  const TextDic* labelInfoDic_ = nullptr;   // not owned
  const TextDic* buttonInfoDic_ = nullptr;  // not owned
  CCNode* parentNode_ = nullptr;            // not retained: the parent owns the alert
};
