// The Image control of a layout: a picture, a radio item, a switch or a
// button, chosen by the prefix of its `customID`.
//
// Every click of a layout button or radio item goes through the click monitor,
// and a switch posts the click notification itself, so that the click sound
// starts before the screen's handler runs.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqClickRelay.h"
#include "BalsamiqControlData.h"
#include "BalsamiqLayerGlobals.h"
#include "BalsamiqLayoutConverter.h"
#include "BalsamiqReaderDelegate.h"
#include "CCBalsamiqLayer.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuEX.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCSprite.h"
#include "ClickMonitor.h"
#include "RadioManager.h"
#include "Support/CCArray.h"
#include "ccMacros.h"
#include "platform/Bundle.h"
#include "platform/DisplayLink.h"
#include "platform/LogExcerpt.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"

namespace {

const ccColor3B kPressedTint = {128, 128, 128};
const ccColor3B kCaptionDisableColor = {128, 128, 128};

// `text` with every `from` replaced by `to`.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) {
  return BalsamiqLayoutConverter::getNsstring(text, from, to);
}

// The parts of `text` between the "_"s, empty ones included.
std::vector<std::string> splitName(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t found; (found = text.find('_', start)) != std::string::npos; start = found + 1) {
    parts.push_back(text.substr(start, found - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The path with the current language before every ".png", when that file
// exists; otherwise the path itself.
std::string localizedImagePath(const std::string& path) {
  const std::optional<std::string>& language = CCBalsamiqLayer::globals().curLanguage();
  if (!language || language->empty()) return path;
  std::string localized = replaceAll(path, ".png", *language + ".png");
  return platform::fileExists(localized) ? localized : path;
}

// Scales the node so that it covers the control's size, when its own size
// differs; a size that gives no finite scale leaves it unscaled.
void scaleToControl(CCNode* node, CGSize controlSize) {
  const CGSize own = node->contentSize();
  if (own.width == controlSize.width && own.height == controlSize.height) return;
  const float scaleX = controlSize.width / own.width;
  const float scaleY = controlSize.height / own.height;
  if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) return;
  node->setScaleX(scaleX);
  node->setScaleY(scaleY);
}

// A menu action that goes through the click monitor, which posts the click
// notification and then sends the button's stored action to its stored
// target. The action keeps `keepAlive` (a stored target that only the button
// owns) alive.
CCMenuItem::Block routedClick(platform::Ptr<platform::Object> keepAlive) {
  return [keepAlive](platform::Object* sender) { ClickMonitor::instance()->onClick(sender); };
}

// One Image control being built, with what its kinds share.
struct ImageControl {
  CCBalsamiqLayer* layer;
  BalsamiqControlData* control;
  const BalsamiqCreateInfo& info;
  std::string name;  // `customID`, empty when absent
  int zOrder;

  CGSize size() const { return BalsamiqLayoutConverter::getBalsamiqControlSize(*control); }
  CGPoint midPosition() const {
    return BalsamiqLayoutConverter::getMidPosition(*control, layer->sceneStartCoordinate(),
                                                   layer->contentSize().height);
  }
  // The control's image below the layout folder, or nullopt with a log line
  // when it is not there: such a control is skipped.
  std::optional<std::string> imagePath() const {
    const std::string* src = control->property("src");
    std::optional<std::string> path =
        CCBalsamiqLayer::globals().imagePathForSource(info.layoutDirectory, src ? *src : std::string());
    if (path && platform::fileExists(*path)) return path;
    CCLOG("CCBalsamiqLayer#createImage image %s of %s is missing, control skipped",
          src ? platform::shownInLog(*src).c_str() : "(no src)", platform::shownInLog(name).c_str());
    return std::nullopt;
  }

  // A button of these images (an empty name: none) whose clicks go through
  // the click monitor to `action` of `target`, scaled to the control, placed
  // and put into the layer's menu, which is raised to the button's z order
  // when it is lower. Null when the normal image cannot be loaded.
  platform::Ptr<CCMenuItemButton> addButton(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, platform::Object* target,
                                            const std::string& action,
                                            platform::Ptr<platform::Object> keepAlive) const {
    platform::Ptr<CCMenuItemButton> button =
        CCMenuItemButton::itemWithNormalImage(normal, selected, disabled, routedClick(std::move(keepAlive)));
    if (!button) return nullptr;
    button->setTempTarget(target);
    button->setTempAction(action);
    scaleToControl(button.get(), size());
    button->setPosition(midPosition());
    CCMenuEX* menu = info.menu;
    menu->addChild(button.get(), zOrder);
    if (menu->zOrder() < zOrder && menu->parent()) menu->parent()->reorderChild(menu, zOrder);
    return button;
  }

  // The caption text: the string table's entry for the name when it has one,
  // otherwise the control's text; nullopt when the control has no text. An
  // empty text is still a caption, so that setText can fill it later (the
  // buttons of an alert get theirs that way).
  std::optional<std::string> captionText() const {
    const std::string* text = control->property("text");
    if (!text) return std::nullopt;
    const std::string clear = BalsamiqLayoutConverter::getClearText(*text);
    if (clear.empty()) return clear;
    const std::string entry = platform::Bundle::mainBundle().localizedStringForKey(name, "");
    return entry != name ? entry : clear;
  }

  // Gives the button its caption, kept at its own size however the button
  // was scaled.
  void addCaption(CCMenuItemButton* button, const std::string& text, float fontSize, ccColor3B normalColor,
                  ccColor3B selectColor) const {
    if (!layer->admitText(text, CGSizeZero, fontSize, "caption of " + name)) return;
    const BalsamiqLayerGlobals& globals = CCBalsamiqLayer::globals();
    if (!button->initLabel(text, globals.fontName(), fontSize, normalColor, selectColor, kCaptionDisableColor,
                           globals.normalTextShadowColor(), globals.seleteTextShadowColor())) {
      return;
    }
    CCNode* label = button->label();
    if (button->scaleX() != 0) label->setScaleX(1 / button->scaleX());
    if (button->scaleY() != 0) label->setScaleY(1 / button->scaleY());
  }

  int textSize() const {
    return BalsamiqLayoutConverter::getBalsamiqControlTextSize(*control, CCBalsamiqLayer::globals().lableFontScale());
  }
};

// A button with a normal, pressed and (when its file exists) disabled image,
// the pressed one being "-press" in place of "-normal", or the normal image
// tinted grey. Its clicks go through the click monitor to `action` of
// `target`. Null (logged) when its image is missing.
platform::Ptr<CCMenuItemButton> createStaticButton(const BalsamiqResolveData& data, const ImageControl& image,
                                                   platform::Object* target, const std::string& action,
                                                   platform::Ptr<platform::Object> keepAlive) {
  std::optional<std::string> normal = image.imagePath();
  if (!normal) return nullptr;
  *normal = localizedImagePath(*normal);
  const std::string press = replaceAll(*normal, "-normal", "-press");
  const std::string disabled = replaceAll(*normal, "-normal", "-disabled");
  const bool hasPressImage = press != *normal && platform::fileExists(press);
  platform::Ptr<CCMenuItemButton> button =
      image.addButton(*normal, hasPressImage ? press : *normal,
                      platform::fileExists(disabled) ? disabled : std::string(), target, action, std::move(keepAlive));
  if (!button) return nullptr;
  if (!hasPressImage) {
    if (auto* pressed = dynamic_cast<CCRGBAProtocol*>(button->selectedImage())) pressed->setColor(kPressedTint);
  }

  if (std::optional<std::string> caption = image.captionText()) {
    const BalsamiqLayerGlobals& globals = CCBalsamiqLayer::globals();
    const float fontSize = data.fontLocalizableSize != 0 ? data.fontLocalizableSize
                           : data.fontSize != 0          ? data.fontSize
                                                         : image.textSize();
    image.addCaption(button.get(), *caption, fontSize,
                     data.color ? ccc3FromString(&*data.color) : globals.buttonNormalTextColor(),
                     data.selectedColor ? ccc3FromString(&*data.selectedColor) : globals.buttonSelectTextColor());
  }
  return button;
}

// A button whose normal image cycles through `frames` frames. Null (logged)
// when its image is missing.
platform::Ptr<CCMenuItemButton> createAnimatedButton(const ImageControl& image, int frames, platform::Object* target,
                                                     const std::string& action,
                                                     platform::Ptr<platform::Object> keepAlive) {
  std::optional<std::string> path = image.imagePath();
  if (!path) return nullptr;
  platform::Ptr<CCMenuItemButton> button =
      image.addButton(*path, std::string(), std::string(), target, action, std::move(keepAlive));
  if (!button) return nullptr;
  if (std::optional<std::string> caption = image.captionText()) {
    const BalsamiqLayerGlobals& globals = CCBalsamiqLayer::globals();
    image.addCaption(button.get(), *caption, float(image.textSize()), globals.buttonNormalTextColor(),
                     globals.buttonSelectTextColor());
  }
  button->CreateAni(frames, *path);
  return button;
}

// Sends the layer's setIsEnabled: with the item after `seconds` on the
// platform's clock (the display refreshes), keeping both alive until then.
void enableAfterDelay(CCBalsamiqLayer* layer, CCMenuItem* item, double seconds) {
  item->setIsEnabled(false);
  std::optional<double> due;
  platform::Ptr<platform::DisplayLink> link = platform::DisplayLink::displayLinkWithCallback(
      [layer = platform::Ptr<CCBalsamiqLayer>(layer), item = platform::Ptr<CCMenuItem>(item), seconds,
       due](platform::DisplayLink& refresh) mutable {
        if (!due) due = refresh.timestamp() + seconds;
        if (refresh.timestamp() < *due) return;
        refresh.invalidate();
        layer->setIsEnabled(item.get());
      });
  link->addToRunLoop();
}

// A picture scaled to its control.
void createPicture(const ImageControl& image, const BalsamiqResolveData& data) {
  std::optional<std::string> path = image.imagePath();
  platform::Ptr<CCSprite> sprite = path ? CCSprite::spriteWithFile(localizedImagePath(*path)) : nullptr;
  if (!sprite) return;
  scaleToControl(sprite.get(), image.size());
  sprite->setPosition(image.midPosition());
  sprite->setRotation(float(data.angle));
  image.layer->addChild(sprite.get(), image.zOrder);
  if (image.info.createdHandle) image.info.createdHandle->onImageCreated(sprite.get(), image.name);
}

// A radio item ("radio_" group "_" number) of its group, which the layer
// makes with the group's first item.
void createRadioItem(const ImageControl& image, const BalsamiqResolveData& data) {
  const std::vector<std::string> parts = splitName(image.name);
  if (!image.layer->acceptControl(
          parts.size() == 3,
          platform::format("CCBalsamiqLayer#createImage radio param count = %d", int(parts.size())))) {
    return;
  }
  platform::Ptr<CCMenuItemButton> item = createStaticButton(data, image, image.layer, "onRadioItemClick:", nullptr);
  if (!item) return;
  platform::Ptr<RadioManager>& group = image.layer->groupAndRadioDic()[parts[1]];
  if (!group) {
    group = RadioManager::manager();
    group->setDelegate(dynamic_cast<RadioManagerDelegate*>(image.info.eventHandle));
  }
  group->addItem(item.get(), image.name);
}

// A switch ("switch_" name): a toggle of its "-off" and "-on" images, alone
// in a menu of its own, unscaled, whose clicks reach "on%@Click:" of the name.
void createSwitch(const ImageControl& image) {
  const std::vector<std::string> parts = splitName(image.name);
  if (!image.layer->acceptControl(
          parts.size() == 2,
          platform::format("CCBalsamiqLayer#createImage switch param count = %d", int(parts.size())))) {
    return;
  }
  std::optional<std::string> handler = image.layer->clickHandlerFor(image.info.eventHandle, parts[1]);
  std::optional<std::string> off = handler ? image.imagePath() : std::nullopt;
  if (!off) return;
  *off = localizedImagePath(*off);
  const std::string on = replaceAll(*off, "-off", "-on");
  platform::Ptr<CCMenuItem> offItem = CCMenuItemImage::itemWithNormalImage(*off, on);
  platform::Ptr<CCMenuItem> onItem = CCMenuItemImage::itemWithNormalImage(on, *off);
  if (!offItem) return;
  if (!onItem) {
    // Without its "on" file the switch's "on" state shows nothing, over the
    // same area, so that it can still be switched back.
    CCLOG("CCBalsamiqLayer#createImage switch %s has no image %s", platform::shownInLog(image.name).c_str(),
          platform::shownInLog(on).c_str());
    platform::Ptr<CCSprite> blank = CCSprite::node();
    blank->setContentSize(offItem->contentSize());
    onItem = CCMenuItemSprite::itemWithNormalSprite(blank.get(), CCSprite::spriteWithFile(*off).get());
  }
  platform::Ptr<CCArray> states = CCArray::array();
  states->addObject(offItem.get());
  states->addObject(onItem.get());
  CCMenuItem::Block click = CCBalsamiqLayer::clickBlock(image.info.eventHandle, *handler);
  platform::Ptr<CCMenuItemToggle> toggle =
      CCMenuItemToggle::itemWithItems(states.get(), [click](platform::Object* sender) {
        platform::NotificationCenter::defaultCenter().postNotification(kOnClickEventNotification);
        if (click) click(sender);
      });
  platform::Ptr<CCMenu> menu = CCMenu::menuWithItems({toggle.get()});
  menu->setPosition(image.midPosition());
  image.layer->addChild(menu.get(), image.zOrder);
  if (image.info.createdHandle) image.info.createdHandle->onItemCreated(toggle.get(), image.name);
}

// A button whose clicks reach "on%@Click:" of its name: animated with `ani`
// of 2 or more, otherwise static and, with a delay, enabled only after it.
void createButton(const ImageControl& image, const BalsamiqResolveData& data) {
  std::optional<std::string> handler = image.layer->clickHandlerFor(image.info.eventHandle, image.name);
  if (!handler) return;
  platform::Ptr<BalsamiqClickRelay> relay =
      BalsamiqClickRelay::relayWithBlock(CCBalsamiqLayer::clickBlock(image.info.eventHandle, *handler));
  const bool animated = data.ani >= 2;
  platform::Ptr<CCMenuItemButton> button = animated
                                               ? createAnimatedButton(image, data.ani, relay.get(), "onClick:", relay)
                                               : createStaticButton(data, image, relay.get(), "onClick:", relay);
  if (!button) return;
  button->setRotation(float(data.angle));
  if (image.info.createdHandle) image.info.createdHandle->onButtonCreated(button.get(), image.name);
  if (!animated && data.delayTime >= 1) enableAfterDelay(image.layer, button.get(), data.delayTime);
}

}  // namespace

void CCBalsamiqLayer::createImage(BalsamiqControlData* control, BalsamiqCreateInfo info) {
  const BalsamiqResolveData data = resolveCustomData(*control, info);
  const std::string* customID = control->property("customID");
  const ImageControl image{this, control, info, customID ? *customID : std::string(),
                           BalsamiqLayoutConverter::intValue(control->attribute("zOrder"))};
  if (image.name.empty() || image.name.starts_with("image_")) {
    createPicture(image, data);
  } else if (image.name.starts_with("radio_")) {
    createRadioItem(image, data);
  } else if (image.name.starts_with("switch_")) {
    createSwitch(image);
  } else {
    createButton(image, data);
  }
}
