#pragma once
// A game screen for tests: records every call of the turn controller, keeps
// the board as drawn, and stands in for the screen's own behaviour where the
// controller relies on it (a computer roll waits until the test rolls; a new
// turn cancels a roll that has not started; a loaded throw is played again;
// deferred button events are carried out and cleared).

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LudoController.h"
#include "LudoLayerDelegate.h"
#include "LudoPlayerController.h"
#include "platform/Log.h"
#include "platform/Random.h"

class LudoRecordingScreen : public LudoLayerDelegate {
 public:
  LudoRecordingScreen() = default;
  ~LudoRecordingScreen() override {
    if (LudoPlayerController::instance()->layerDelegate() == this)
      LudoPlayerController::instance()->setLayerDelegate(nullptr);
  }

  std::vector<std::string> calls;  // one text per call, e.g. "moveChess:213>6"
  std::map<int, int> board;        // tag -> square, as the screen shows it
  std::vector<int> movable;        // highlighted pieces
  std::vector<int> turns;          // seats given onTurnBegin, in order
  std::vector<int> diceRegains;    // seats given the die
  std::array<int, 4> drawnSeats{};
  std::optional<int16_t> winner;
  PlayerInfo winnerInfo;
  int pendingRolls = 0;  // computer rolls asked for and not yet made
  int gameStarts = 0;
  bool leftGame = false;

  void onGameStart(const LudoSaveRecord&, const GameInfo&) override {
    calls.push_back("onGameStart");
    ++gameStarts;
    movable.clear();
    winner.reset();
  }
  void onGameDone(int16_t seat, const PlayerInfo& info) override {
    calls.push_back(platform::format("onGameDone:%d", seat));
    winner = seat;
    winnerInfo = info;
  }
  void onTurnBegin(int seat) override {
    calls.push_back(platform::format("onTurnBegin:%d", seat));
    turns.push_back(seat);
    pendingRolls = 0;  // the screen drops a computer roll that has not started
    movable.clear();
  }
  void onPlayerDiceRoll() override {
    calls.push_back("onPlayerDiceRoll");
    ++pendingRolls;
  }
  void loadChess(int tag, int square) override {
    calls.push_back(platform::format("loadChess:%d>%d", tag, square));
    board[tag] = square;
  }
  void moveChess(int tag, int square) override {
    calls.push_back(platform::format("moveChess:%d>%d", tag, square));
    board[tag] = square;
    movable.clear();
  }
  void showCanMoveChess(int tag) override {
    calls.push_back(platform::format("showCanMoveChess:%d", tag));
    movable.push_back(tag);
  }
  void ludoDrawChess(const std::array<int, 4>& seats) override {
    calls.push_back("ludoDrawChess");
    drawnSeats = seats;
  }
  void soundType(int type) override { calls.push_back(platform::format("soundType:%d", type)); }
  void setDicePoint(int dicePoint) override {
    calls.push_back(platform::format("setDicePoint:%d", dicePoint));
    if (dicePoint >= 1 && dicePoint <= 6) LudoPlayerController::instance()->onUserDicePoint(dicePoint);
  }
  void cleanChessPiece() override {
    calls.push_back("cleanChessPiece");
    board.clear();
  }
  void onDiceRegain(int seat) override {
    calls.push_back(platform::format("onDiceRegain:%d", seat));
    diceRegains.push_back(seat);
  }
  void onGameEvent(int32_t* event) override {
    calls.push_back(platform::format("onGameEvent:%d", *event));
    auto* controller = LudoPlayerController::instance();
    int code = *event;
    if (code >= 1 && code <= 5) *event = 0;
    switch (code) {
      case 1:
        controller->saveGameData();
        break;
      case 2:
        controller->loadGameData();
        break;
      case 3:
        leftGame = true;
        break;
      case 4:
        controller->onUserClickNew();
        break;
      default:
        break;
    }
  }

  // Makes the computer rolls the controller asked for, with throws from
  // `dice`, until none is pending or `limit` rolls were made. Returns the rolls made.
  int rollForComputer(const std::function<int()>& dice, int limit = 1) {
    int made = 0;
    while (pendingRolls > 0 && made < limit) {
      --pendingRolls;
      ++made;
      LudoPlayerController::instance()->onUserDicePoint(dice());
    }
    return made;
  }

  // Plays one throw for whoever's turn it is: the computer through its roll
  // request, a person by throwing and touching the first highlighted piece.
  void playOneThrow(const std::function<int()>& dice) {
    auto* controller = LudoPlayerController::instance();
    if (pendingRolls > 0) {
      rollForComputer(dice);
      return;
    }
    controller->onUserDicePoint(dice());
    if (!movable.empty()) controller->onUserSelectChess(movable.front());
  }
};

// Throws from the die's own random source.
inline int platformDie() { return static_cast<int>(platform::arc4random_uniform(6)) + 1; }

// A seat table: types of seats 0 to 3 and the first seat.
inline GameInfo makeSeats(std::array<int8_t, 4> types, int firstSeat) {
  GameInfo info;
  for (int i = 0; i < 4; ++i) {
    info.playerInfos[i].playerType = types[i];
    info.playerInfos[i].setName(types[i] == kLudoPlayerComputer ? "Computer"
                                : types[i] == kLudoPlayerNobody ? "None"
                                                                : "Player");
  }
  info.exchangeModal = GameInfo::exchangeCodeForSeat(firstSeat);
  return info;
}
