/*
 * Builds the More Games list screen from the saved list's entries. loadButtonInfo asks
 * AdMenuManager which games show, then builds a head page, the button pages and an end page. While
 * each page is built, the reader calls onImageCreated, onLabelCreated and onButtonCreated, which
 * collect heights, badges, labels and buttons into the layer's arrays. The pages go into a
 * CCScrollLayer, and drawResources fills each shown button with its picture, name and badge, or
 * puts a spinner where the picture is not on the device yet. updatResources removes the spinners
 * and draws again after a download, and a tap maps the button back to its entry, clears a set NEW
 * flag, and then opens the game's scheme or asks the client for a web link.
 */
#include "MoreGamesButtonLayer.h"

#include <algorithm>

#include "AdMenuManager.h"
#include "AdText.h"
#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCLoadingBar.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScrollLayer.h"
#include "CCSprite.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/Paths.h"
#include "platform/URLOpener.h"

OBJECT_DEFINE_CLASS(MoreGamesButtonLayer, CCLayer, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onButtonClick:", &MoreGamesButtonLayer::onButtonClick);
})

namespace {

// Entry elements.
constexpr size_t kNameKey = 0;
// These are indexes into each entry array: the name key, the image file name, the game identifier
// and the NEW flag.
constexpr size_t kImageName = 1;
constexpr size_t kIdentifier = 3;
constexpr size_t kNewFlag = 5;

// Spinners are the scroll layer's children at this z; pages sit at 0.
constexpr int kSpinnerZ = 1;

bool isTablet() { return platform::deviceUserInterfaceIdiom() == 1; }

const std::string& textOf(const platform::Value& entry, size_t element) { return entry[element].asString(); }

// True only when the entry is an array with at least six elements, so that index kNewFlag exists;
// the flag's value is read separately.
bool hasNewFlag(const platform::Value& entry) { return entry.isArray() && entry.size() > kNewFlag; }

// A layout image's height less the one point by which the pages overlap.
float pageHeightOf(CCSprite* sprite) { return sprite->contentSize().height - 1; }

}  // namespace

MoreGamesButtonLayer::~MoreGamesButtonLayer() = default;

platform::Ptr<MoreGamesButtonLayer> MoreGamesButtonLayer::node() { return create<MoreGamesButtonLayer>(); }

MoreGamesButtonLayer::PageLayouts MoreGamesButtonLayer::pageLayouts(CGSize winSize) {
  // A square window counts as landscape, since only a strictly narrower window picks the portrait
  // layouts.
  if (winSize.width < winSize.height) {
    return {"6-MoreGames-head.bmml", "6-MoreGames-button.bmml", "6-MoreGames-end.bmml"};
  }
  return {"6-MoreGames-head-Landscape.bmml", "6-MoreGames-button-Landscape.bmml", "6-MoreGames-end-Landscape.bmml"};
}

std::optional<std::string> MoreGamesButtonLayer::authorizeAddress(const std::string& identifier) {
  // Only a scheme name: anything else could make the address open something
  // other than the game, so such a game counts as not installed.
  auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto isSchemeChar = [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; };
  if (identifier.empty() || !isAlpha(identifier[0]) ||
      !std::all_of(identifier.begin(), identifier.end(), isSchemeChar)) {
    return std::nullopt;
  }
  return identifier + "://authorize";
}

std::string MoreGamesButtonLayer::spinnerImagePath() {
  return isTablet() ? "UI-Common-iPad/0-Common/loading-bar.png" : "UI-Common/0-Common/loading-bar.png";
}

bool MoreGamesButtonLayer::init() {
  if (!CCLayer::init()) return false;
  clickIndex_ = moreGameCount_ = baseButtonCount_ = 0;
  buttonHeight_ = headHeight_ = endHeight_ = 0;
  // -1 stands for no "image_start_height" marker seen yet; onImageCreated replaces it with the
  // marker's y.
  startHeight_ = -1;
  return true;
}

void MoreGamesButtonLayer::set_buttonInfo(const platform::Value& entries) { buttonInfo_ = entries.asArray(); }

platform::Ptr<CCLayer> MoreGamesButtonLayer::buildPage(const std::string& layout) {
  platform::Ptr<CCBalsamiqLayer> page = CCBalsamiqLayer::layerWithBalsamiqFile(layout, this, this);
  if (!page) platform::logLine("MoreGamesButtonLayer: the page " + layout + " cannot be built");
  return page;
}

bool MoreGamesButtonLayer::loadButtonInfo() {
  // shown.own is the entry index of the hidden own game, which the button-to-entry mapping in
  // drawResources and onButtonClick steps over.
  const AdMenuManager::ShownGames shown = AdMenuManager::shownGames(buttonInfo_);
  clickIndex_ = static_cast<int32_t>(shown.own);
  moreGameCount_ = static_cast<int32_t>(shown.count);
  if (shown.leftOut > 0) {
    platform::logLine(
        platform::format("MoreGamesButtonLayer: the list names %zu games; the first %zu show, %zu left out",
                         shown.count + shown.leftOut, shown.count, shown.leftOut));
  }

  const CGSize winSize = CCDirector::sharedDirector()->winSize();
  const PageLayouts layouts = pageLayouts(winSize);
  PageArray pages;
  if (platform::Ptr<CCLayer> head = buildPage(layouts.head)) pages.push_back(head);
  // Each buildPage runs onButtonCreated for the page's buttons, so buttonArray_ grows inside this
  // loop, and pages are added until there is a button for every shown game. With four buttons a
  // page and ten games, three pages are built and the third page's two spare buttons are hidden.
  while (static_cast<int32_t>(buttonArray_.size()) < moreGameCount_) {
    const size_t before = buttonArray_.size();
    platform::Ptr<CCLayer> page = buildPage(layouts.button);
    // A page that fails to build ends the loop, leaving fewer buttons than games.
    if (!page) break;
    pages.push_back(page);
    // A page that adds no button would never let the loop end.
    if (buttonArray_.size() == before) {
      platform::logLine("MoreGamesButtonLayer: the page " + layouts.button + " holds no \"Button\"; no more pages");
      break;
    }
    // The count of buttons a page holds comes from the first button page; drawResources later uses
    // it to place the spinners.
    if (baseButtonCount_ == 0) baseButtonCount_ = static_cast<int32_t>(buttonArray_.size());
  }
  if (platform::Ptr<CCLayer> end = buildPage(layouts.end)) pages.push_back(end);

  if (pages.empty()) {
    platform::logLine("MoreGamesButtonLayer: no scroll layer for the pages");
    return false;
  }
  platform::Ptr<CCArray> pageArray = CCArray::arrayWithCapacity(static_cast<unsigned>(pages.size()));
  for (const platform::Ptr<CCLayer>& page : pages) pageArray->addObject(page.get());
  scrollButtons_ = CCArray::arrayWithCapacity(static_cast<unsigned>(buttonArray_.size()));
  for (const platform::Ptr<CCMenuItemButton>& button : buttonArray_) scrollButtons_->addObject(button.get());
  platform::Ptr<CCScrollLayer> layer =
      CCScrollLayer::nodeWithLayers(pageArray.get(), buttonHeight_, headHeight_, startHeight_, scrollButtons_.get());
  scrollLayer_ = layer.get();
  // The scroll range is the stacked height less the window: the head, one button height for each
  // page but two, and the end. With head 100, six pages, buttons 400, end 80 and a 960 window: 100
  // + 4 × 400 + 80 - 960 = 820.
  scrollLayer_->setMoveHeight(headHeight_ + buttonHeight_ * (static_cast<float>(pages.size()) - 2) + endHeight_ -
                              winSize.height);
  addChild(scrollLayer_, 0);
  // The games' pictures are one load of their own, charged as each arrives
  // (pictureOf), apart from any load this screen is built in; what the screen
  // draws from the package, such as the spinner, is charged to none.
  {
    platform::LoadBudget::Scope apart(nullptr);
    // The handle is kept so that pictureOf can charge each picture to this budget later.
    pictureBudget_ = platform::LoadBudget("the more-games list", pictureBudgetBytes_).handle();
  }
  // One slot per button, null until pictureOf keeps a texture; pictureOf bounds-checks k against
  // this size.
  pictures_.assign(buttonArray_.size(), nullptr);
  drawResources();
  return true;
}

platform::Ptr<CCTexture2D> MoreGamesButtonLayer::pictureOf(size_t k, const std::string& path) {
  // Before loadButtonInfo there are no shown games, and no budget.
  if (k >= pictures_.size()) return nullptr;
  // A kept texture is returned without a second charge, so redraws after downloads cost nothing
  // more for it.
  if (pictures_[k]) return pictures_[k];
  platform::LoadBudget::Scope scope(pictureBudget_);
  // A spent budget takes no more pictures: none is decoded for nothing.
  if (platform::LoadBudget::spent()) return nullptr;
  // This is the budget's use before loading, compared afterwards to see whether addImage charged
  // anything.
  const uint64_t charged = pictureBudget_->used.load();
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(path);
  if (!texture) return nullptr;
  // Decoding charges the pixels it makes; a texture that came without a
  // charge (already in the cache, or from a reader that charges nothing) is
  // charged here, so that each picture the screen shows counts once.
  if (pictureBudget_->used.load() == charged) {
    const uint64_t bytes =
        uint64_t{texture->pixelsWide()} * texture->pixelsHigh() * texture->bitsPerPixelForFormat() / 8;
    if (!platform::LoadBudget::charge(bytes, path)) {
      // A refused texture is also dropped from the cache, so nothing keeps a picture the budget
      // did not accept.
      CCTextureCache::sharedTextureCache()->removeTexture(texture.get());
      return nullptr;
    }
  }
  pictures_[k] = texture;
  return texture;
}

void MoreGamesButtonLayer::drawResources() {
  const std::string documents = platform::Paths::documentsDirectory() + "/";
  const platform::Bundle& bundle = platform::Bundle::mainBundle();
  size_t k = 0;
  for (size_t i = 0; i < buttonInfo_.size(); ++i) {
    // k counts only shown games: entries before the hidden one map to k = i, and entries after it
    // to k = i - 1.
    if (static_cast<int32_t>(i) == clickIndex_) continue;
    // Entries beyond the buttons that were built are not drawn.
    if (k == buttonArray_.size()) break;
    const platform::Value& entry = buttonInfo_[i];
    CCMenuItemButton* button = buttonArray_[k].get();
    CCSprite* badge = k < imageArray_.size() ? imageArray_[k].get() : nullptr;
    // Names are set only when there is one label per button, so that label k belongs to button k.
    if (lableArray_.size() == buttonArray_.size()) {
      lableArray_[k]->setString(bundle.localizedStringForKey(textOf(entry, kNameKey), ""));
    }

    // Only a plain file name in the documents folder counts as the image.
    const std::string& name = textOf(entry, kImageName);
    platform::Ptr<CCTexture2D> texture;
    // The file check uses the resolution-specific name from AdMenuManager::resolutionName, while
    // the texture is requested by the plain name.
    if (adtext::isPlainFileName(name) && platform::fileExists(documents + AdMenuManager::resolutionName(name))) {
      texture = pictureOf(k, documents + name);
    }
    if (texture) {
      auto* normal = dynamic_cast<CCSprite*>(button->normalImage());
      auto* selected = dynamic_cast<CCSprite*>(button->selectedImage());
      if (normal) normal->setTexture(texture.get());
      if (selected) {
        selected->setTexture(texture.get());
        // The pressed image is the same picture at half brightness.
        selected->setColor(ccc3(128, 128, 128));
      }
      button->setVisible(true);
      // The badge is hidden first and shown only when the entry carries a true NEW flag.
      if (badge) badge->setOpacity(0);
      if (hasNewFlag(entry)) {
        if (badge) badge->setOpacity(entry[kNewFlag].boolValue() ? 255 : 0);
      } else {
        platform::logLine(platform::format("更多游戏 下标:%d 无NEW属性", static_cast<int>(i)));
      }
    } else {
      // Without a picture the button is hidden and a spinner takes its place until updatResources
      // redraws.
      button->setVisible(false);
      platform::Ptr<CCLoadingBar> spinner = CCLoadingBar::spriteWithFile(spinnerImagePath());
      if (spinner) {
        spinner->setBarDisplayCycle(1.0f, 12);
        const float side = isTablet() ? 48.0f : 24.0f;
        // The spinner is resized only when its image is not already 48 or 24 points square.
        if (!CGSizeEqualToSize(spinner->contentSize(), CGSizeMake(side, side))) spinner->setBarSize(side);
        // The button's place moved from its page into the scroll layer.
        const int32_t perPage = std::max(baseButtonCount_, int32_t{1});
        const CGPoint at = button->position();
        spinner->setPosition(
            ccp(at.x, at.y - headHeight_ - static_cast<float>(static_cast<int32_t>(k) / perPage) * buttonHeight_));
        // This z lets updatResources find the spinners again and tell them from the pages at z 0.
        scrollLayer_->addChild(spinner.get(), kSpinnerZ);
      }
      if (badge) badge->setOpacity(0);
    }
    ++k;
  }
}

bool MoreGamesButtonLayer::respondsTo(Operation operation) const {
  // Only image arrivals and link answers are answered true; every other operation gets false.
  return operation == Operation::UpdatResources || operation == Operation::LinkMoreGamesUrl;
}

void MoreGamesButtonLayer::updatResources() {
  // Spinners are collected first and removed afterwards, so the child array is not changed while
  // it is being walked.
  if (scrollLayer_ && scrollLayer_->children()) {
    std::vector<platform::Ptr<CCNode>> spinners;
    for (platform::Object* child : *scrollLayer_->children()) {
      auto* node = dynamic_cast<CCNode*>(child);
      if (node && node->zOrder() == kSpinnerZ) spinners.emplace_back(node);
    }
    for (const platform::Ptr<CCNode>& spinner : spinners) scrollLayer_->removeChild(spinner.get(), true);
  }
  // Redrawing reuses the textures kept in pictures_; only newly found pictures are loaded and
  // charged.
  drawResources();
}

// Called while buildPage reads each layout, so these fields are filled before loadButtonInfo hands
// them to the scroll layer.
void MoreGamesButtonLayer::onImageCreated(CCSprite* sprite, const std::string& name) {
  if (!sprite) return;
  if (name == "image_moreGames_height") {
    buttonHeight_ = pageHeightOf(sprite);
  } else if (name == "image_moreGames_head") {
    headHeight_ = pageHeightOf(sprite);
  } else if (name == "image_moreGames_end") {
    endHeight_ = pageHeightOf(sprite);
  } else if (name == "image_start_height") {
    sprite->setOpacity(0);
    // The start marker is hidden, and only its y is kept for the scroll layer.
    startHeight_ = sprite->position().y;
  } else if (name == "image_remarks") {
    // Badges beyond the shown games' count are hidden rather than kept, as with labels and
    // buttons.
    if (static_cast<int32_t>(imageArray_.size()) < moreGameCount_) {
      imageArray_.emplace_back(sprite);
    } else {
      sprite->setOpacity(0);
    }
  }
}

void MoreGamesButtonLayer::onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) {
  // A label with no name, or with another name, is left alone.
  if (!label || name != "moreGames_name") return;
  if (static_cast<int32_t>(lableArray_.size()) < moreGameCount_) {
    lableArray_.emplace_back(label);
  } else {
    // Spare labels are blanked.
    label->setString("");
  }
}

void MoreGamesButtonLayer::onButtonCreated(CCMenuItemButton* button, const std::string& name) {
  if (!button || name != "Button") return;
  if (static_cast<int32_t>(buttonArray_.size()) < moreGameCount_) {
    buttonArray_.emplace_back(button);
  } else {
    button->setVisible(false);
  }
}

void MoreGamesButtonLayer::clearSavedNewFlag(size_t i) const {
  const std::string path = AdMenuManager::savedMoreGamesListPath();
  // A missing or unreadable file, or one that is not a dictionary holding a "MoreGame" array,
  // leaves the file unchanged.
  std::optional<platform::Value> list = platform::fileExists(path) ? platform::Value::fromFile(path) : std::nullopt;
  if (!list || !list->isDictionary()) return;
  platform::Value::Dictionary& root = list->dictionary();
  auto games = root.find("MoreGame");
  if (games == root.end() || !games->second.isArray()) return;
  platform::Value::Array& entries = games->second.array();
  // The file may have been replaced by another list since the screen read it:
  // the flag belongs to the entry with the tapped game's identifier.
  const std::string& identifier = textOf(buttonInfo_[i], kIdentifier);
  auto sameGame = [&](const platform::Value& entry) {
    return entry.isArray() && textOf(entry, kIdentifier) == identifier;
  };
  platform::Value* target = nullptr;
  // The entry at the same index is tried first and used when its identifier matches; otherwise the
  // first entry with that identifier is taken.
  if (i < entries.size() && sameGame(entries[i])) {
    target = &entries[i];
  } else {
    auto found = std::find_if(entries.begin(), entries.end(), sameGame);
    if (found != entries.end()) target = &*found;
  }
  if (!target || !hasNewFlag(*target)) return;
  target->array()[kNewFlag] = false;
  // A failed write is only logged; the caller still clears the flag in memory.
  if (!list->writeToFile(path)) platform::logLine("MoreGamesButtonLayer: cannot write " + path);
}

void MoreGamesButtonLayer::onButtonClick(CCMenuItem* sender) {
  // Taps are ignored while the scroll layer reports its buttons invalid.
  if (scrollLayer_ && scrollLayer_->buttonInvalid()) return;
  auto found = std::find_if(buttonArray_.begin(), buttonArray_.end(),
                            [&](const platform::Ptr<CCMenuItemButton>& button) { return button.get() == sender; });
  if (found == buttonArray_.end()) return;
  const size_t k = static_cast<size_t>(found - buttonArray_.begin());
  // Button k maps back to entry i by stepping over the hidden entry. With clickIndex_ 2, button 1
  // is entry 1 and button 2 is entry 3.
  const size_t i = static_cast<int64_t>(k) >= clickIndex_ ? k + 1 : k;
  if (i >= buttonInfo_.size()) return;

  // The flag is cleared in the file, in buttonInfo_ and on the badge, so a later tap skips this
  // step.
  if (hasNewFlag(buttonInfo_[i]) && buttonInfo_[i][kNewFlag].boolValue()) {
    clearSavedNewFlag(i);
    buttonInfo_[i].array()[kNewFlag] = false;
    if (k < imageArray_.size()) imageArray_[k]->setOpacity(0);
  }

  AdMenuManager* client = AdMenuManager::insert();
  // The delegate is set before any request, so that the link answer reaches linkMoreGamesUrl.
  client->setButtonLinkDelegate(this);
  const std::string identifier = textOf(buttonInfo_[i], kIdentifier);
  const std::optional<std::string> address = authorizeAddress(identifier);
  platform::logLine("myURL = " + platform::shownInLog(identifier) + "://authorize");
  // When the identifier is a scheme name and its address opens, no link is requested.
  if (address && platform::URLOpener::shared().openURL(*address)) return;
  // The pop-up shows before the request, so an answer that comes back within requestUrlData still
  // finds it to close.
  onWaitingLink();
  client->requestUrlData(identifier);
}

void MoreGamesButtonLayer::onWaitingLink() {
  // An earlier pop-up is removed first, so only one waits and linkAlertLayer_ holds the one shown.
  if (linkAlertLayer_) CCAlertLayer::removeAlertFromNode(linkAlertLayer_.get());
  linkAlertLayer_ = CCAlertLayer::showAlert("0-alert-waiting.bmml", this, 0);
}

void MoreGamesButtonLayer::linkMoreGamesUrl(const std::optional<std::string>& url) {
  // The pop-up closes on any answer, including a missing or empty link.
  CCAlertLayer::removeAlertFromNode(linkAlertLayer_.get());
  linkAlertLayer_ = nullptr;
  platform::logLine("gameUrl = " + (url ? platform::addressInLog(*url) : "(null)"));
  if (!url || url->empty()) return;
  const std::string scheme = platform::URLOpener::schemeOf(*url);
  // Only web addresses are opened; an answer with any other scheme is logged and dropped.
  if (scheme != "http" && scheme != "https") {
    platform::logLine("MoreGamesButtonLayer: the link answer is not a web address; not opened");
    return;
  }
  platform::URLOpener::shared().openURL(*url);
}
