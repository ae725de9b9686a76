#pragma once
// The state of one Ludo game and its rules: the sixteen pieces, whose turn it
// is, the throw being played, the pieces that may move with it, what the last
// command moved and an undo stack with one record per applied throw. It knows
// nothing of seats, people or the computer: the turn controller feeds it
// throws and piece choices and tells the screen what happened.

#include <vector>

#include "DrawUpdate.h"
#include "LudoBoard.h"
#include "LudoSaveRecord.h"
#include "MoveRecord.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class LudoController : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(LudoController)

  // The shared controller, created with its sixteen pieces on first use.
  static LudoController* instance();
  LudoController();

  // Makes a new piece for every player and piece number, on its base spot.
  void setDefaultChessList();

  // A new game: every piece on its base spot, `firstPlayer` (0 to 3) to throw.
  void gameStart(int firstPlayer);
  // Starts a game at `record` with an empty undo stack; null changes nothing.
  void gameStartWithSaveData(const LudoSaveRecord* record);
  // Puts every piece on its square in `record` (a square off a piece's path
  // leaves it where it stood) and takes the player and throw from it; the
  // move record then lists all sixteen pieces. Null changes nothing.
  void LoadSaveData(const LudoSaveRecord* record);
  // Pushes the current state onto the undo stack.
  void saveBoardData();
  void getSaveData(LudoSaveRecord& record) const;
  LudoSaveRecord saveData() const;
  // Goes back to the last record of the undo stack, if any.
  void undoMove();
  int stepCount() const { return static_cast<int>(turnRecord.size()); }

  int curPlayerID() const { return _curPlayerID; }
  int curDicePoint() const { return _curDicePoint; }
  void setNextPlayer() { _curPlayerID = (_curPlayerID + 1) % 4; }
  // Applies a throw of 1 to 6 (ignored outside that range or while a piece
  // choice is pending): records the state for undo, then either lists the
  // movable pieces or, when none can move, passes the turn.
  void setDicePoint(int dicePoint);
  // The lowest-numbered movable piece of the current player, or -1.
  int getMovableChessTag() const;
  // Whether piece 1 to 4 of the current player may move with the current
  // throw; records the piece's square as the start of the move (getChessPoint).
  bool canMove(int chessID);
  // The same answer without recording anything.
  bool isMovable(int chessID) const;
  // Moves piece 1 to 4 of the current player with the current throw.
  void moveDice(int chessID);
  // The computer's move: applies the throw and moves the lowest-numbered
  // movable piece.
  void getBestMoveDicePoint(int dicePoint);
  bool isGameOver() const { return getBoardState() != -1; }
  // The first player (1 to 4) whose four pieces have all finished, or -1.
  int getBoardState() const;

  // The piece with that tag, or null for a tag that names no piece.
  LudoBoard* getLudoChess(int tag) const;
  bool isInBase(int tag) const;
  bool isInLastPosition(int tag) const;
  // The square the piece reaches after `steps` steps, or -1 when its path ends
  // first or the tag names no piece. Records the piece's square as the
  // starting point of the move (getChessPoint).
  int getTargetGridTag(int tag, int steps);
  // The square `getTargetGridTag` would give, without recording anything.
  int targetGridTag(int tag, int steps) const;
  // The tag of the piece standing on the square, or -1.
  int getStayChessTag(int square) const;
  // The square of piece 0-3 of player 0-3, or -1.
  int getChessStayGridTag(int playerIndex, int chessIndex) const;
  int getPlayerChessIndex(int tag) const { return LudoBoard::convertChessTagToChessID(tag); }
  // Puts the piece on the square (when on its path) and records the move;
  // returns the piece's square, or -1 for a tag that names no piece.
  int moveChess(int tag, int square);
  // Appends the piece and its square to the move record.
  void updateChessPosition(const LudoBoard* chess);
  // Whether a piece of the current player stands on the ring or in its home column.
  bool isChessBase() const;
  int getChessPoint() const { return _curChessPoint; }
  void setChessPoint() { _curChessPoint = 0; }

  void cleanMoveData();
  void getMoveData(MoveRecord& record) const { record = moveChess_; }
  void getScaleData(DrawUpdate& update) const { update = drawUpdate; }

 private:
  bool isValidTag(int tag) const { return getLudoChess(tag) != nullptr; }
  // Appends a tag to the movable list unless it is full (logged).
  void addMovableChess(int tag);

  std::vector<LudoSaveRecord> turnRecord;
  int32_t _curPlayerID = 0;
  int32_t _curDicePoint = 0;
  int32_t _curChessPoint = 0;
  platform::Ptr<LudoBoard> chessList[4][4];
  MoveRecord moveChess_;
  DrawUpdate drawUpdate;
};
