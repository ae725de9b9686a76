/*
 * Shows a pop-up built from a layout file over a parent node. showAlert creates the alert, stores
 * the caption dictionaries, adds the backdrop, then builds the layout with the alert as its
 * creation delegate. It clears the dictionaries afterwards and runs the entrance action on the
 * layout alone. While building, each creation callback first applies a caption from the
 * dictionaries, then forwards to the parent when the parent is a BalsamiqReaderDelegate. Closing
 * walks up from a sender to the nearest alert and removes it.
 */
#include "CCAlertLayer.h"

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCSprite.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Paths.h"

OBJECT_DEFINE_CLASS(CCAlertLayer, CCLayerColor)

namespace {

// Used only to name the method in log lines.
const char* const kShowAlert = "showAlert:parentNode:showModal:labelInfo:buttonInfo:";
const char* const kPhoneBackground = "UI-Common/0-Common/0-alert-background.png";
const char* const kTabletBackground = "UI-Common-iPad/0-Common/0-alert-background.png";
// With kPopInDuration, the pop-in jumps to 0.9 and springs to full size over 1.2 seconds.
constexpr float kPopInStartScale = 0.9f;
constexpr ccTime kPopInDuration = 1.2f;

// The text of `name` in a caption dictionary, or null.
const std::string* captionFor(const CCAlertLayer::TextDic* dic, const std::string& name) {
  // A null dictionary means no caption is replaced.
  if (!dic) return nullptr;
  auto found = dic->find(name);
  return found == dic->end() ? nullptr : &found->second;
}

}  // namespace

// --- Showing

platform::Ptr<CCAlertLayer> CCAlertLayer::showAlert(const std::string& fileName, CCNode* parentNode, int showModal,
                                                    const TextDic* labelInfo, const TextDic* buttonInfo) {
  if (fileName.empty() || !parentNode) return nullptr;
  platform::Ptr<CCAlertLayer> alert = CCAlertLayer::create<CCAlertLayer>();
  if (!alert) return nullptr;
  alert->setParentNode(parentNode);
  // The dictionaries must be set before the layout is built, because the creation callbacks read
  // them while layerWithBalsamiqFile runs.
  alert->setLabelInfoDic(labelInfo);
  alert->setButtonInfoDic(buttonInfo);
  // The backdrop is added before the layout, so at the same z 0 the layout is drawn above it.
  alert->addBackdrop();

  platform::Ptr<CCBalsamiqLayer> layout = CCBalsamiqLayer::layerWithBalsamiqFile(fileName, parentNode, alert.get());
  // The dictionaries belong to the caller and are only needed while building.
  alert->setLabelInfoDic(nullptr);
  alert->setButtonInfoDic(nullptr);
  // On failure the alert was never added to the parent, so dropping the pointer releases it.
  if (!layout) {
    CCLOG("CCAlertLayer#%s fileName = %s has no layout, nothing shown", kShowAlert, fileName.c_str());
    return nullptr;
  }
  // Scaled about its own centre while its lower-left corner stays at the
  // alert's origin.
  layout->setScale(0);
  // The scale of 0 set above keeps the layout invisible until its entrance action first runs.
  layout->setAnchorPoint(ccp(0.5f, 0.5f));
  layout->setPosition(CGPointZero);
  CCLOG("%f, %f", layout->position().x, layout->position().y);
  alert->addChild(layout.get(), 0);
  // The parent now holds the alert as well, so the caller may drop the returned pointer.
  parentNode->addChild(alert.get(), kAlertZOrder);
  // On the layout only, so the backdrop stays put.
  layout->runAction(getShowAction(showModal).get());
  return alert;
}

platform::Ptr<CCAlertLayer> CCAlertLayer::showAlert(const std::string& fileName, CCNode* parentNode,
                                                    const TextDic* labelInfo, const TextDic* buttonInfo) {
  return showAlert(fileName, parentNode, kShowTypePopIn, labelInfo, buttonInfo);
}

platform::Ptr<CCAlertLayer> CCAlertLayer::showAlert(const std::string& fileName, CCNode* parentNode) {
  return showAlert(fileName, parentNode, kShowTypePopIn, nullptr, nullptr);
}

platform::Ptr<CCAlertLayer> CCAlertLayer::showAlert(const std::string& fileName, CCNode* parentNode, int showModal) {
  return showAlert(fileName, parentNode, showModal, nullptr, nullptr);
}

platform::Ptr<CCFiniteTimeAction> CCAlertLayer::getShowAction(int showType) {
  // Any type other than 1 gets a zero-duration scale to 1.0. Example: type 0 shows the layout at
  // full size on its first step.
  if (showType != kShowTypePopIn) return CCScaleTo::actionWithDuration(0, 1.0f);
  platform::Ptr<CCScaleTo> spring = CCScaleTo::actionWithDuration(kPopInDuration, 1.0f);
  // The jump to 0.9 replaces the scale of 0 set in showAlert at once, and the elastic ease then
  // springs from 0.9 to 1.0.
  return CCSequence::actions(
      {CCScaleTo::actionWithDuration(0, kPopInStartScale), CCEaseElasticOut::actionWithAction(spring.get())});
}

void CCAlertLayer::addBackdrop() {
  // An idiom of 1 selects the tablet image, and any other value selects the phone image.
  const char* image = platform::deviceUserInterfaceIdiom() == 1 ? kTabletBackground : kPhoneBackground;
  const std::string fullPath = platform::Bundle::mainBundle().resourcePath() + "/" + image;
  // A missing image only logs; the alert is still shown without a backdrop.
  if (!platform::fileExists(fullPath)) {
    CCLOG("ALERT_BACKGROUND = %s", fullPath.c_str());
    return;
  }
  platform::Ptr<CCSprite> backdrop = CCSprite::spriteWithFile(image);
  const CGSize size = backdrop ? backdrop->contentSize() : CGSizeZero;
  // The size check keeps the division below from using a zero size.
  if (size.width <= 0 || size.height <= 0) {
    CCLOG("ALERT_BACKGROUND = %s cannot be shown", fullPath.c_str());
    return;
  }
  const CGSize window = CCDirector::sharedDirector()->winSize();
  backdrop->setAnchorPoint(ccp(0.5f, 0.5f));
  // Example: a 480x320 window and a 240x160 image give scale 2 on both axes, with the image
  // centred at (240, 160).
  backdrop->setScaleX(window.width / size.width);
  backdrop->setScaleY(window.height / size.height);
  backdrop->setPosition(ccp(window.width / 2, window.height / 2));
  addChild(backdrop.get(), 0);
}

// --- Finding and closing

CCAlertLayer* CCAlertLayer::getAlertLayerFromNode(platform::Object* node) {
  // A null object, or one that is not a node, fails the cast and ends the loop at once, giving
  // null.
  for (CCNode* at = dynamic_cast<CCNode*>(node); at; at = at->parent()) {
    if (auto* alert = dynamic_cast<CCAlertLayer*>(at)) return alert;
  }
  return nullptr;
}

void CCAlertLayer::removeAlertFromNode(platform::Object* node) {
  // Held: the parent may own the alert's last reference.
  platform::Ptr<CCAlertLayer> alert = getAlertLayerFromNode(node);
  // An alert that has already been removed has no parent, so a second call does nothing.
  if (alert && alert->parent()) alert->removeFromParentAndCleanup(true);
}

// --- Touches

void CCAlertLayer::onEnter() {
  // Before the children enter, so the layout's own menu, at the same
  // priority, registers later and is asked first.
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) {
    // The final true swallows each touch the alert claims, so delegates of lower priority never
    // see it.
    dispatcher->addTargetedDelegate(this, kCCTouchPriorityMenu, true);
  }
  CCLayerColor::onEnter();
}

void CCAlertLayer::onExit() {
  // Without this, the dispatcher would keep delivering touches to an alert that has left the
  // scene.
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) dispatcher->removeDelegate(this);
  CCLayerColor::onExit();
}

// Claiming every touch, together with the swallowing registration, is what makes the alert modal.
bool CCAlertLayer::ccTouchBegan(platform::Touch*, const platform::TouchEvent&) { return true; }

// --- Creation callbacks

BalsamiqReaderDelegate* CCAlertLayer::parentDelegate() const {
  // A parent that does not implement the callbacks gives null, and forwarding is skipped.
  return dynamic_cast<BalsamiqReaderDelegate*>(parentNode_);
}

void CCAlertLayer::onButtonCreated(CCMenuItemButton* button, const std::string& name) {
  // The caption is set before the parent's callback runs, so the parent sees it and may still
  // change it.
  if (const std::string* caption = captionFor(buttonInfoDic_, name); caption && button) button->setText(*caption);
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onButtonCreated(button, name);
}

void CCAlertLayer::onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) {
  // A label without a customID gets no lookup, though it is still forwarded.
  const std::string* text = name ? captionFor(labelInfoDic_, *name) : nullptr;
  if (text && label) label->setString(*text);
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onLabelCreated(label, name);
}

void CCAlertLayer::onImageCreated(CCSprite* sprite, const std::string& name) {
  // Images get no caption and are only forwarded.
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onImageCreated(sprite, name);
}

void CCAlertLayer::onItemCreated(CCMenuItemToggle* item, const std::string& name) {
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onItemCreated(item, name);
}

void CCAlertLayer::onTextInputCreated(UIPaddingTextField* textField, const std::optional<std::string>& name) {
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onTextInputCreated(textField, name);
}

void CCAlertLayer::onWebViewCreated(platform::UIWebView* webView, const std::optional<std::string>& name) {
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onWebViewCreated(webView, name);
}

void CCAlertLayer::onLinkPathData(const std::string& link, const std::string& name) {
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onLinkPathData(link, name);
}

void CCAlertLayer::onAdmobIDData(const std::string& admobID, const std::string& name) {
  if (BalsamiqReaderDelegate* parent = parentDelegate()) parent->onAdmobIDData(admobID, name);
}
