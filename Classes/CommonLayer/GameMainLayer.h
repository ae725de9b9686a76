#pragma once
// GameMainLayer: the main menu, built from "2-Main.bmml". Its play buttons
// store the chosen play mode under "KEY_PLAYER_MODAL" and slide in the
// game's seat set-up screen (found by class name); its other buttons open the
// options screen and the more-games screen, whose badge shows while the
// saved more-games list marks a game as new. On entering it becomes the
// configuration client's download delegate and offers the update notice when
// one is due, or else lets the client repeat what it still misses; every way
// forward detaches it from the client again (and so does its destruction).
// The first menu made signs the local player in to the game network, unless
// the app package turns the game network off.
//
// Play modes: 0 against the computer, 1 people on one device, 2 a nearby
// device, 3 the game network (only with a signed-in player), 4 a match begun
// by an invitation, 7 the next-game button.

#include <cstdint>
#include <string>

#include "BalsamiqReaderDelegate.h"
#include "BoardGameBaseLayer.h"
#include "DownLoadLayerDelegate.h"
#include "GameCommonView.h"

class CCMenuItem;

class GameMainLayer : public BoardGameBaseLayer, public BalsamiqReaderDelegate, public DownLoadLayerDelegate {
 public:
  OBJECT_DECLARE_CLASS(GameMainLayer)

  static constexpr const char* kLayoutFile = "2-Main.bmml";
  static constexpr const char* kGameCenterUnavailable = "GameCenter is not available";

  // A new scene of the screen kit holding a new menu; null (logged) when the
  // layout cannot be built.
  static platform::Ptr<CCScene> scene();
  // Replaces the running scene with a new menu, without a transition.
  static void onBackCommand();
  // The seat set-up scene of the current game.
  static platform::Ptr<CCScene> onJoinSetting();

  bool init() override;
  void onEnterTransitionDidFinish() override;

  // --- Screen-kit creation callbacks.
  void onImageCreated(CCSprite* sprite, const std::string& name) override;
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override;

  // --- Click handlers ("on%@Click:" of the layout's buttons).
  void onPvcPlayClick(CCMenuItem* sender);
  void onPvpPlayClick(CCMenuItem* sender);
  void onBluetoothPlayClick(CCMenuItem* sender);
  void onInternetPlayClick(CCMenuItem* sender);
  void onNextPlayClick(CCMenuItem* sender);
  void onSettingClick(CCMenuItem* sender);
  void onMoreGamesClick(CCMenuItem* sender);
  void onMainBackClick(CCMenuItem* sender);

  // --- Answers to the update notice.
  void onOkClick();
  void onRemindClick();
  void onCancelClick();

  void onReceivedData(const platform::Value::Data& data, const std::string& playerID) override;

  // DownLoadLayerDelegate: a start-of-app pop-up may be shown; the menu
  // answers it and shows none.
  bool respondsTo(Operation operation) const override { return operation == Operation::DownloadInfo; }
  void downloadInfo(int32_t /*kind*/) override {}

  void intoNextScene(int16_t mode);
  void intoGameGamesScene();
  // Shows the new-games badge when the saved more-games list marks a game new.
  void onLoadGamesNewRemarks();
  // Detaches the menu from the configuration client on the way out.
  void cleanAdMenuSetting();
  // What follows the update notice, or comes instead of it: the
  // configuration client repeats what it still misses.
  void loadSetting();

  GameCommonView* alertView() const { return alertView_.get(); }
  CCSprite* imageMoregamesNew() const { return imageMoregamesNew_; }

 protected:
  ~GameMainLayer() override;

 private:
  static bool isAllInOne();
  // Once a process: asks the game network to sign the local player in when
  // the app package's "Game Settings" say so (without them, outside the
  // all-in-one edition). The answer comes later; nothing waits for it.
  static void signInOnce();

  platform::Ptr<GameCommonView> alertView_;
  CCSprite* imageMoregamesNew_ = nullptr;  // a child of the layout, not owned
};
