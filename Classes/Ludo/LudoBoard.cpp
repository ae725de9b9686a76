/*
 * Gives each piece its numbered path: initWithPlayerID derives the start, turn-off, home-column
 * and finish squares from the player and piece numbers, and getNextPosition walks them. Examples:
 * player 1 piece 2 gets base 212, start 1, turn-off 68, column 310, finish 412; player 2 gets
 * start 18, turn-off 17.
 */
#include "LudoBoard.h"

#include "platform/Assert.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(LudoBoard, platform::Object)

bool LudoBoard::init() {
  PLATFORM_ASSERT(false, "Please use initWithPlayerID to initialize");
  return false;
}

bool LudoBoard::initWithPlayerID(int playerID, int chessID) {
  basePosition = getChessTagWithPlayerID(playerID, chessID);
  curPosition = basePosition;
  roadFirstPosition = 17 * playerID - 16;
  // The turn-off is the ring square just before the player's start: (p + 2) % 4 gives 3, 0, 1, 2,
  // so 68, 17, 34, 51.
  roadLastPosition = 17 * ((playerID + 2) % 4) + 17;
  targetRoadFirstPosition = 10 * playerID + 300;
  lastPosition = 400 + 10 * playerID + chessID;
  return true;
}

platform::Ptr<LudoBoard> LudoBoard::boardWithPlayerID(int playerID, int chessID) {
  auto board = platform::makeObject<LudoBoard>();
  if (!board->initWithPlayerID(playerID, chessID)) return nullptr;
  return board;
}

int LudoBoard::getChessTagWithPlayerID(int playerID, int chessID) {
  PLATFORM_ASSERT(playerID >= 1 && playerID <= 4, platform::format("playerID = %d is invalid!!", playerID));
  PLATFORM_ASSERT(chessID >= 1 && chessID <= 4, platform::format("chessID = %d is invalid!!", chessID));
  return 200 + 10 * playerID + chessID;
}

int LudoBoard::getNextPosition(int square) const {
  if (square == basePosition) return roadFirstPosition;
  // Checked before the 68-to-1 wrap, so player 1 at 68 turns to 310 rather than going round again.
  if (square == roadLastPosition) return targetRoadFirstPosition;
  // The column's last square 10p + 306 leads to the finish, e.g. 316 to 412 for piece 2 of player
  // 1.
  if (square == targetRoadFirstPosition + 6) return lastPosition;
  if (square == lastPosition) return -1;
  if (square == 68) return 1;
  return square + 1;
}

bool LudoBoard::isInRoad(int square) const {
  return square == basePosition || (square >= 1 && square <= 68) ||
         (square >= targetRoadFirstPosition && square <= targetRoadFirstPosition + 6) || square == lastPosition;
}

void LudoBoard::moveToGridTag(int square) {
  if (isInRoad(square)) curPosition = square;
}
