#pragma once
// MoreGamesButtonLayer: the list of the More Games screen. It turns the
// entries of the saved more-games list into a stack of layout pages (one head
// page, as many button pages as the games need, one end page) held by a
// vertical scroll layer. Each game gets a button with the game's image, a
// name label and a NEW badge; an image not on the device yet shows a spinner
// until the configuration client reports it downloaded (updatResources).
//
// A tap starts the game when its scheme "<identifier>://authorize" opens;
// otherwise a waiting pop-up shows while the client asks the server for the
// game's link, and a web answer (http or https) is opened. The app's own game
// (the first entry with the app's bundle identifier) is left out, and the
// first tap on a game clears its NEW flag in the saved list too.
//
// Entries are addressed two ways: the entry index i counts every entry, the
// button index k only the shown games (k = i before the hidden entry, i - 1
// after it). Only the list's first AdMenuManager::kMostShownGames games show.
//
// The games' pictures are one load from outside: what they cost decoded is
// charged to one budget for the screen's life, and once it is spent the games
// still without a picture show as those whose picture is missing.
//
// The layer sets itself as the client's buttonLinkDelegate at a tap and is
// cleared from the client when it is destroyed, so a late answer reaches
// nothing. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqReaderDelegate.h"
#include "CCAlertLayer.h"
#include "CCLayer.h"
#include "DownLoadLayerDelegate.h"
#include "platform/LoadBudget.h"
#include "platform/Value.h"

class CCArray;
class CCMenuItem;
class CCMenuItemButton;
class CCScrollLayer;
class CCShadowLabel;
class CCSprite;
class CCTexture2D;

class MoreGamesButtonLayer : public CCLayer, public BalsamiqReaderDelegate, public DownLoadLayerDelegate {
 public:
  OBJECT_DECLARE_CLASS(MoreGamesButtonLayer)

  using ButtonArray = std::vector<platform::Ptr<CCMenuItemButton>>;
  using PageArray = std::vector<platform::Ptr<CCLayer>>;

  // Page layouts for a window of that size: portrait when narrower than high,
  // the "-Landscape" ones otherwise.
  struct PageLayouts {
    std::string head, button, end;
  };
  static PageLayouts pageLayouts(CGSize winSize);
  // "<identifier>://authorize", or nullopt when the identifier is not a
  // scheme name ([A-Za-z][A-Za-z0-9.+-]*).
  static std::optional<std::string> authorizeAddress(const std::string& identifier);
  // The spinner's image: the tablet's or the phone's "loading-bar.png".
  static std::string spinnerImagePath();

  // What the games' pictures of one screen may cost decoded: the pictures of
  // all the games it shows fit at 400 x 400 pixels each (a tile is 160 x 160
  // on a phone, 320 x 320 on a tablet at two pixels a point), while the
  // process stays far below 256 MB.
  static constexpr uint64_t kPictureBudget = uint64_t{32} << 20;

  // A new list with no entries: empty arrays, heights 0, no start marker.
  static platform::Ptr<MoreGamesButtonLayer> node();
  bool init() override;

  // The list's entries ("MoreGame" of the saved list); anything but an array
  // counts as no entries.
  void set_buttonInfo(const platform::Value& entries);
  const platform::Value::Array& _buttonInfo() const { return buttonInfo_; }
  // Hides the own entry, builds the pages and their scroll layer for the
  // shown games (logging how many were left out), opens the pictures' budget
  // and draws the games. False, logged, when no page could be built.
  bool loadButtonInfo();
  // The limit of the pictures' budget that loadButtonInfo opens
  // (kPictureBudget unless a test makes it smaller).
  void setPictureBudget(uint64_t bytes) { pictureBudgetBytes_ = bytes; }
  // Shows images, names, badges and spinners.
  void drawResources();

  // DownLoadLayerDelegate: an image arrived; a link request answered.
  bool respondsTo(Operation operation) const override;
  void updatResources() override;
  void linkMoreGamesUrl(const std::optional<std::string>& url) override;

  // BalsamiqReaderDelegate: collects the controls of each page by name.
  void onImageCreated(CCSprite* sprite, const std::string& name) override;
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override;
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override;

  // The click of a game button.
  void onButtonClick(CCMenuItem* sender);
  // Shows the waiting pop-up.
  void onWaitingLink();

  const ButtonArray& _buttonArray() const { return buttonArray_; }
  const std::vector<platform::Ptr<CCSprite>>& imageArray() const { return imageArray_; }
  const std::vector<platform::Ptr<CCShadowLabel>>& lableArray() const { return lableArray_; }
  CCScrollLayer* scrollLayer() const { return scrollLayer_; }
  CCAlertLayer* linkAlertLayer() const { return linkAlertLayer_.get(); }
  int32_t clickIndex() const { return clickIndex_; }
  int32_t moreGameCount() const { return moreGameCount_; }
  int32_t baseButtonCount() const { return baseButtonCount_; }
  float buttonHeight() const { return buttonHeight_; }
  float headHeight() const { return headHeight_; }
  float endHeight() const { return endHeight_; }
  float startHeight() const { return startHeight_; }

 protected:
  ~MoreGamesButtonLayer() override;

 private:
  // Builds one page from the layout, this layer handling its controls.
  platform::Ptr<CCLayer> buildPage(const std::string& layout);
  // Clears the NEW flag of the tapped entry i in the saved list file.
  void clearSavedNewFlag(size_t i) const;
  // The texture of shown game k's picture at `path`, made once and kept;
  // null when it cannot be made or the pictures' budget refuses it.
  platform::Ptr<CCTexture2D> pictureOf(size_t k, const std::string& path);

  int32_t clickIndex_ = 0;
  int32_t moreGameCount_ = 0;
  int32_t baseButtonCount_ = 0;
  float buttonHeight_ = 0;
  float headHeight_ = 0;
  float endHeight_ = 0;
  float startHeight_ = -1;
  std::vector<platform::Ptr<CCShadowLabel>> lableArray_;
  platform::Value::Array buttonInfo_;
  ButtonArray buttonArray_;
  // The same buttons for the scroll layer, which does not retain its array.
  platform::Ptr<CCArray> scrollButtons_;
  // Held while shown, so that closing it stays safe whoever removed it.
  platform::Ptr<CCAlertLayer> linkAlertLayer_;
  CCScrollLayer* scrollLayer_ = nullptr;  // not retained: a child
  std::vector<platform::Ptr<CCSprite>> imageArray_;
  // The pictures' budget, opened by loadButtonInfo, and the pictures it
  // took, by button index.
  uint64_t pictureBudgetBytes_ = kPictureBudget;
  platform::LoadBudget::Handle pictureBudget_;
  std::vector<platform::Ptr<CCTexture2D>> pictures_;
};
