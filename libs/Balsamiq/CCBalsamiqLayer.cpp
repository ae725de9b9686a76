/*
 * A layer is built from a layout file. A taller file variant is picked for a 568-point window, the
 * controls are parsed, the layer takes the modal screen's size, and the scene is offset so the
 * background image is centred. Each control is then dispatched, by a selector made from its type,
 * to a registered create method that shares one menu and create info; radio groups are initialised
 * once every control exists. Class-wide settings are forwarded to the shared globals. Creators
 * share acceptControl and the text and view pixel budgets kept on the layer. Platform views are
 * recorded so onExit can take them off the GL view.
 */
#include "CCBalsamiqLayer.h"

#include <algorithm>
#include <cmath>

#include "BalsamiqControlData.h"
#include "BalsamiqDataResolve.h"
#include "BalsamiqLayerGlobals.h"
#include "BalsamiqLayoutConverter.h"
#include "BalsamiqReaderDelegate.h"
#include "CCDirector.h"
#include "CCMenuEX/CCMenuEX.h"
#include "Platforms/CCGLView.h"
#include "RadioManager.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/LoadBudget.h"
#include "platform/LogExcerpt.h"

// createControl only calls selectors registered with the ControlCreator purpose. A control type
// with no creator here is therefore skipped.
OBJECT_DEFINE_CLASS(CCBalsamiqLayer, CCLayer, [](platform::ClassInfo& c) {
  using platform::Purpose;
  c.addMethod(Purpose::ControlCreator, "createImage:byCreateInfo:", &CCBalsamiqLayer::createImage);
  c.addMethod(Purpose::ControlCreator, "createLabel:byCreateInfo:", &CCBalsamiqLayer::createLabel);
  c.addMethod(Purpose::ControlCreator, "createTextInput:byCreateInfo:", &CCBalsamiqLayer::createTextInput);
  c.addMethod(Purpose::ControlCreator, "createCanvas:byCreateInfo:", &CCBalsamiqLayer::createCanvas);
  c.addMethod(Purpose::ControlCreator, "createIcon:byCreateInfo:", &CCBalsamiqLayer::createIcon);
  // onRadioItemClick is the action that radio buttons are given as their target's action.
  c.addMethod(Purpose::MenuAction, "onRadioItemClick:", &CCBalsamiqLayer::onRadioItemClick);
  // setIsEnabled is the callback a delayed button's timer sends to re-enable it.
  c.addMethod(Purpose::Callback, "setIsEnabled:", &CCBalsamiqLayer::setIsEnabled);
  c.addMethod(Purpose::Callback, "testmsgsend:", &CCBalsamiqLayer::testmsgsend);
})

namespace {

// kInitializer is used only in log lines.
const char* const kInitializer = "initWithBalsamiqFile:eventHandle:createdHandle:";
const char* const kLayoutExtension = ".bmml";
// The tall variant replaces the extension: "main.bmml" becomes "main-568.bmml".
const char* const kTallLayoutExtension = "-568.bmml";
// The first control of this type sets the layer's content size.
const char* const kModalScreenType = "com.balsamiq.mockups::ModalScreen";
// The first control with this customID sets the scene start coordinate.
const char* const kBackgroundImageID = "image_background";
// The length of "com.balsamiq.mockups::", which every control type begins with.
constexpr size_t kControlTypePrefixLength = 22;
// A window with either dimension equal to this is treated as tall.
constexpr float kTallScreenPoints = 568;

// Zero sizes are usable; NaN, infinities and negatives are not.
bool isUsableSize(CGSize size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 && size.height >= 0;
}

// A null pointer gives false.
bool hasValue(const std::string* text, const char* value) { return text && *text == value; }

}  // namespace

// --- Class-wide state

BalsamiqLayerGlobals& CCBalsamiqLayer::globals() { return BalsamiqLayerGlobals::shared(); }
// These setters and queries only forward to the shared globals, so their state is seen by every
// layer.
void CCBalsamiqLayer::setBalsamiqCommonDir(const std::string& name) { globals().setBalsamiqCommonDir(name); }
void CCBalsamiqLayer::setBalsamiqRootDir(const std::string& name) { globals().setBalsamiqRootDir(name); }
void CCBalsamiqLayer::setBalsamiqConfigWithPropertyListFile(const std::string& name) {
  globals().setBalsamiqConfigWithPropertyListFile(name);
}
void CCBalsamiqLayer::setBalsamiqSelectDir(const std::string& name) { globals().setBalsamiqSelectDir(name); }
void CCBalsamiqLayer::deleteBalsamiqSelectDir() { globals().deleteBalsamiqSelectDir(); }
void CCBalsamiqLayer::deleteAdDir(const std::string& path) { globals().deleteAdDir(path); }
void CCBalsamiqLayer::setBalsamiqAdDir() { globals().setBalsamiqAdDir(); }
bool CCBalsamiqLayer::isExistBmmlFile(const std::string& fileName) { return globals().isExistBmmlFile(fileName); }
std::optional<std::string> CCBalsamiqLayer::getBalsamiqFilePath(const std::string& fileName) {
  return globals().getBalsamiqFilePath(fileName);
}

// --- Construction

std::string CCBalsamiqLayer::balsamiqFileNameForWindow(const std::string& fileName, CGSize winSize) {
  // Example: both 320x568 and 568x320 try the tall name. The tall name is kept only when
  // isExistBmmlFile finds it.
  if (winSize.height != kTallScreenPoints && winSize.width != kTallScreenPoints) return fileName;
  std::string tallName = BalsamiqLayoutConverter::getNsstring(fileName, kLayoutExtension, kTallLayoutExtension);
  return isExistBmmlFile(tallName) ? tallName : fileName;
}

platform::Ptr<CCBalsamiqLayer> CCBalsamiqLayer::layerWithBalsamiqFile(const std::string& fileName,
                                                                      platform::Object* eventHandle,
                                                                      BalsamiqReaderDelegate* createdHandle) {
  // The window size is read from the director at creation time.
  const std::string chosen = balsamiqFileNameForWindow(fileName, CCDirector::sharedDirector()->winSize());
  auto layer = platform::makeObject<CCBalsamiqLayer>();
  // A layer whose init fails is returned as null.
  if (!layer->initWithBalsamiqFile(chosen, eventHandle, createdHandle)) return nullptr;
  return layer;
}

bool CCBalsamiqLayer::initWithBalsamiqFile(const std::string& fileName, platform::Object* eventHandle,
                                           BalsamiqReaderDelegate* createdHandle) {
  if (!CCLayer::init()) return false;
  // Init clears the view list and radio groups and resets the start coordinate. With the anchor
  // point ignored, position places the layer's bottom-left corner.
  uiViewArray_.clear();
  groupAndRadioDic_.clear();
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(CGPointZero);
  sceneStartCoordinate_ = CGPointZero;

  // The layout's pictures are charged to one budget, a downloaded layout's
  // and the app's own alike: once they have taken it, every further picture
  // is refused and its control skipped, as a missing image is, and the rest
  // of the layout is still built.
  platform::LoadBudget budget(fileName, globals().maxLayoutLoadBytes());
  // An unknown file gives an empty path. A null parse result then fails init.
  const std::optional<std::string> path = getBalsamiqFilePath(fileName);
  std::optional<BalsamiqControlData::List> controls =
      BalsamiqControlData::getBalsamiqControlData(path.value_or(std::string()));
  if (!controls) {
    CCLOG("CCBalsamiqLayer#%s fileName = %s is nil", kInitializer, fileName.c_str());
    return false;
  }
  const std::optional<std::string>& adDir = globals().balsamiqAdDir();
  // A layout counts as downloaded only when the ad dir is set and non-empty and the path lies
  // under it plus "/".
  isDownloadedLayout_ = adDir && !adDir->empty() && path->starts_with(*adDir + "/");

  for (const auto& control : *controls) {
    // Only the first modal screen is used. An unusable size keeps the current content size.
    if (!hasValue(control->attribute("controlTypeID"), kModalScreenType)) continue;
    CGSize size = BalsamiqLayoutConverter::getBalsamiqControlSize(*control);
    if (isUsableSize(size)) {
      setContentSize(size);
    } else {
      CCLOG("CCBalsamiqLayer#%s fileName = %s has an unusable modal screen size, the window size kept", kInitializer,
            fileName.c_str());
    }
    break;
  }
  for (const auto& control : *controls) {
    if (!hasValue(control->property("customID"), kBackgroundImageID)) continue;
    CGSize size = BalsamiqLayoutConverter::getBalsamiqControlSize(*control);
    // Example: content 480x320 and background 400x300 give start (40, 10). Without a usable
    // background the start stays zero.
    CGPoint start = ccp((contentSize().width - size.width) / 2, (contentSize().height - size.height) / 2);
    if (isUsableSize(size) && std::isfinite(start.x) && std::isfinite(start.y)) sceneStartCoordinate_ = start;
    break;
  }

  // Held here too: a creation callback could take the menu out of the layer.
  platform::Ptr<CCMenuEX> menu = CCMenuEX::node();
  // The menu starts at z 0; addButton raises it to a higher button's z order.
  addChild(menu.get(), 0);
  menu->setContentSize(contentSize());
  menu->setPosition(CGPointZero);
  menu->setAnchorPoint(CGPointZero);

  BalsamiqCreateInfo info;
  info.menu = menu.get();
  info.eventHandle = eventHandle;
  info.createdHandle = createdHandle;
  // The path up to its last "/" is the directory for image lookups. For a path with no "/", substr
  // with npos keeps the whole path.
  info.layoutDirectory = path->substr(0, path->find_last_of('/'));
  // Controls are created in file order. Radio groups are filled as their items appear.
  for (const auto& control : *controls) createControl(control.get(), info);

  // Each group's initial selection is made only after all its items exist.
  for (const auto& group : radioGroups()) group->initSeleteItem();
  return true;
}

void CCBalsamiqLayer::createControl(BalsamiqControlData* control, const BalsamiqCreateInfo& info) {
  const std::string* type = control->attribute("controlTypeID");
  // The prefix itself is not compared; only its length is cut off. For example,
  // "com.balsamiq.mockups::Label" becomes "createLabel:byCreateInfo:".
  if (!type || type->size() <= kControlTypePrefixLength) return;
  const std::string selector = "create" + type->substr(kControlTypePrefixLength) + ":byCreateInfo:";
  // A type without a registered creator is ignored without a log line.
  if (!respondsToSelector(selector, platform::Purpose::ControlCreator)) return;
  performSelector(selector, platform::Purpose::ControlCreator, {std::any(control), std::any(info)});
}

// The groups are returned as a copy, so iterating it is unaffected if a selection callback changes
// the map.
std::vector<platform::Ptr<RadioManager>> CCBalsamiqLayer::radioGroups() const {
  std::vector<platform::Ptr<RadioManager>> groups;
  for (const auto& [name, group] : groupAndRadioDic_) groups.push_back(group);
  return groups;
}

// --- What the creators build on

bool CCBalsamiqLayer::acceptControl(bool condition, const std::string& message) const {
  if (condition) return true;
  // The assertion fires only for a layout that is not downloaded. Either way the control is logged
  // and skipped.
  CCAssert(isDownloadedLayout_, message);
  // The message names controls of a downloaded layout.
  CCLOG("%s, control skipped", platform::shownInLog(message, 1024).c_str());
  return false;
}

bool CCBalsamiqLayer::admitPixels(const std::string& text, double pixels, double* taken, double budget,
                                  const std::string& what) {
  // The limits are checked in order: text bytes, text count, then pixels. Only the first failure
  // is logged, and the counters change only on success. Example: budget 1e6, taken 9e5, pixels 2e5
  // leaves 1e5 left, so the control is refused and taken stays 9e5.
  const double left = budget - *taken;
  if (!acceptControl(text.size() <= kMaxTextBytes,
                     platform::format("CCBalsamiqLayer %s has %zu bytes of text, over the limit of %zu", what.c_str(),
                                      text.size(), kMaxTextBytes)) ||
      !acceptControl(texts_ < kMaxTexts, platform::format("CCBalsamiqLayer %s is one text more than the layout's %u",
                                                          what.c_str(), kMaxTexts)) ||
      !acceptControl(pixels <= left, platform::format("CCBalsamiqLayer %s needs %.0f pixels, over the %.0f left of "
                                                      "the layout's %.0f",
                                                      what.c_str(), pixels, left, budget))) {
    return false;
  }
  ++texts_;
  *taken += pixels;
  return true;
}

bool CCBalsamiqLayer::admitView(CGSize size, const std::string& text, const std::string& what) {
  // Example: a 100x50 point view at a factor of 2 costs 200*100 = 20000 pixels. Negative sides
  // clamp to zero, and NaN becomes HUGE_VAL, which no budget admits.
  const double scale = ccPointsToPixelsFactor;
  // A view of no size draws nothing (a size that is not a number is refused).
  const double pixels = std::max(0.0, double(size.width) * scale) * std::max(0.0, double(size.height) * scale);
  return admitPixels(text, std::isnan(pixels) ? HUGE_VAL : pixels, &viewPixels_, kMaxViewPixels, what);
}

bool CCBalsamiqLayer::admitText(const std::string& text, CGSize box, float fontSize, const std::string& what) {
  // A box gives the texture's size; a text sized to itself is taken as one
  // square of the font size per byte, more than any line of it needs.
  const double scale = ccPointsToPixelsFactor;
  // A box with no area uses the per-byte estimate. Example: a 4-byte caption at font size 20 and
  // factor 2 costs 4*40*40 = 6400 pixels.
  const bool hasArea = box.width > 0 && box.height > 0;
  const double pixels = hasArea ? double(box.width) * scale * double(box.height) * scale
                                : double(text.size()) * double(fontSize) * scale * double(fontSize) * scale;
  return admitPixels(text, std::isnan(pixels) ? HUGE_VAL : pixels, &textPixels_, kMaxTextPixels, what);
}

// "Start" gives "onStartClick:".
std::string CCBalsamiqLayer::clickSelector(const std::string& name) { return "on" + name + "Click:"; }

std::optional<std::string> CCBalsamiqLayer::clickHandlerFor(platform::Object* eventHandle,
                                                            const std::string& name) const {
  std::string selector = clickSelector(name);
  // The selector counts only when it is registered with the ClickHandler purpose.
  if (eventHandle && eventHandle->respondsToSelector(selector, platform::Purpose::ClickHandler)) return selector;
  const std::string handler = eventHandle ? eventHandle->classInfo()->name() : "(null)";
  // The result of acceptControl is not used. The missing handler is logged, or asserted for a
  // layout that is not downloaded, and nullopt is returned.
  acceptControl(false, platform::format("BalsamiqXmlReader#createImage can't find handle %s at %s", selector.c_str(),
                                        handler.c_str()));
  return std::nullopt;
}

CCMenuItem::Block CCBalsamiqLayer::clickBlock(platform::Object* eventHandle, const std::string& selector) {
  // A null eventHandle gives an empty block; createSwitch checks for one before calling it.
  if (!eventHandle) return {};
  return [eventHandle, selector](platform::Object* sender) {
    // The handler is looked up again at each click, so a sender whose handler is gone does
    // nothing.
    if (!eventHandle->respondsToSelector(selector, platform::Purpose::ClickHandler)) return;
    eventHandle->performSelector(selector, platform::Purpose::ClickHandler, {std::any(sender)});
  };
}

BalsamiqResolveData CCBalsamiqLayer::resolveCustomData(const BalsamiqControlData& control,
                                                       const BalsamiqCreateInfo& info) {
  BalsamiqResolveData data;
  const std::string* customData = control.property("customData");
  // Without customData, or when it is empty after getrReplaceGarbled, a default-constructed data
  // is returned.
  if (!customData) return data;
  const std::string text = BalsamiqDataResolve::getrReplaceGarbled(*customData);
  if (text.empty()) return data;
  const std::string* name = control.property("customID");
  BalsamiqDataResolve::instance()->getResolveData(&data, text, name ? *name : std::string(), globals().curLanguage(),
                                                  info.createdHandle);
  return data;
}

void CCBalsamiqLayer::addPlatformView(platform::UIView* view) {
  if (!view) return;
  // A missing GL view is logged, but the view is still recorded.
  if (CCGLView* glView = CCDirector::sharedDirector()->view()) {
    glView->addSubview(view);
  } else {
    CCLOG("CCBalsamiqLayer#addPlatformView no GL view to show %s on", view->description().c_str());
  }
  uiViewArray_.emplace_back(view);
}

// --- Events

void CCBalsamiqLayer::onRadioItemClick(CCMenuItem* item) {
  for (const auto& group : radioGroups()) {
    // The item is tested against every group, and each group holding it selects it.
    if (group->isSubitem(item)) group->selectItem(item);
  }
}

void CCBalsamiqLayer::setIsEnabled(CCMenuItem* item) {
  if (item) item->setIsEnabled(true);
}

void CCBalsamiqLayer::testmsgsend(int value) { CCLOG("test=%i", value); }

void CCBalsamiqLayer::onExit() {
  // Every recorded view is taken off its superview before the base onExit. The list itself is
  // kept.
  for (size_t i = 0; i < uiViewArray_.size(); ++i) {
    platform::Ptr<platform::UIView> view = uiViewArray_[i];
    view->removeFromSuperview();
  }
  CCLayer::onExit();
}
