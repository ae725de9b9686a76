#pragma once
// The Ludo game screen. Its picture is the game layout ("4-Game.bmml", or
// "4-Game-Upgrade.bmml" where the package has it) built by the screen kit;
// invisible placeholder images of that layout give the board's geometry: the
// four arm grids, the base and finish spots and the die's places. From them
// and LudoBoardLayout the screen puts one invisible square node under the
// layout for every square, and one touchable piece above it for every piece
// of a seat in play. Every later placement reads the position of the square
// node with the wanted number.
//
// It is the turn controller's screen (LudoLayerDelegate): pieces walk square
// by square (0.15 s a square), captured pieces fly home once the capturing
// piece has arrived, the seat whose turn it is blinks, the die is handed to
// that seat after 1.0 s and a computer seat rolls 1.5 s after its turn starts.
// The rules change the turn at once, so the screen counts its own running
// moves in blockCount and refuses its roll button while that is not 0.
//
// Seats out of play have neither squares nor pieces on their base spots, and
// a layout may lack a placeholder or a label: a call about a piece, square,
// placeholder or label that is not there does nothing. Main thread only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqReaderDelegate.h"
#include "CCLayer.h"
#include "LudoLayerDelegate.h"
#include "Support/CGGeometry.h"

class BoardPieceManager;
class CCAlertLayer;
class CCBalsamiqLayer;
class CCMenu;
class CCMenuItem;
class CCMenuItemButton;
class CCShadowLabel;
class CCSprite;

class LudoLayer : public CCLayer, public LudoLayerDelegate, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(LudoLayer)

  static constexpr const char* kLayoutFile = "4-Game.bmml";
  static constexpr const char* kUpgradeLayoutFile = "4-Game-Upgrade.bmml";
  static constexpr const char* kWinnerAlertFile = "0-alert-gamedone.bmml";
  static constexpr const char* kWinnerIconAlertFile = "0-alert-gamedone-icon.bmml";
  static constexpr const char* kGameBackAlertFile = "0-alert-gameback.bmml";
  static constexpr const char* kGameNewAlertFile = "0-alert-gamenew.bmml";
  static constexpr const char* kMenuAlertFile = "0-alert-menu-vertical.bmml";
  static constexpr const char* kLoadAlertFile = "0-alert-load.bmml";
  static constexpr const char* kHomeBackAlertFile = "0-alert-homeback.bmml";
  static constexpr const char* kWaitingAlertFile = "0-alert-waiting.bmml";
  static constexpr const char* kResumeAlertFile = "0-alert-load-temporary.bmml";
  static constexpr const char* kSquareImage = "ludGrid.png";
  // Depth order: squares under the layout, the pieces' menu and the die above it.
  static constexpr int kSquareZ = 0;
  static constexpr int kLayoutZ = 1;
  static constexpr int kPieceZ = 2;
  static constexpr int kMenuZ = 3;
  static constexpr int kDiceZ = 4;
  // Seconds.
  static constexpr float kStepTime = 0.15f;
  static constexpr float kDirectMoveTime = 0.5f;
  static constexpr float kGrowTime = 0.5f;
  static constexpr float kHeaderFadeTime = 1.0f;
  static constexpr float kDiceRegainDelay = 1.0f;
  static constexpr float kComputerRollDelay = 1.5f;
  static constexpr float kDiceRollTime = 0.8f;

  // The screen built from its layout; null when the layer cannot initialise.
  static platform::Ptr<LudoLayer> node();
  bool init() override;

  // --- Screen-kit callbacks: the placeholders and the seat name labels.
  void onImageCreated(CCSprite* sprite, const std::string& name) override;
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override;

  // --- LudoLayerDelegate.
  void onGameStart(const LudoSaveRecord& record, const GameInfo& playerInfos) override;
  void onGameDone(int16_t winner, const PlayerInfo& winnerInfo) override;
  void onTurnBegin(int seat) override;
  void onPlayerDiceRoll() override;
  void loadChess(int tag, int square) override;
  void moveChess(int tag, int square) override;
  void showCanMoveChess(int tag) override;
  void ludoDrawChess(const std::array<int, 4>& seatsInPlay) override;
  void soundType(int type) override;
  void setDicePoint(int dicePoint) override;
  void cleanChessPiece() override;
  void onDiceRegain(int seat) override;
  void onGameEvent(int32_t* event) override;

  // --- Board geometry.
  // The position of a layout-table value at a row (0 at the top) and column.
  CGPoint getPieceIndex(int value, int row, int col) const;
  // The base spot centres, from the placeholders of each seat's piece 2 and
  // the shape of player 3's block.
  void initStratosition();
  // Puts the shared die into the screen at its placeholders.
  void attachDiceSprite();
  // Builds the piece and the square of one layout cell.
  void drawBoardChess(int value, int row, int col);
  // Every movable piece back to normal size and untouchable.
  void hideCanMoveChess();

  // --- Moves.
  // The end of one step of the walking piece; the last one puts it on its
  // end square and releases the block.
  void moveAnimation();
  void inBlock() { ++blockCount_; }
  void unBlock() { --blockCount_; }
  // Rolls the die for the current seat, when it may roll.
  void onDiceRoll();

  // Leaves the game for the seat set-up screen.
  void onGameBackEvent();
  // Starts a new game of the same seats.
  void onGameNewEvent();

  // Makes the turn controller the suspended-game service's delegate and
  // offers to resume a suspended game of the current play mode.
  void onEnterTransitionDidFinish() override;

  // --- Touch handlers.
  void onChessClick(CCMenuItem* item);
  void onItemClick(CCMenuItem*) {}
  void onRollClick(CCMenuItemButton* sender);

  // --- Buttons of the game layout and of the alerts it opens, by control
  // name ("on<name>Click:"). "Blocked" is a move running (blockCount not 0);
  // "GameBack", "NewGame", "Save" and "LoadButton" pressed while a computer
  // seat plays wait for its turn to end behind the waiting alert. Each
  // removes the alert holding the clicked button where it says so; the
  // button may be null.
  void onGameBackClick(CCMenuItemButton* sender);
  void onBackClick(CCMenuItemButton* sender);
  void onQuitGameClick(CCMenuItemButton* sender);
  void onNewClick(CCMenuItemButton* sender);
  void onMenuNewClick(CCMenuItemButton* sender);
  void onMenuClick(CCMenuItemButton* sender);
  void onAlertBackClick(CCMenuItemButton* sender);
  void onAlertCloseClick(CCMenuItemButton* sender);
  void onNewGameClick(CCMenuItemButton* sender);
  void onWinnerNewClick(CCMenuItemButton* sender);
  void onSaveClick(CCMenuItemButton* sender);
  void onLoadClick(CCMenuItemButton* sender);
  void onLoadButtonClick(CCMenuItemButton* sender);
  void onLoadButtonCancelClick(CCMenuItemButton* sender);
  void onUnfinishedLoadClick(CCMenuItemButton* sender);
  void onUnfinishedLoadCancelClick(CCMenuItemButton* sender);
  void onHomeClick(CCMenuItemButton* sender);
  void onHomeBackClick(CCMenuItemButton* sender);
  void onSettingClick(CCMenuItemButton* sender);
  void onHelpClick(CCMenuItemButton* sender);
  void onMenuBackClick(CCMenuItemButton* sender);
  void onHelpBackClick(CCMenuItemButton* sender);

  // --- What the screen shows (read by tests).
  int blockCount() const { return blockCount_; }
  bool isGameOver() const { return isGameOver_; }
  int selectChessID() const { return selectChessID_; }
  CCBalsamiqLayer* uiLayer() const { return uiLayer_; }
  CCMenu* pieceMenu() const { return menu_.get(); }
  CCAlertLayer* winnerAlert() const { return winnerAlert_.get(); }
  // The winner alert's "Winner" text from the last onGameDone.
  const std::string& winnerText() const { return winnerText_; }
  // The winner's picture for the alerts' "image_Header"; empty when none.
  const std::string& winnerHeaderPic() const { return winnerHeaderPic_; }
  // The piece with that tag, or null.
  CCMenuItem* piece(int tag) const;
  // The square node with that number (positive numbers), or null.
  CCNode* square(int number) const;
  CGPoint pieceStart(int index) const { return pieceStart_[static_cast<size_t>(index)]; }
  CGPoint pieceFinish(int index) const { return pieceFinish_[static_cast<size_t>(index)]; }
  const std::vector<platform::Ptr<CCMenuItem>>& movablePieces() const { return canMovableChess_; }

 protected:
  ~LudoLayer() override;

  // The screens this one opens, by class name: the main menu that "HomeBack"
  // returns to, and the options and help screens pushed over the game.
  virtual std::string mainMenuClassName() const { return "GameMainLayer"; }
  virtual std::string optionsClassName() const { return "OptionLayer"; }
  virtual std::string helpClassName() const { return "GameHelpLayer"; }

 private:
  // The position of square node `number`, or the origin when there is none.
  CGPoint squarePosition(int number) const;
  CCSprite* header(int seat) const;
  // One 0.5 s move of a node to a square after a delay, then unBlock.
  void moveDirect(CCNode* node, float delay, int square);
  // Runs the walk set up by moveChess.
  void startWalk();
  // The square after `square` on the walk: the entry square after the base
  // spot it leaves, 1 after 68.
  int nextWalkSquare(int square) const;
  // The localized text of a key, the key itself when the table has none.
  static std::string localized(const std::string& key);
  void removeWinnerAlert();
  // A computer seat plays: the game is not over and the current seat is the
  // computer's.
  bool computerPlays() const;
  bool isBlocked() const { return blockCount_ != 0; }
  // Keeps the button event for the end of the computer's turn and shows the
  // waiting alert in winnerAlert.
  void deferUntilTurnEnds(int event);
  // Ends whatever the last game left running on the screen: the pieces'
  // walks and moves with the blocks they hold, the computer's pending roll,
  // a roll of the die in flight and a die about to be handed over.
  void stopRunningMoves();
  // Pushes a new scene holding a new layer of the named class over the game.
  void pushScreenNamed(const std::string& className);

  std::array<platform::Ptr<BoardPieceManager>, 4> boardPieceMgr_{};
  std::array<CGPoint, 16> pieceFinish_{};
  std::array<CGPoint, 16> pieceStart_{};
  bool isGameOver_ = false;
  bool centresDrawn_ = false;  // the base centres' squares (negative numbers)
  int blockCount_ = 0;
  int selectChessID_ = -1;
  int curMoveIndex_ = 0;
  int endPointIndex_ = 0;
  int jumpPointIndex_ = -1;
  int pieceJumpIndex_ = -1;
  int remainMoveCount_ = 0;
  std::string winnerHeaderPic_;
  std::string winnerText_;
  CCBalsamiqLayer* uiLayer_ = nullptr;  // a child
  platform::Ptr<CCAlertLayer> winnerAlert_;
  std::array<platform::Ptr<CCSprite>, 4> imagePlayerHeaders_{};
  std::array<platform::Ptr<CCSprite>, 5> imagePlayerDice_{};
  platform::Ptr<CCMenu> menu_;
  std::array<platform::Ptr<CCShadowLabel>, 4> labPlayerNames_{};
  platform::Ptr<CCNode> movePieceNode_;
  std::vector<platform::Ptr<CCMenuItem>> canMovableChess_;
};
