/*
 * Runs the Ludo game screen: it builds the board from the layout's hidden placeholders, keeps one
 * tagged square node per board number and one menu item per piece, and animates whatever the turn
 * controller asks for. The controller drives it through the LudoLayerDelegate calls (onGameStart,
 * ludoDrawChess, onTurnBegin, moveChess, setDicePoint, onGameDone), while the button handlers
 * either call the controller or defer an event until a computer turn ends. A layout cell becomes a
 * point once, in getPieceIndex; drawBoardChess tags a node with that cell's number, and every
 * later move reads the position of the node with that tag. blockCount_ is shared between moves and
 * input: moveChess of an existing piece and a scheduled die roll each raise it, the end of that
 * walk, move or roll lowers it, and the roll button and several menu buttons refuse to act while
 * it is not zero.
 */
#include "LudoLayer.h"

#include <cstdlib>

#include "AdMenuManager.h"
#include "BoardPieceManager.h"
#include "BoardTemporarySave.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCBalsamiqScene.h"
#include "CCDirector.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCMenuItem.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ChangeScene.h"
#include "DiceLayer.h"
#include "GameMatchManager.h"
#include "GameSound.h"
#include "LudoBoardLayout.h"
#include "LudoGameBack.h"
#include "LudoGameSettingLayer.h"
#include "LudoPlayerController.h"
#include "StoreAppID.h"
#include "Support/CCArray.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/RatingPrompt.h"
#include "platform/UserDefaults.h"

// Registers the handlers under selector strings: layout buttons and the CCCallFunc actions built
// below ("moveAnimation", "inBlock", "unBlock", "onDiceRoll", "onChessClick:", "onItemClick:")
// find their method by these names, so renaming a method means renaming its string here and at
// every place that uses it.
OBJECT_DEFINE_CLASS(LudoLayer, CCLayer, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onRollClick:", &LudoLayer::onRollClick);
  c.addMethod(platform::Purpose::ClickHandler, "onGameBackClick:", &LudoLayer::onGameBackClick);
  c.addMethod(platform::Purpose::ClickHandler, "onBackClick:", &LudoLayer::onBackClick);
  c.addMethod(platform::Purpose::ClickHandler, "onQuitGameClick:", &LudoLayer::onQuitGameClick);
  c.addMethod(platform::Purpose::ClickHandler, "onNewClick:", &LudoLayer::onNewClick);
  c.addMethod(platform::Purpose::ClickHandler, "onMenuNewClick:", &LudoLayer::onMenuNewClick);
  c.addMethod(platform::Purpose::ClickHandler, "onMenuClick:", &LudoLayer::onMenuClick);
  c.addMethod(platform::Purpose::ClickHandler, "onAlertBackClick:", &LudoLayer::onAlertBackClick);
  c.addMethod(platform::Purpose::ClickHandler, "onAlertCloseClick:", &LudoLayer::onAlertCloseClick);
  c.addMethod(platform::Purpose::ClickHandler, "onNewGameClick:", &LudoLayer::onNewGameClick);
  c.addMethod(platform::Purpose::ClickHandler, "onWinnerNewClick:", &LudoLayer::onWinnerNewClick);
  c.addMethod(platform::Purpose::ClickHandler, "onSaveClick:", &LudoLayer::onSaveClick);
  c.addMethod(platform::Purpose::ClickHandler, "onLoadClick:", &LudoLayer::onLoadClick);
  c.addMethod(platform::Purpose::ClickHandler, "onLoadButtonClick:", &LudoLayer::onLoadButtonClick);
  c.addMethod(platform::Purpose::ClickHandler, "onLoadButtonCancelClick:", &LudoLayer::onLoadButtonCancelClick);
  c.addMethod(platform::Purpose::ClickHandler, "onUnfinishedLoadClick:", &LudoLayer::onUnfinishedLoadClick);
  c.addMethod(platform::Purpose::ClickHandler, "onUnfinishedLoadCancelClick:", &LudoLayer::onUnfinishedLoadCancelClick);
  c.addMethod(platform::Purpose::ClickHandler, "onHomeClick:", &LudoLayer::onHomeClick);
  c.addMethod(platform::Purpose::ClickHandler, "onHomeBackClick:", &LudoLayer::onHomeBackClick);
  c.addMethod(platform::Purpose::ClickHandler, "onSettingClick:", &LudoLayer::onSettingClick);
  c.addMethod(platform::Purpose::ClickHandler, "onHelpClick:", &LudoLayer::onHelpClick);
  c.addMethod(platform::Purpose::ClickHandler, "onMenuBackClick:", &LudoLayer::onMenuBackClick);
  c.addMethod(platform::Purpose::ClickHandler, "onHelpBackClick:", &LudoLayer::onHelpBackClick);
  c.addMethod(platform::Purpose::MenuAction, "onChessClick:", &LudoLayer::onChessClick);
  c.addMethod(platform::Purpose::MenuAction, "onItemClick:", &LudoLayer::onItemClick);
  c.addMethod(platform::Purpose::Callback, "moveAnimation", &LudoLayer::moveAnimation);
  c.addMethod(platform::Purpose::Callback, "inBlock", &LudoLayer::inBlock);
  c.addMethod(platform::Purpose::Callback, "unBlock", &LudoLayer::unBlock);
  c.addMethod(platform::Purpose::Callback, "onDiceRoll", &LudoLayer::onDiceRoll);
})

namespace {

using platform::Ptr;

// The pending roll of a computer seat, an action of the screen itself, so
// that a new turn can cancel it before it starts.
constexpr int kComputerRollActionTag = 0x4c52;
// The die's hand-over to the next seat, so that a new game can cancel it.
constexpr int kDiceRegainActionTag = 0x4c44;

// The screen that last made the turn controller the suspended-game service's
// delegate; only that screen clears it when it goes.
const LudoLayer* temporaryDelegateOwner = nullptr;

// The arm grids: bottom, right, top, left, as {rows, columns}.
constexpr int kArmRows[4] = {8, 3, 8, 3};
// Bottom and top arms are 8 rows by 3 columns, right and left arms 3 rows by 8 columns; init gives
// each BoardPieceManager in boardPieceMgr_ the size at the same index.
constexpr int kArmCols[4] = {3, 8, 3, 8};

// Ring squares are numbered 1 to 68: nextWalkSquare wraps 68 to 1, and moveChess counts ring
// distances modulo this number.
constexpr int kRingSquares = 68;
// A player's entry square is 17 * (player - 1) + 1, so players 1 to 4 enter at squares 1, 18, 35
// and 52.
constexpr int kSeatSquares = 17;  // from one player's entry square to the next one's

// Dereferences the controller singleton without a null check, so the controller has to exist
// before any method that calls this.
LudoPlayerController& controller() { return *LudoPlayerController::instance(); }

// Accepts only three-digit values 2PC with P (player) and C (piece) each from 1 to 4: 243 is
// player 4's piece 3, while 250 and 205 are rejected.
bool isPieceTag(int value) {
  int player = (value / 10) % 10;
  int chess = value % 10;
  return value / 100 == 2 && player >= 1 && player <= 4 && chess >= 1 && chess <= 4;
}

// A wider test than isPieceTag: every value from 201 to 299 counts as a base spot, 250 included.
bool isBaseSpot(int value) { return value >= 201 && value <= 299; }

// The seat name labels and the arm placeholders, by name.
struct ArmPlaceholder {
  // The layout image name to match in onImageCreated.
  const char* name;
  // Index into boardPieceMgr_: 0 bottom, 1 right, 2 top, 3 left.
  int arm;
  // True stores the sprite position as the grid's right-top corner, false as its left-bottom
  // corner.
  bool rightTop;
};
constexpr ArmPlaceholder kArmPlaceholders[] = {
    {"image_index1_RightTop", 0, true},    {"image_index1_LeftBottom", 0, false}, {"image_index2_RightTop", 1, true},
    {"image_index2_LeftBottom", 1, false}, {"image_index3_RightTop", 2, true},    {"image_index3_LeftBottom", 2, false},
    {"image_index4_RightTop", 3, true},    {"image_index4_LeftBottom", 3, false},
};
// Indexed by seat, 0 to 3; onImageCreated stores a matching sprite in imagePlayerHeaders_ at the
// same index.
constexpr const char* kHeaderNames[4] = {"image_Player1", "image_Player2", "image_Player3", "image_Player4"};
// The first four are the seats' die places; the fifth, index 4, is the die's own place and becomes
// the point in attachDiceSprite.
constexpr const char* kDiceNames[5] = {"image_dice_red", "image_dice_green", "image_dice_yellow", "image_dice_blue",
                                       "image_dice_stop"};
// Matched against label names in onLabelCreated; index i fills labPlayerNames_[i].
constexpr const char* kLabelNames[4] = {"Player1", "Player2", "Player3", "Player4"};
// Base placeholders: the piece 2 of each player, and player 3's piece 4.
struct BasePlaceholder {
  // The layout image name to match.
  const char* name;
  // Index into pieceStart_, 4 * (player - 1) + (piece - 1): 9 is player 3's piece 2 and 11 is
  // player 3's piece 4.
  int index;
};
constexpr BasePlaceholder kBasePlaceholders[] = {
    {"image_player3_RightTop", 9}, {"image_player3_LeftBottom", 11}, {"image_player1_RightTop", 1},
    {"image_player2_RightTop", 5}, {"image_player4_RightTop", 13},
};

}  // namespace

// The layer is made through CCNode::create, and the result is null when init fails.
Ptr<LudoLayer> LudoLayer::node() { return CCNode::create<LudoLayer>(); }

LudoLayer::~LudoLayer() {
  // The controller and the suspended-game service keep plain pointers: none
  // may outlive the screen.
  if (controller().layerDelegate() == this) controller().setLayerDelegate(nullptr);
  // A newer screen may have set the delegate since: that setting stays.
  if (temporaryDelegateOwner == this) {
    temporaryDelegateOwner = nullptr;
    BoardTemporarySave::instance()->set_boardTemporaryDelegate(nullptr);
  }
}

// ---------------------------------------------------------------------------
// Building the screen

bool LudoLayer::init() {
  // A failing base initialisation stops everything else, so none of the fields below are set.
  if (!CCLayer::init()) return false;
  blockCount_ = 0;
  setIsTouchEnabled(true);
  // Room for the up to four pieces one seat can have listed as movable.
  canMovableChess_.reserve(4);

  // Makes the four arm grids; their corner points are filled later by onImageCreated as the layout
  // is built.
  for (size_t i = 0; i < boardPieceMgr_.size(); ++i) {
    boardPieceMgr_[i] = platform::makeObject<BoardPieceManager>();
    boardPieceMgr_[i]->setRows(kArmRows[i]);
    boardPieceMgr_[i]->setCols(kArmCols[i]);
  }

  // The menu holding the pieces sits at the origin, so piece positions taken from placeholders,
  // which are in this layer's coordinates, land without any shift.
  menu_ = CCMenu::node();
  menu_->setPosition(CGPointZero);
  addChild(menu_.get(), kMenuZ);

  // The upgrade layout wins whenever its file exists.
  const char* layout = CCBalsamiqLayer::isExistBmmlFile(kUpgradeLayoutFile) ? kUpgradeLayoutFile : kLayoutFile;
  // This screen is both the owner and the reader delegate, so building the layout calls
  // onImageCreated and onLabelCreated, which fill the geometry arrays read by initStratosition and
  // attachDiceSprite further down.
  Ptr<CCBalsamiqLayer> ui = CCBalsamiqLayer::layerWithBalsamiqFile(layout, this, this);
  if (ui) {
    uiLayer_ = ui.get();
    addChild(ui.get(), kLayoutZ);
  } else {
    // Without a layout, init still succeeds; every placeholder point stays at the origin, so
    // squares and pieces are drawn there.
    platform::logLine(platform::format("LudoLayer: the layout %s could not be built", layout));
  }

  // Aligns the shared die with the controller's current seat before the die is attached to this
  // screen.
  DiceLayer::instance()->setCurPlayerIndex(controller().curPlayerIndex());
  initStratosition();
  attachDiceSprite();
  return true;
}

// Dispatches on the image name; the first match wins and returns, so a name found in an early
// table never reaches a later test.
void LudoLayer::onImageCreated(CCSprite* sprite, const std::string& name) {
  if (!sprite) return;
  for (size_t i = 0; i < 4; ++i) {
    if (name == kHeaderNames[i]) {
      imagePlayerHeaders_[i] = sprite;
      return;
    }
  }
  for (size_t i = 0; i < 5; ++i) {
    if (name == kDiceNames[i]) {
      // The die places are hidden, and only their positions matter.
      sprite->setOpacity(0);
      imagePlayerDice_[i] = sprite;
      return;
    }
  }
  if (name == "image_Header") {
    // With no winner picture, the layout's own header image is left unchanged.
    if (winnerHeaderPic_.empty()) return;
    Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(winnerHeaderPic_);
    CGSize size = sprite->contentSize();
    // Refuses a missing texture and a zero-sized placeholder, since the scales below divide by the
    // placeholder size.
    if (!texture || size.width <= 0 || size.height <= 0) return;
    sprite->setTexture(texture.get());
    // Scale is texture size over placeholder size: a 128-wide texture on a 64-wide placeholder
    // gives scaleX 2.
    sprite->setScaleX(texture->contentSize().width / size.width);
    sprite->setScaleY(texture->contentSize().height / size.height);
    return;
  }
  if (name == "image_LeftBottom" || name == "image_RightTop" || name == "image_ad_zuraz") {
    sprite->setOpacity(0);
    return;
  }
  // Arm placeholders give the grid corners from which BoardPieceManager places its rows and
  // columns.
  for (const ArmPlaceholder& arm : kArmPlaceholders) {
    if (name != arm.name) continue;
    sprite->setOpacity(0);
    BoardPieceManager& grid = *boardPieceMgr_[static_cast<size_t>(arm.arm)];
    if (arm.rightTop)
      grid.setRightTopPoint(sprite->position());
    else
      grid.setLeftBottomPoint(sprite->position());
    return;
  }
  // Only five base spots come from the layout; initStratosition derives the other eleven from
  // them.
  for (const BasePlaceholder& base : kBasePlaceholders) {
    if (name != base.name) continue;
    sprite->setOpacity(0);
    pieceStart_[static_cast<size_t>(base.index)] = sprite->position();
    return;
  }
  // Finish placeholders are not made transparent like the others; they are only moved to depth 0.
  if (name.starts_with("image_finish")) {
    // "image_finish_<n>", n from 1 to 16.
    sprite->setZOrder(0);
    size_t first = name.find('_');
    size_t second = name.find('_', first + 1);
    // Parses the number after the second underscore: "image_finish_7" gives 7 and fills
    // pieceFinish_[6]; without a second underscore, or with no digits there, n is 0 and the name
    // is only logged.
    int n = second == std::string::npos ? 0 : std::atoi(name.c_str() + second + 1);
    if (n < 1 || n > 16) {
      platform::logLine("LudoLayer: finish placeholder " + name + " has no number from 1 to 16");
      return;
    }
    pieceFinish_[static_cast<size_t>(n - 1)] = sprite->position();
  }
}

void LudoLayer::onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) {
  // Unnamed labels are ignored.
  if (!label || !name) return;
  for (size_t i = 0; i < 4; ++i) {
    // No break, but since the four names differ, a label fills at most one slot.
    if (*name == kLabelNames[i]) labPlayerNames_[i] = label;
  }
}

// Run after the layout is built: it reads pieceStart_ slots 1, 5, 9, 11 and 13. Running it again
// changes nothing, since those slots keep their values.
void LudoLayer::initStratosition() {
  // Every base block has the shape of player 3's: piece 2 at the placeholder,
  // piece 1 below or above it, piece 3 beside it, piece 4 diagonally.
  int dx = static_cast<int>(pieceStart_[11].x - pieceStart_[9].x);
  // The offset from player 3's piece 2 to piece 4, truncated to whole points: placeholders at
  // (100,200) and (140,160) give dx 40 and dy -40.
  int dy = static_cast<int>(pieceStart_[11].y - pieceStart_[9].y);
  // With those offsets, a piece 2 at (300,500) gives piece 1 at (300,460), piece 3 at (340,500)
  // and piece 4 at (340,460).
  for (size_t k = 0; k < 4; ++k) {
    CGPoint r = pieceStart_[4 * k + 1];
    pieceStart_[4 * k] = CGPointMake(r.x, r.y + dy);
    pieceStart_[4 * k + 2] = CGPointMake(r.x + dx, r.y);
    pieceStart_[4 * k + 3] = CGPointMake(r.x + dx, r.y + dy);
  }
}

void LudoLayer::attachDiceSprite() {
  // A missing die placeholder gives the origin, not a failure.
  auto placeOf = [this](size_t i) { return imagePlayerDice_[i] ? imagePlayerDice_[i]->position() : CGPointZero; };
  DiceAttachConfig config;
  config.playTime = kDiceRollTime;
  config.diceCount = 1;
  config.scene = this;
  config.point = placeOf(4);
  config.zOrder = kDiceZ;
  // Each seat's die place comes from its placeholder, in seat order.
  for (size_t i = 0; i < config.dicePoint.size(); ++i) config.dicePoint[i] = placeOf(i);
  DiceLayer::instance()->attachToScene(config);
  // The die shows a random face until the first roll.
  DiceLayer::instance()->randomDisplayDice();
}

// ---------------------------------------------------------------------------
// Squares and pieces

CGPoint LudoLayer::getPieceIndex(int value, int row, int col) const {
  // Finish spots, 4PC: 423 gives player 2, piece 3, so pieceFinish_[6]; an index outside 0 to 15
  // gives the origin.
  if (value >= 401) {
    int p = (value - 400) / 10;
    int c = value % 10;
    int index = 4 * (p - 1) + (c - 1);
    return index >= 0 && index < 16 ? pieceFinish_[static_cast<size_t>(index)] : CGPointZero;
  }
  // Base spots, 2PC: 234 gives player 3, piece 4, so pieceStart_[11].
  if (isBaseSpot(value)) {
    int p = (value - 200) / 10;
    int c = value % 10;
    int index = 4 * (p - 1) + (c - 1);
    return index >= 0 && index < 16 ? pieceStart_[static_cast<size_t>(index)] : CGPointZero;
  }
  // Zero and negative values (the base centres) are placed at the origin.
  if (value <= 0) return CGPointZero;
  // Every other positive value is a ring or home-column square, placed by its cell. Example: row
  // 20, column 11 gives e = 2, so the bottom grid's row 2, column (11 - 8) / 3 = 1.
  int e = 22 - row;  // rows counted from the bottom
  if (e <= 7 && col >= 8 && col <= 14) return boardPieceMgr_[0]->getPositionAtRow(e, (col - 8) / 3);
  // Right arm, rows 8 to 14 from the top: row 14 is grid row 0 and row 8 is grid row 2; column 15
  // is grid column 0.
  if (e >= 8 && e <= 14 && col >= 15) return boardPieceMgr_[1]->getPositionAtRow((14 - row) / 3, col - 15);
  // Top arm, rows 0 to 7: grid row 7 - row, so the top row of the table is the grid's row 7.
  if (e >= 15 && col >= 8 && col <= 14) return boardPieceMgr_[2]->getPositionAtRow(7 - row, (col - 8) / 3);
  if (e >= 8 && e <= 14 && col <= 7) return boardPieceMgr_[3]->getPositionAtRow((14 - row) / 3, col);
  // A cell outside all four arms lands at the origin.
  return CGPointZero;
}

void LudoLayer::ludoDrawChess(const std::array<int, 4>& seatsInPlay) {
  for (size_t i = 0; i < kLudoBoardLayoutSize; ++i) {
    int value = LudoBoardLayout[i];
    int row = static_cast<int>(i) / kLudoBoardLayoutSide;
    int col = static_cast<int>(i) % kLudoBoardLayoutSide;
    if (isBaseSpot(value)) {
      int seat = (value / 10) % 10 - 1;
      // Base spots of seats out of play get neither a piece nor a square: with value 231, seat 2
      // (0-based) is skipped when seatsInPlay[2] is 0.
      if (seat < 0 || seat > 3 || seatsInPlay[static_cast<size_t>(seat)] == 0) continue;
    }
    drawBoardChess(value, row, col);
  }
  // After the first full pass, the negative-numbered centre squares count as built and are never
  // added twice.
  centresDrawn_ = true;
}

void LudoLayer::drawBoardChess(int value, int row, int col) {
  // Zero marks an empty cell of the table.
  if (value == 0) return;
  CGPoint position = getPieceIndex(value, row, col);
  // A piece is made only when its tag is not already in the menu, so a later drawing never
  // duplicates pieces.
  if (isPieceTag(value) && !piece(value)) {
    // The image is chosen by the player digit of the tag.
    std::string image = controller().getPiecePath((value / 10) % 10);
    Ptr<CCMenuItemImage> item = CCMenuItemImage::itemWithNormalImage(image, image, this, "onChessClick:");
    if (item) {
      // Pieces start untouchable; showCanMoveChess enables the ones that may move.
      item->setIsEnabled(false);
      item->setPosition(position);
      // The piece's tag is its base spot value, and piece() finds it by that tag; pieces live in
      // menu_ and squares in the layer, so a piece and its base square share a tag without
      // clashing.
      menu_->addChild(item.get(), kPieceZ, value);
    } else {
      platform::logLine("LudoLayer: no piece image " + image);
    }
  }
  // Squares are built once per screen; a later drawing adds only those that
  // are missing (the base spots of seats newly in play).
  bool built = value > 0 ? square(value) != nullptr : centresDrawn_;
  // square() cannot find non-positive numbers, so those rely on centresDrawn_ instead.
  if (built) return;
  Ptr<CCMenuItemImage> grid = CCMenuItemImage::itemWithNormalImage(kSquareImage, kSquareImage, this, "onItemClick:");
  if (!grid) {
    platform::logLine(platform::format("LudoLayer: no square image %s", kSquareImage));
    return;
  }
  grid->setPosition(position);
  // Squares are tagged with their board number and sit under the layout at kSquareZ, so every
  // later move reads its position from here.
  addChild(grid.get(), kSquareZ, value);
}

// The dynamic_cast gives null for any child that is not a menu item.
CCMenuItem* LudoLayer::piece(int tag) const { return dynamic_cast<CCMenuItem*>(menu_->getChildByTag(tag)); }

CCNode* LudoLayer::square(int number) const {
  if (number <= 0) return nullptr;
  // getChildByTag is not const; the dynamic_cast keeps the layout and the piece menu, which are
  // also children, from being returned as squares.
  return dynamic_cast<CCMenuItemImage*>(const_cast<LudoLayer*>(this)->getChildByTag(number));
}

CGPoint LudoLayer::squarePosition(int number) const {
  CCNode* node = square(number);
  return node ? node->position() : CGPointZero;
}

// Places a piece at once with no animation and no block, for restoring a saved position.
void LudoLayer::loadChess(int tag, int square) {
  CCMenuItem* item = piece(tag);
  CCNode* place = this->square(square);
  if (!item || !place) return;
  item->setPosition(place->position());
}

void LudoLayer::cleanChessPiece() {
  // A piece may be listed as movable: the list must not keep it. Their moves
  // end with them, and so do the blocks those moves hold.
  canMovableChess_.clear();
  // Runs before the pieces are removed, so their pending unBlock and moveAnimation callbacks are
  // dropped together with them.
  stopRunningMoves();
  // Only pieces go; the squares stay, since they are built once per screen.
  menu_->removeAllChildrenWithCleanup(true);
}

void LudoLayer::stopRunningMoves() {
  CCArray* pieces = menu_->children();
  // Stopping a piece's actions drops its pending unBlock, which is why the block count is set to
  // zero below instead of being decremented.
  for (unsigned i = 0; pieces && i < pieces->count(); ++i) {
    auto* item = static_cast<CCNode*>(pieces->objectAtIndex(i));
    item->stopAllActions();
    // Undoes any half-finished grow from showCanMoveChess.
    item->setScale(1.0f);
  }
  movePieceNode_ = nullptr;
  remainMoveCount_ = 0;
  blockCount_ = 0;
  stopActionByTag(kComputerRollActionTag);
  stopActionByTag(kDiceRegainActionTag);
  // onDiceRegain runs its action on the seat's placeholder or, without one, on the layer, so both
  // places are cleared.
  for (const Ptr<CCSprite>& place : imagePlayerDice_) {
    if (place) place->stopActionByTag(kDiceRegainActionTag);
  }
  DiceLayer::instance()->cleanupLink();
}

void LudoLayer::showCanMoveChess(int tag) {
  CCMenuItem* item = piece(tag);
  // A tag with no piece does nothing.
  if (!item) return;
  item->setIsEnabled(true);
  // A piece already listed is only re-enabled, so it is not listed twice or grown again.
  for (const Ptr<CCMenuItem>& listed : canMovableChess_) {
    if (listed.get() == item) return;
  }
  canMovableChess_.push_back(item);
  // Grows to twice its size over kGrowTime to show that it can move.
  item->runAction(CCScaleTo::actionWithDuration(kGrowTime, 2.0f).get());
}

void LudoLayer::hideCanMoveChess() {
  for (const Ptr<CCMenuItem>& item : canMovableChess_) {
    item->setIsEnabled(false);
    item->runAction(CCScaleTo::actionWithDuration(kGrowTime, 1.0f).get());
  }
  // Every listed piece gets its shrink action first; only then is the list emptied.
  canMovableChess_.clear();
}

void LudoLayer::onChessClick(CCMenuItem* item) {
  if (!item) return;
  // selectChessID_ holds the clicked tag only while the controller handles it, and is -1 outside
  // this call.
  selectChessID_ = item->tag();
  controller().onUserSelectChess(selectChessID_);
  selectChessID_ = -1;
}

// ---------------------------------------------------------------------------
// Moves

void LudoLayer::moveChess(int tag, int square) {
  CCMenuItem* item = piece(tag);
  if (!item) return;
  // Each block raised here is lowered once, by moveAnimation at the end of a walk or by the
  // unBlock at the end of moveDirect.
  inBlock();
  hideCanMoveChess();
  // Ring destinations are at most 200; larger ones (base or finish spots) take the single direct
  // move below.
  if (square <= 200) {
    // Comes to rest on the ring: walk square by square.
    movePieceNode_ = item;
    endPointIndex_ = square;
    jumpPointIndex_ = -1;
    pieceJumpIndex_ = -1;
    // The piece's current square, as the controller reports it.
    int start = controller().getChessPoint();
    curMoveIndex_ = start;
    if (start == 0 && isBaseSpot(tag)) {
      // -1 tells startWalk to make one direct move instead of a walk.
      remainMoveCount_ = -1;
    } else if (start <= 200) {
      // Modular ring distance: from 65 to 3 gives (3 + 68 - 65) % 68 = 6 steps.
      remainMoveCount_ = (square + kRingSquares - start) % kRingSquares;
    } else {
      // Leaves its base spot: the first step lands on the player's entry square.
      jumpPointIndex_ = start;
      // Example: from base spot 231, the player digit 3 gives entry square 35; to reach 38 takes
      // 38 - 35 + 1 = 4 steps: 35, 36, 37, 38.
      pieceJumpIndex_ = kSeatSquares * (((start % 100) / 10) - 1) + 1;
      remainMoveCount_ = square - pieceJumpIndex_ + 1;
    }
    controller().setChessPoint();
    startWalk();
    return;
  }
  // Into the home column, onto a finish spot or home after a capture: one
  // move, once the walking piece (if any) has arrived.
  // The steps the walking piece has still to take, the one under way
  // included; with none under way the move starts after one step's time.
  float delay = remainMoveCount_ == 0                           ? kStepTime
                : remainMoveCount_ > 0 && remainMoveCount_ <= 6 ? kStepTime * float(remainMoveCount_)
                                                                : 0.0f;
  moveDirect(item, delay, square);
}

void LudoLayer::moveDirect(CCNode* node, float delay, int square) {
  // If the square does not exist, squarePosition gives the origin as the target.
  node->runAction(CCSequence::actions({CCDelayTime::actionWithDuration(delay),
                                       CCMoveTo::actionWithDuration(kDirectMoveTime, squarePosition(square)),
                                       CCCallFunc::actionWithTarget(this, "unBlock")})
                      .get());
}

int LudoLayer::nextWalkSquare(int square) const {
  // Only the base spot being left jumps to the entry square: 231 gives 35 when jumpPointIndex_ is
  // 231; otherwise 68 gives 1 and 12 gives 13.
  if (square == jumpPointIndex_) return pieceJumpIndex_;
  return square == kRingSquares ? 1 : square + 1;
}

void LudoLayer::startWalk() {
  CCNode* node = movePieceNode_.get();
  if (!node) return;
  // The -1 set by moveChess: a single direct move with no delay.
  if (remainMoveCount_ == -1) {
    remainMoveCount_ = 0;
    moveDirect(node, 0, endPointIndex_);
    return;
  }
  // The whole walk is one sequence of steps, each followed by moveAnimation,
  // so every step starts exactly when the one before ends whatever the frame
  // rate.
  std::vector<Ptr<CCFiniteTimeAction>> steps;
  // Two actions per step: the move and its moveAnimation callback.
  steps.reserve(2 * static_cast<size_t>(remainMoveCount_));
  int at = curMoveIndex_;
  int reached = curMoveIndex_;
  for (int k = 0; k < remainMoveCount_; ++k) {
    at = nextWalkSquare(at);
    CCNode* next = square(at);
    if (!next) {
      // The walk stops on the last square it can reach.
      platform::logLine(platform::format("LudoLayer: no square %d, the walk stops", at));
      // Example: with 5 planned steps and the third square missing, k is 2, so the piece takes two
      // steps and ends on the second square.
      remainMoveCount_ = k;
      endPointIndex_ = reached;
      break;
    }
    reached = at;
    steps.push_back(CCMoveTo::actionWithDuration(kStepTime, next->position()));
    steps.push_back(CCCallFunc::actionWithTarget(this, "moveAnimation"));
  }
  // No step at all (distance 0, or the first square missing): moveAnimation ends the walk at once,
  // putting the piece on its end square and releasing the block.
  if (steps.empty()) {
    moveAnimation();
    return;
  }
  node->runAction(CCSequence::actionWithArray(steps).get());
}

void LudoLayer::moveAnimation() {
  // Each finished step counts down remainMoveCount_, which moveChess reads to time a capture's
  // delay.
  if (remainMoveCount_ > 0) {
    --remainMoveCount_;
    curMoveIndex_ = nextWalkSquare(curMoveIndex_);
  }
  if (remainMoveCount_ != 0) return;
  // The walk is over: the piece stands on its end square.
  CCNode* end = square(endPointIndex_);
  // Snaps the piece onto the exact end square, the one startWalk may have shortened.
  if (movePieceNode_ && end) movePieceNode_->setPosition(end->position());
  unBlock();
}

void LudoLayer::soundType(int type) {
  // Types 1 and 2 choose between two move sounds; any other type plays nothing.
  if (type == 1)
    GameSound::instance()->playSoundByType(GameSound::kMoveLudo1);
  else if (type == 2)
    GameSound::instance()->playSoundByType(GameSound::kMoveLudo2);
}

// ---------------------------------------------------------------------------
// Turns and the die

std::string LudoLayer::localized(const std::string& key) {
  return platform::Bundle::mainBundle().localizedStringForKey(key);
}

// The save record is not read here; only the seat names are.
void LudoLayer::onGameStart(const LudoSaveRecord&, const GameInfo& playerInfos) {
  // The pieces already stand where the new game puts them: nothing of the
  // last game may move them, hold the block or throw for it.
  stopRunningMoves();
  selectChessID_ = -1;
  for (size_t i = 0; i < 4; ++i) {
    if (!labPlayerNames_[i]) continue;
    std::string name = playerInfos.playerInfos[i].name();
    // A seat named "None" shows an empty label; any other name goes through the localization
    // table.
    labPlayerNames_[i]->setString(name == "None" ? std::string() : localized(name));
  }
  removeWinnerAlert();
  hideCanMoveChess();
  // Hands the die to the seat whose turn opens the new game.
  DiceLayer::instance()->playerDice();
  isGameOver_ = false;
}

void LudoLayer::onTurnBegin(int seat) {
  // A computer roll that has not started belongs to the turn that ended.
  stopActionByTag(kComputerRollActionTag);
  // All headers are stopped and hidden first, so only one seat blinks; a seat outside 0 to 3
  // leaves them all hidden.
  for (const Ptr<CCSprite>& header : imagePlayerHeaders_) {
    if (!header) continue;
    header->stopAllActions();
    header->setOpacity(0);
  }
  CCSprite* current = header(seat);
  if (!current) return;
  // A 1 s fade in followed by a 1 s fade out, repeated until the next turn stops it.
  Ptr<CCFiniteTimeAction> blink = CCSequence::actions(
      {CCFadeIn::actionWithDuration(kHeaderFadeTime), CCFadeOut::actionWithDuration(kHeaderFadeTime)});
  current->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(blink.get())).get());
}

CCSprite* LudoLayer::header(int seat) const {
  return seat >= 0 && seat < 4 ? imagePlayerHeaders_[static_cast<size_t>(seat)].get() : nullptr;
}

void LudoLayer::onDiceRegain(int seat) {
  if (seat < 0 || seat > 3) return;
  // Waits on the seat's die placeholder; the screen itself stands in for a
  // layout without one, so the die is still handed over.
  CCNode* runner = imagePlayerDice_[static_cast<size_t>(seat)].get();
  // Without the seat's placeholder, the action runs on the layer; stopRunningMoves cancels it in
  // both places.
  if (!runner) runner = this;
  Ptr<CCFiniteTimeAction> regain =
      CCSequence::actions({CCDelayTime::actionWithDuration(kDiceRegainDelay),
                           CCCallBlock::actionWithBlock([] { DiceLayer::instance()->playerDice(); })});
  // The tag lets stopRunningMoves cancel a hand-over left over from the last game.
  regain->setTag(kDiceRegainActionTag);
  runner->runAction(regain.get());
}

void LudoLayer::onPlayerDiceRoll() {
  std::vector<Ptr<CCFiniteTimeAction>> steps;
  steps.reserve(4);
  // The seat type is read when the roll is scheduled: only computer seats wait 1.5 s, and a
  // person's seat starts at once.
  if (controller().curPlayerType() == kLudoPlayerComputer)
    steps.push_back(CCDelayTime::actionWithDuration(kComputerRollDelay));
  // The roll is bracketed by inBlock and unBlock, so onRollClick refuses while the sequence holds
  // the block.
  steps.push_back(CCCallFunc::actionWithTarget(this, "inBlock"));
  steps.push_back(CCCallFunc::actionWithTarget(this, "onDiceRoll"));
  steps.push_back(CCCallFunc::actionWithTarget(this, "unBlock"));
  Ptr<CCFiniteTimeAction> roll = CCSequence::actionWithArray(steps);
  // Tagged so that onTurnBegin and stopRunningMoves can cancel it before it runs.
  roll->setTag(kComputerRollActionTag);
  runAction(roll.get());
}

void LudoLayer::onDiceRoll() {
  DiceLayer* dice = DiceLayer::instance();
  // A person's seat rolls only while the die accepts clicks; a computer seat rolls regardless.
  if (!dice->canClick() && controller().curPlayerType() != kLudoPlayerComputer) return;
  dice->startRoll(0, 0);
}

void LudoLayer::onRollClick(CCMenuItemButton*) {
  // No roll while any move or scheduled roll holds the block.
  if (blockCount_ != 0) return;
  DiceLayer* dice = DiceLayer::instance();
  if (!dice->canClick()) return;
  onDiceRoll();
  // Locks the die after the roll starts, so further taps cannot roll it again.
  dice->setCanClick(false);
}

void LudoLayer::setDicePoint(int dicePoint) {
  // Values outside 1 to 6 are ignored.
  if (dicePoint < 1 || dicePoint > 6) return;
  // The die is locked before the controller hears of the point, so a person cannot roll again
  // while the controller handles this one.
  DiceLayer::instance()->setCanClick(false);
  DiceLayer::instance()->setDicePoint(dicePoint);
  controller().onUserDicePoint(dicePoint);
}

// ---------------------------------------------------------------------------
// The end of a game and deferred events

void LudoLayer::onGameDone(int16_t, const PlayerInfo& winnerInfo) {
  // The winner's seat comes from playerThemeID; the winner argument is not read.
  int seat = winnerInfo.playerThemeID;
  // Set before the alert is shown, so onImageCreated finds it when the alert builds its
  // "image_Header".
  winnerHeaderPic_ = controller().getWinPicturePath(seat);
  std::string word = localized("PlayerWin");
  // When the table has no entry, localized returns the key itself, so the word falls back to
  // "Win".
  if (word == "PlayerWin") word = "Win";
  platform::logLine(platform::format("playerInfo->playerThemeID = %d", seat));
  CCShadowLabel* name = seat >= 0 && seat < 4 ? labPlayerNames_[static_cast<size_t>(seat)].get() : nullptr;
  // The seat's label text followed by the word; with no label, the text is " Win".
  winnerText_ = (name ? name->string() : std::string()) + " " + word;

  removeWinnerAlert();
  const CCAlertLayer::TextDic labels{{"Winner", winnerText_}};
  // The icon variant of the winner alert is used whenever its file exists.
  const char* file = CCBalsamiqLayer::isExistBmmlFile(kWinnerIconAlertFile) ? kWinnerIconAlertFile : kWinnerAlertFile;
  winnerAlert_ = CCAlertLayer::showAlert(file, this, &labels, nullptr);
  isGameOver_ = true;
  // The win sound plays for a person's seat and the lose sound for any other winner.
  GameSound::instance()->playSoundByType(winnerInfo.playerType == kLudoPlayerPerson ? GameSound::kGameWin
                                                                                    : GameSound::kGameLose);
}

void LudoLayer::removeWinnerAlert() {
  if (!winnerAlert_) return;
  // The member is emptied before removal, so a call made during the removal finds no alert.
  Ptr<CCAlertLayer> alert = std::move(winnerAlert_);
  alert->removeFromParentAndCleanup(true);
}

void LudoLayer::onGameEvent(int32_t* event) {
  if (event) {
    int32_t code = *event;
    // Codes from kLudoEventSave to kLudoEventCleared are consumed here, which relies on those
    // constants lying in that order, so the caller does not run them again.
    if (code >= kLudoEventSave && code <= kLudoEventCleared) *event = kLudoEventNone;
    switch (code) {
      case kLudoEventSave:
        controller().saveGameData();
        break;
      case kLudoEventLoad:
        controller().loadGameData();
        break;
      case kLudoEventLeave:
        onGameBackEvent();
        break;
      case kLudoEventNewGame:
        onGameNewEvent();
        break;
      default:
        break;
    }
  }
  // Runs for every call, null included, and closes the waiting alert that deferUntilTurnEnds
  // stored in winnerAlert_.
  removeWinnerAlert();
}

void LudoLayer::onGameBackEvent() {
  // The suspended game is deleted and the die reset before the scene check, so both happen even
  // when no set-up screen comes back.
  controller().deleteTemporaryFile();
  DiceLayer::instance()->initData();
  AdMenuManager::insert()->setDownLoadDelegate(nullptr);
  Ptr<CCBalsamiqScene> setup = LudoGameBack::scene();
  if (!setup) {
    platform::logLine("LudoLayer: no seat set-up screen to go back to");
    return;
  }
  // The match is stopped only after the set-up screen has replaced this one.
  ChangeScene::sharedChangeScene()->replaceSceneL(setup.get());
  // A connection to another device ends with the game.
  GameMatchManager::instance()->stopMatch();
}

void LudoLayer::onGameNewEvent() { controller().onUserClickNew(); }

// ---------------------------------------------------------------------------
// Entering the screen, buttons and alerts

void LudoLayer::onEnterTransitionDidFinish() {
  // Done on every entry, with the owner recorded so that only this screen's destructor clears the
  // delegate.
  BoardTemporarySave::instance()->set_boardTemporaryDelegate(LudoPlayerController::instance());
  temporaryDelegateOwner = this;
  // The resume alert appears only while a suspended game exists.
  if (controller().isTemporaryFile()) CCAlertLayer::showAlert(kResumeAlertFile, this);
  CCLayer::onEnterTransitionDidFinish();
}

bool LudoLayer::computerPlays() const { return !isGameOver_ && controller().curPlayerType() == kLudoPlayerComputer; }

void LudoLayer::deferUntilTurnEnds(int event) {
  controller().onWaitExecution(event);
  // The waiting alert goes into winnerAlert_, so onGameEvent removes it when the deferred event
  // runs.
  winnerAlert_ = CCAlertLayer::showAlert(kWaitingAlertFile, this, 0);
}

void LudoLayer::pushScreenNamed(const std::string& className) {
  Ptr<CCBalsamiqScene> screen = LudoGameSettingLayer::sceneWithLayerNamed(className);
  // A class the kit cannot build pushes nothing.
  if (screen) CCDirector::sharedDirector()->pushScene(screen.get());
}

void LudoLayer::onGameBackClick(CCMenuItemButton* sender) {
  // A running move cannot be waited for: the game is left at once.
  if (!isBlocked() && computerPlays()) {
    CCAlertLayer::removeAlertFromNode(sender);
    deferUntilTurnEnds(kLudoEventLeave);
    return;
  }
  onGameBackEvent();
}

void LudoLayer::onBackClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  // Swaps the current alert for the leave confirmation.
  CCAlertLayer::showAlert(kGameBackAlertFile, this);
}

void LudoLayer::onQuitGameClick(CCMenuItemButton* sender) { onBackClick(sender); }

void LudoLayer::onNewClick(CCMenuItemButton* sender) {
  // The die is left as it is: cancelling the alert must not let a person
  // throw during a roll, for the computer or for a throw already in hand. A
  // new game hands the die over afresh.
  onMenuNewClick(sender);
}

void LudoLayer::onMenuNewClick(CCMenuItemButton* sender) {
  // While blocked, the click does nothing and the alert stays open.
  if (isBlocked()) return;
  CCAlertLayer::removeAlertFromNode(sender);
  CCAlertLayer::showAlert(kGameNewAlertFile, this);
}

void LudoLayer::onMenuClick(CCMenuItemButton*) {
  if (isBlocked()) return;
  // Refused while a move runs.
  CCAlertLayer::showAlert(kMenuAlertFile, this);
}

void LudoLayer::onAlertBackClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  // The alert is gone, so the reference is dropped and removeWinnerAlert will not remove it a
  // second time.
  winnerAlert_ = nullptr;
}

// The rating prompt is asked only for an app with a store id, which comes
// with the configuration reply; until then closing only closes.
void LudoLayer::onAlertCloseClick(CCMenuItemButton* sender) {
  // Clearing the winner picture means the prompt comes at most once per win, and the next alert's
  // header keeps the layout's image.
  if (storeAppID() > 0 && platform::RatingPrompt::shared().ratingConditionsHaveBeenMet() && !winnerHeaderPic_.empty()) {
    platform::RatingPrompt::shared().userDidSignificantEvent(true);
    winnerHeaderPic_.clear();
  }
  onAlertBackClick(sender);
}

void LudoLayer::onNewGameClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  // The alert is closed even when the click is then refused for a running move.
  winnerAlert_ = nullptr;
  if (isBlocked()) return;
  if (computerPlays()) {
    deferUntilTurnEnds(kLudoEventNewGame);
    return;
  }
  onGameNewEvent();
}

// As "AlertClose": no rating prompt without a store id.
void LudoLayer::onWinnerNewClick(CCMenuItemButton* sender) {
  // Unlike onAlertCloseClick, this does not need the winner picture and does not clear it.
  if (storeAppID() > 0 && platform::RatingPrompt::shared().ratingConditionsHaveBeenMet()) {
    platform::RatingPrompt::shared().userDidSignificantEvent(true);
  }
  onNewGameClick(sender);
}

void LudoLayer::onSaveClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  if (computerPlays()) {
    deferUntilTurnEnds(kLudoEventSave);
    return;
  }
  // Saves only on a person's unfinished turn with no move running; in any other case the alert
  // closes without saving.
  if (!isBlocked() && !isGameOver_ && controller().curPlayerType() == kLudoPlayerPerson) controller().saveGameData();
}

void LudoLayer::onLoadClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  CCAlertLayer::showAlert(kLoadAlertFile, this);
}

void LudoLayer::onLoadButtonClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  if (computerPlays()) {
    deferUntilTurnEnds(kLudoEventLoad);
    return;
  }
  // A finished game loads whatever seat was last to play, since computerPlays is false once the
  // game is over.
  if (!isBlocked() && (isGameOver_ || controller().curPlayerType() == kLudoPlayerPerson)) controller().loadGameData();
}

void LudoLayer::onLoadButtonCancelClick(CCMenuItemButton* sender) { CCAlertLayer::removeAlertFromNode(sender); }

void LudoLayer::onUnfinishedLoadClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  // Resumes the suspended game that onEnterTransitionDidFinish offered.
  controller().loadTemporaryFile();
}

void LudoLayer::onUnfinishedLoadCancelClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  // Declining the offer deletes the suspended game.
  controller().deleteTemporaryFile();
}

void LudoLayer::onHomeClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  CCAlertLayer::showAlert(kHomeBackAlertFile, this);
}

void LudoLayer::onHomeBackClick(CCMenuItemButton* sender) {
  // The ad delegate is cleared before leaving, as in onGameBackEvent.
  AdMenuManager::insert()->setDownLoadDelegate(nullptr);
  CCAlertLayer::removeAlertFromNode(sender);
  // The main menu replaces the game without a transition.
  Ptr<CCBalsamiqScene> menu = LudoGameSettingLayer::sceneWithLayerNamed(mainMenuClassName());
  // Without a main menu scene, only the alert closes and the game stays.
  if (menu) CCDirector::sharedDirector()->replaceScene(menu.get());
}

void LudoLayer::onSettingClick(CCMenuItemButton*) {
  // Options open only on a person's turn with no move running.
  if (isBlocked() || controller().curPlayerType() != kLudoPlayerPerson) return;
  // Tells the options screen that it was opened from the game.
  platform::UserDefaults::standardUserDefaults().setInteger(
      1, platform::Bundle::mainBundle().executableName() + "Setting");
  pushScreenNamed(optionsClassName());
}

void LudoLayer::onHelpClick(CCMenuItemButton* sender) {
  CCAlertLayer::removeAlertFromNode(sender);
  // Help is pushed over the game, so returning from it pops back to this screen unchanged.
  pushScreenNamed(helpClassName());
}

void LudoLayer::onMenuBackClick(CCMenuItemButton* sender) { CCAlertLayer::removeAlertFromNode(sender); }

void LudoLayer::onHelpBackClick(CCMenuItemButton* sender) { CCAlertLayer::removeAlertFromNode(sender); }
