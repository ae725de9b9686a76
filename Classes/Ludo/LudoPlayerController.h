#pragma once
// Runs a Ludo game on top of the rules (LudoController): holds the seat table,
// decides who acts next, plays the computer's seats, drives the game screen
// through LudoLayerDelegate, and saves and loads games. Every game action
// enters as one short text command, so a touch, the computer and a peer
// device all move the same way:
//   "start"       a new game, first turn to the game's first seat
//   "move:%d"     the current seat threw 1 to 6
//   "select:%d"   the current seat chose the piece with that tag
//   "undo"        back to before the last throw of a seat that is not the computer
// Verbs are read without blanks and case. Anything else is refused with a
// log line and changes nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameInfo.h"
#include "LudoGameFile.h"
#include "LudoLayerDelegate.h"
#include "TryTemporaryDelegate.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

class LudoController;

// Button events the screen defers while a computer seat plays.
enum LudoButtonEvent : int32_t {
  kLudoEventNone = 0,
  kLudoEventSave = 1,
  kLudoEventLoad = 2,
  kLudoEventLeave = 3,
  kLudoEventNewGame = 4,
  kLudoEventCleared = 5,
};

class LudoPlayerController : public platform::Object, public TryTemporaryDelegate {
 public:
  OBJECT_DECLARE_CLASS(LudoPlayerController)

  // The shared controller, created on first use.
  static LudoPlayerController* instance();

  // Starts a game of `info` on `delegate` (not owned). A table that cannot be
  // played (see GameInfo::isPlayable) is refused with a log line and false,
  // and nothing changes.
  bool gameStartWith(const GameInfo& info, LudoLayerDelegate* delegate);
  // Runs one command; false (with a log line) when it was refused.
  bool executeCommand(const std::string& command);

  void onUserClickNew() { executeCommand("start"); }
  void onUserDicePoint(int dicePoint);
  void onUserSelectChess(int tag);
  void onUserClickUndo() { executeCommand("undo"); }
  // Keeps a button event until the computer's next move or turn end; the
  // last one pressed wins.
  void onWaitExecution(int event) { buttonEvent = event; }
  int32_t pendingButtonEvent() const { return buttonEvent; }

  // Questions from the screen and the die.
  int8_t curPlayerType() const;
  int curPlayerIndex() const;
  // The id for 0 to 3; otherwise a log line and -1.
  int getPlayerIndex(int playerID) const;
  int8_t getPlayerType(int seat) const;
  static bool isNetworkPlayer(int8_t type) { return type == kLudoPlayerBluetooth || type == kLudoPlayerGameNetwork; }
  int getChessPoint() const;
  void setChessPoint();
  bool isChessBase() const;
  LudoLayerDelegate* layerDelegate() const { return layerDelegate_; }
  void setLayerDelegate(LudoLayerDelegate* delegate) { layerDelegate_ = delegate; }
  const GameInfo& currentGameInfo() const { return gameInfo; }
  int firstSeat() const { return indexPlayer; }

  // Image paths below the screen-image root.
  void updateRoot();
  const std::string& imageRootPath() const { return imageRoot; }
  std::string getPiecePath(int player) const;
  std::string getWinPicturePath(int seat) const;
  std::string getImagePath(const std::string& name) const;

  // Saved games. The saved game is written by the save button and read by
  // the load button; the suspended game is written when the app goes to the
  // background and offered when a game screen opens.
  // Writes the current game to `path`; false (logged) when the write failed,
  // in which case the previous file is untouched.
  bool saveCurBoardPath(const std::string& path);
  // Makes the saved game in `data` (the 432 bytes of an archive's root) the
  // current game. A record that fails validation is refused with a log line
  // and false; the game in progress is untouched.
  bool loadCurBoardPath(const std::vector<uint8_t>& data);
  // Saves to the saved-game path unless the game is over.
  bool saveGameData();
  // Loads the saved game when it exists and is usable; otherwise nothing.
  bool loadGameData();
  // Writes the suspended game and schedules the reminder, unless the game is
  // over or nothing has been played since it started or was loaded. A
  // suspended game the player resumed is written even before its next throw:
  // its file is gone once loaded, and this is then its only copy.
  void temporarySaveRequest() override;
  bool isTemporaryFile() const;
  // Loads and deletes the suspended game; a new game when it is unusable.
  void loadTemporaryFile();
  void deleteTemporaryFile() const;

  // Match callbacks: a peer's command arrives as UTF-8 text.
  void onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID);
  void onUserInviteMatch() { temporarySaveRequest(); }
  void onMatchFound() {}
  void onUserCancleMatch() {}
  void onPlayerConnected(const std::string&) {}
  void onPlayerDisconnected(const std::string&) {}

 private:
  // Command handlers, reachable by name only for these four verbs.
  void startCommandExecute(const std::vector<std::string>& parts);
  void moveCommandExecute(const std::vector<std::string>& parts);
  void selectCommandExecute(const std::vector<std::string>& parts);
  void undoCommandExecute(const std::vector<std::string>& parts);

  static LudoController& rules();
  bool isComputerSeat() const { return curPlayerType() == kLudoPlayerComputer; }
  // The reason a parsed command may not run now, or empty.
  std::string refusalFor(const std::string& verb, int argument) const;
  void loadGameFile(const LudoGameFile& file);
  void loadStartData();
  void onNewLoadDone();
  void onPieceMoveDone();
  void skipSeatsNotInPlay();
  void reportWinner();
  // An undo took the game back before its win: the game goes on and the
  // winner's seat record loses its mark.
  void withdrawWinner();
  // Tells the screen about the pieces the last rules operation moved.
  void playMoveRecord();
  std::array<int, 4> seatsInPlay() const;

  GameInfo gameInfo;
  int32_t buttonEvent = kLudoEventNone;
  int32_t indexPlayer = 0;
  std::string imageRoot;
  LudoLayerDelegate* layerDelegate_ = nullptr;  // not owned: the scene graph owns the screen
  uint32_t gameSerial = 0;                      // counts game starts and loads
  uint32_t resumedGameSerial = 0;               // gameSerial of the suspended game resumed; 0 for none
  bool winnerReported = false;                  // the screen was told who won
  int winnerSeat = 0;                           // the seat reported, while winnerReported
  int32_t themeBeforeWin = 0;                   // that seat's playerThemeID before the report
};
