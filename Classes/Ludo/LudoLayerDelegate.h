#pragma once
// What the turn controller asks of the game screen. The controller keeps the
// screen as a non-owning pointer and calls it only while a game runs on it.

#include <array>
#include <cstdint>

#include "GameInfo.h"
#include "LudoSaveRecord.h"
#include "PlayerInfo.h"

class LudoLayerDelegate {
 public:
  virtual ~LudoLayerDelegate() = default;

  // A new or loaded game is set up and its pieces placed: show the seats,
  // clear any winner notice and highlights, give the die to the current seat.
  virtual void onGameStart(const LudoSaveRecord& record, const GameInfo& playerInfos) = 0;
  // The game is over: announce the winner's seat (0 to 3).
  virtual void onGameDone(int16_t winner, const PlayerInfo& winnerInfo) = 0;
  // The seat's turn begins.
  virtual void onTurnBegin(int seat) = 0;
  // A computer seat must throw: roll the die for it after the computer's delay.
  // The roll comes back as the command "move:%d".
  virtual void onPlayerDiceRoll() = 0;
  // Put a piece on a square at once (new game, load, undo).
  virtual void loadChess(int tag, int square) = 0;
  // Animate a piece's move; a capture is the mover first, then the captured
  // piece to its base spot.
  virtual void moveChess(int tag, int square) = 0;
  // This piece may be chosen for the current throw.
  virtual void showCanMoveChess(int tag) = 0;
  // Build the board and the pieces of the seats in play (1 in play, 0 not).
  virtual void ludoDrawChess(const std::array<int, 4>& seatsInPlay) = 0;
  // 1 a move, 2 a capture.
  virtual void soundType(int type) = 0;
  // After a load: the throw the saved game had in hand (0 when none). The
  // screen shows it and plays it again with onUserDicePoint.
  virtual void setDicePoint(int dicePoint) = 0;
  // Remove every piece before a saved game is drawn.
  virtual void cleanChessPiece() = 0;
  // Hand the die to this seat for its next throw.
  virtual void onDiceRegain(int seat) = 0;
  // Carry out the deferred button event and reset it to 0 through the pointer.
  virtual void onGameEvent(int32_t* event) = 0;
};
