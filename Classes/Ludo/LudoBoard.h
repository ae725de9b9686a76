#pragma once
// One Ludo piece and the path it walks. Every place a piece can stand has one
// number:
//   1-68                the ring shared by all players (68 is followed by 1)
//   10p + 300 ... + 306 the home column of player p (310-316 ... 340-346)
//   400 + 10p + c       the finish spot of piece c of player p
//   200 + 10p + c       the base spot of piece c of player p, also the piece's tag
//   -1                  no square
// Players p and pieces c are numbered 1 to 4.

#include <cstdint>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class LudoBoard : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(LudoBoard)

  // A piece is only made with its player and piece numbers: plain init asserts.
  bool init();
  bool initWithPlayerID(int playerID, int chessID);
  static platform::Ptr<LudoBoard> boardWithPlayerID(int playerID, int chessID);

  // 200 + 10p + c; asserts that both numbers are 1 to 4.
  static int getChessTagWithPlayerID(int playerID, int chessID);
  // (tag / 10) mod 10 and tag mod 10; -1 (no piece) gives player 0, piece -1.
  static int convertChessTagToPlayerID(int tag) { return (tag / 10) % 10; }
  static int convertChessTagToChessID(int tag) { return tag % 10; }

  int getChessTag() const { return basePosition; }
  int getCurPosition() const { return curPosition; }
  // The square after `square` on this piece's path; -1 after the finish spot.
  int getNextPosition(int square) const;
  // Whether the square is on this piece's path: its base spot, any ring
  // square, its own home column or its own finish spot.
  bool isInRoad(int square) const;
  // Puts the piece on the square when it is on the path; otherwise nothing.
  void moveToGridTag(int square);
  void moveBackToBase() { moveToGridTag(basePosition); }
  bool isInBase() const { return curPosition == basePosition; }
  bool isInLastPosition() const { return curPosition == lastPosition; }

  int32_t curPosition = 0;
  int32_t basePosition = 0;
  int32_t roadFirstPosition = 0;
  int32_t roadLastPosition = 0;
  int32_t targetRoadFirstPosition = 0;
  int32_t lastPosition = 0;
};
