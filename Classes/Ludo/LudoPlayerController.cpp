/*
 * Turns text commands of the form "verb" or "verb:number", from the screen, the computer's throws
 * or a peer's bytes, into checked calls on the shared rules engine, then reports each result to
 * the screen through the delegate. executeCommand parses a command, checks it against the verb
 * table and refusalFor, clears the engine's move data and dispatches to one of the four registered
 * handlers. The handlers animate the recorded moves and end in onPieceMoveDone or onNewLoadDone,
 * which run any deferred button event and begin the next turn. gameSerial grows with every new or
 * loaded game, so code that calls into the screen can tell whether that call replaced the game.
 * gameStartWith must come first: until a screen is set, every command is refused.
 */
#include "LudoPlayerController.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "BoardTemporarySave.h"
#include "LudoBoard.h"
#include "LudoController.h"
#include "ReadWritRecord.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/KeyedArchiver.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/UserDefaults.h"

// executeCommand reaches these through performSelector with the name verb + "CommandExecute:", so
// every verb in kCommandVerbs needs its entry here.
OBJECT_DEFINE_CLASS(LudoPlayerController, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::CommandHandler, "startCommandExecute:", &LudoPlayerController::startCommandExecute);
  c.addMethod(platform::Purpose::CommandHandler, "moveCommandExecute:", &LudoPlayerController::moveCommandExecute);
  c.addMethod(platform::Purpose::CommandHandler, "selectCommandExecute:", &LudoPlayerController::selectCommandExecute);
  c.addMethod(platform::Purpose::CommandHandler, "undoCommandExecute:", &LudoPlayerController::undoCommandExecute);
})

namespace {

// The only commands there are. A verb that is not here never reaches a handler.
struct CommandVerb {
  const char* verb;
  bool takesNumber;
};
// A command matches a verb only by exact equality after lowercasing and removing blanks.
// takesNumber decides whether exactly one or exactly two colon-separated parts are expected.
constexpr CommandVerb kCommandVerbs[] = {{"start", false}, {"move", true}, {"select", true}, {"undo", false}};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Always returns at least one part: "" gives {""}, "move:3" gives {"move","3"}, "move:" gives
// {"move",""} and "a::b" gives three parts.
std::vector<std::string> splitAtColons(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ':')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// A whole decimal number with optional blanks around it.
std::optional<int> parseNumber(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  if (begin == end) return std::nullopt;
  int value = 0;
  // from_chars accepts a leading minus but not a plus. It reports an out-of-range value as an
  // error, so overflow is refused rather than wrapped.
  auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
  // The number must use every trimmed character: " 4 " gives 4, but "4x" stops before the x and is
  // refused.
  if (ec != std::errc() || ptr != text.data() + end) return std::nullopt;
  return value;
}

// On the parts executeCommand passes, parts[1] is the to_string of an already parsed int, so stoi
// gets a valid number. Without a second part the argument is 0.
int numberArgument(const std::vector<std::string>& parts) { return parts.size() > 1 ? std::stoi(parts[1]) : 0; }

// A peer's text may hold line breaks or be long: the log quotes an excerpt.
void logRefusal(const std::string& command, const std::string& why) {
  platform::logLine("LudoPlayerController: command \"" + platform::logExcerpt(command) +
                    "\" refused: " + platform::logExcerpt(why));
}

// Printable form of a peer's bytes for the log: hex and Base64.
std::string hexOf(const std::vector<uint8_t>& data) {
  std::string hex = "<";
  // A space goes before every fourth byte after the first: bytes 01 02 03 04 05 print as
  // "<01020304 05>".
  for (size_t i = 0; i < data.size(); ++i) hex += platform::format(i && i % 4 == 0 ? " %02x" : "%02x", data[i]);
  return hex + ">";
}

std::string base64Of(const std::vector<uint8_t>& data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each group of three bytes gives four characters, and a short tail is padded with '='. One byte
  // 0x4D gives group 0x4D0000, indices 19 and 16, and so "TQ==".
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t group = uint32_t{data[i]} << 16;
    if (i + 1 < data.size()) group |= uint32_t{data[i + 1]} << 8;
    if (i + 2 < data.size()) group |= data[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

bool isValidUtf8(const std::vector<uint8_t>& data) {
  size_t i = 0;
  while (i < data.size()) {
    uint8_t b = data[i];
    size_t extra;
    uint32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07;
    } else {
      return false;
    }
    // A lead byte needs extra continuation bytes after it, at positions i+1 through i+extra. A
    // sequence cut off by the end of the data is refused.
    if (i + extra >= data.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (data[i + k] & 0x3F);
    }
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and the
    // surrogate range (ED A0 80 decodes to 0xD800).
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

LudoPlayerController* LudoPlayerController::instance() {
  // Lives as long as the process.
  static LudoPlayerController* shared = platform::makeObject<LudoPlayerController>().detach();
  return shared;
}

// Every rules() call from this controller goes to the one shared LudoController, so the engine's
// state outlives any single game on screen.
LudoController& LudoPlayerController::rules() { return *LudoController::instance(); }

// ---------------------------------------------------------------------------
// Game start and commands

bool LudoPlayerController::gameStartWith(const GameInfo& info, LudoLayerDelegate* delegate) {
  std::string why;
  // A refused seat table or a null screen returns false before any member changes.
  if (!info.isPlayable(&why)) {
    platform::logLine("LudoPlayerController: seat table refused: " + why);
    return false;
  }
  if (!delegate) {
    platform::logLine("LudoPlayerController: a game needs a screen");
    return false;
  }
  gameInfo = info;
  layerDelegate_ = delegate;
  updateRoot();
  // firstSeatFromCode may name a seat that is not in play, so the loop moves on to the next seat
  // that is.
  int seat = gameInfo.firstSeatFromCode();
  while (!gameInfo.playerInfos[seat].isInPlay()) seat = (seat + 1) % 4;  // ends: two seats are in play
  indexPlayer = seat;
  // The board and pieces are built before "start", because the start places pieces with loadChess.
  layerDelegate_->ludoDrawChess(seatsInPlay());
  return executeCommand("start");
}

bool LudoPlayerController::executeCommand(const std::string& command) {
  std::vector<std::string> parts = splitAtColons(command);
  std::string verb;
  // Blanks are dropped anywhere in the verb, so " Mo ve" and "MOVE" both become "move".
  for (char c : parts[0])
    if (!isBlank(c)) verb += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  const CommandVerb* known = nullptr;
  for (const CommandVerb& entry : kCommandVerbs)
    if (verb == entry.verb) known = &entry;
  if (!known) {
    logRefusal(command, "unknown verb");
    return false;
  }
  size_t expectedParts = known->takesNumber ? 2 : 1;
  if (parts.size() != expectedParts) {
    logRefusal(command, known->takesNumber ? "it needs one number" : "it takes no argument");
    return false;
  }
  int argument = 0;
  if (known->takesNumber) {
    auto number = parseNumber(parts[1]);
    if (!number) {
      logRefusal(command, "\"" + parts[1] + "\" is not a number");
      return false;
    }
    argument = *number;
  }
  // Every refusal returns before cleanMoveData, so a refused command leaves the engine as it was.
  if (std::string why = refusalFor(verb, argument); !why.empty()) {
    logRefusal(command, why);
    return false;
  }

  // The move data is cleared first, so the handler's later getMoveData reads only the steps of
  // this command.
  rules().cleanMoveData();
  std::vector<std::string> normalized{verb};
  // The handler gets the verb and number in canonical form: "MOVE: 4 " arrives as {"move","4"}.
  if (known->takesNumber) normalized.push_back(std::to_string(argument));
  performSelector(verb + "CommandExecute:", platform::Purpose::CommandHandler, {std::any(normalized)});
  return true;
}

std::string LudoPlayerController::refusalFor(const std::string& verb, int argument) const {
  // The screen check comes first, so with no screen even "start" and "undo" are refused. Those two
  // pass after a win, so that an undo can take the win back.
  if (!layerDelegate_) return "no game screen";
  if (verb == "start" || verb == "undo") return {};
  // A computer that won with a 6 still throws once more before its turn
  // ends; only a reported winner ends the game for commands.
  if (winnerReported) return "the game is over";
  if (verb == "move" && (argument < 1 || argument > 6)) return platform::format("throw %d is not 1 to 6", argument);
  if (verb == "select") {
    int player = LudoBoard::convertChessTagToPlayerID(argument);
    int chess = LudoBoard::convertChessTagToChessID(argument);
    // The round trip through getChessTagWithPlayerID refuses a tag that only happens to convert to
    // a valid player and piece. Player IDs run 1 to 4, while curPlayerID is 0-based, hence the +1.
    bool isPieceTag = chess >= 1 && chess <= 4 && player >= 1 && player <= 4 &&
                      argument == LudoBoard::getChessTagWithPlayerID(player, chess);
    if (!isPieceTag) return platform::format("%d is not a piece", argument);
    if (player != rules().curPlayerID() + 1) return platform::format("piece %d is not the current player's", argument);
    if (!rules().isMovable(chess)) return platform::format("piece %d cannot move now", argument);
  }
  return {};
}

// Screen input goes through the same checks as a peer's command.
void LudoPlayerController::onUserDicePoint(int dicePoint) { executeCommand(platform::format("move:%d", dicePoint)); }

void LudoPlayerController::onUserSelectChess(int tag) { executeCommand(platform::format("select:%d", tag)); }

void LudoPlayerController::startCommandExecute(const std::vector<std::string>&) {
  // The engine restarts from indexPlayer, then loadStartData places the pieces and announces the
  // game.
  rules().gameStart(indexPlayer);
  loadStartData();
}

void LudoPlayerController::moveCommandExecute(const std::vector<std::string>& parts) {
  int dicePoint = numberArgument(parts);
  // A button pressed during the computer's turn runs now: a save before the
  // move, anything else instead of it. A load that found no saved game
  // changed nothing, so the computer's throw is played after all.
  if (buttonEvent == kLudoEventSave) {
    layerDelegate_->onGameEvent(&buttonEvent);
    // A save can make the screen leave, which clears layerDelegate_; the move stops then.
    if (!layerDelegate_) return;
  } else if (buttonEvent >= kLudoEventLoad && buttonEvent <= kLudoEventCleared) {
    const bool load = buttonEvent == kLudoEventLoad;
    const uint32_t game = gameSerial;
    layerDelegate_->onGameEvent(&buttonEvent);
    // Kinds in the load-to-cleared range other than a load always end the move here. A load ends
    // it too when the screen left or gameSerial shows a new game.
    if (!load || !layerDelegate_ || gameSerial != game) return;
  }

  const bool fresh = rules().stepCount() == 0;
  rules().setDicePoint(dicePoint);
  // From its first step on, a game is kept when the player leaves the app; the
  // line tells whoever watches the log (a test driving the window) so.
  if (fresh && rules().stepCount() > 0) platform::logLine("LudoPlayerController: the game is under way");
  if (rules().getMovableChessTag() == -1) {  // nothing can move: the turn has passed
    onPieceMoveDone();
    return;
  }
  // For a person, the movable pieces are highlighted and the turn waits for a "select" command.
  if (!isComputerSeat()) {
    DrawUpdate movable;
    rules().getScaleData(movable);
    for (int i = 0; i < movable.chessCount; ++i) layerDelegate_->showCanMoveChess(movable.chessTag[i]);
    return;
  }
  int seat = rules().curPlayerID();
  // The engine picks and plays the computer's move for this throw, which playMoveRecord then
  // animates.
  rules().getBestMoveDicePoint(dicePoint);
  playMoveRecord();
  // After a 6 the computer throws again without a new turn; whether it has
  // won is asked when its turn ends.
  if (rules().curPlayerID() == seat)
    layerDelegate_->onPlayerDiceRoll();
  else
    onPieceMoveDone();
}

void LudoPlayerController::selectCommandExecute(const std::vector<std::string>& parts) {
  int chess = LudoBoard::convertChessTagToChessID(numberArgument(parts));
  // The check repeats the isMovable check in refusalFor; if it fails, nothing moves and the turn
  // does not end.
  if (!rules().canMove(chess)) return;
  rules().moveDice(chess);
  playMoveRecord();
  onPieceMoveDone();
}

void LudoPlayerController::undoCommandExecute(const std::vector<std::string>&) {
  rules().undoMove();
  // Back to the last throw of a seat that is not the computer.
  while (isComputerSeat() && rules().stepCount() > 0) {
    rules().cleanMoveData();
    rules().undoMove();
  }
  // Takes the win back only if the undo left the game unfinished.
  if (winnerReported && !rules().isGameOver()) withdrawWinner();
  MoveRecord placed;
  rules().getMoveData(placed);
  // Pieces jump straight to their squares, since an undo is placed, not animated.
  for (int i = 0; i < placed.moveCount; ++i) layerDelegate_->loadChess(placed.moveTag[i], placed.reachTag[i]);
  onPieceMoveDone();
}

void LudoPlayerController::playMoveRecord() {
  MoveRecord moved;
  rules().getMoveData(moved);
  // A count of 1 plays the move sound. A count of 2, the mover then the captured piece, plays the
  // move sound before and the capture sound after. Counts from 3 up play no sound.
  if (moved.moveCount < 3) layerDelegate_->soundType(1);
  for (int i = 0; i < moved.moveCount; ++i) layerDelegate_->moveChess(moved.moveTag[i], moved.reachTag[i]);
  if (moved.moveCount == 2) layerDelegate_->soundType(2);
}

// ---------------------------------------------------------------------------
// Turns

void LudoPlayerController::loadStartData() {
  // The new serial tells code waiting across onGameEvent that this game replaced its own. Any
  // pending win and button press belong to the old game and are dropped.
  ++gameSerial;
  winnerReported = false;
  buttonEvent = kLudoEventNone;
  LudoSaveRecord state = rules().saveData();
  MoveRecord placed;
  rules().getMoveData(placed);
  for (int i = 0; i < placed.moveCount; ++i) layerDelegate_->loadChess(placed.moveTag[i], placed.reachTag[i]);
  layerDelegate_->onGameStart(state, gameInfo);
  onNewLoadDone();
}

// A loaded game may already be won, and then no turn begins. onGameStart has already handed out
// the die, so there is no onDiceRegain here.
void LudoPlayerController::onNewLoadDone() {
  if (rules().isGameOver()) {
    reportWinner();
    return;
  }
  skipSeatsNotInPlay();
  layerDelegate_->onTurnBegin(rules().curPlayerID());
  if (isComputerSeat()) layerDelegate_->onPlayerDiceRoll();
}

void LudoPlayerController::onPieceMoveDone() {
  if (rules().isGameOver()) {
    // Once the game is won, a pending button press is dropped and the screen gets the cleared
    // event before the winner is reported.
    buttonEvent = kLudoEventNone;
    layerDelegate_->onGameEvent(&buttonEvent);
    if (layerDelegate_) reportWinner();
    return;
  }
  skipSeatsNotInPlay();
  // The event may start or load another game, which announces its own first
  // turn, or leave the screen: then this turn ends here.
  uint32_t game = gameSerial;
  layerDelegate_->onGameEvent(&buttonEvent);
  if (!layerDelegate_ || gameSerial != game) return;
  int seat = rules().curPlayerID();
  layerDelegate_->onTurnBegin(seat);
  layerDelegate_->onDiceRegain(seat);
  if (isComputerSeat()) layerDelegate_->onPlayerDiceRoll();
}

void LudoPlayerController::skipSeatsNotInPlay() {
  // At most four advances, so the loop ends even when no seat is in play; otherwise it stops at
  // the first seat in play.
  for (int i = 0; i < 4 && !gameInfo.playerInfos[rules().curPlayerID()].isInPlay(); ++i) rules().setNextPlayer();
}

void LudoPlayerController::reportWinner() {
  // The board state counts winners from 1, so state 3 means seat 2.
  int winner = rules().getBoardState() - 1;
  PlayerInfo& record = gameInfo.playerInfos[winner];
  // Kept so that an undo of the winning move can take the mark back; a second
  // report of the same win keeps the value from before the first.
  if (!winnerReported || winnerSeat != winner) themeBeforeWin = record.playerThemeID;
  winnerSeat = winner;
  // The winner's theme becomes its own seat index, and withdrawWinner puts back the saved theme.
  record.playerThemeID = winner;
  winnerReported = true;
  layerDelegate_->onGameDone(static_cast<int16_t>(winner), record);
}

void LudoPlayerController::withdrawWinner() {
  gameInfo.playerInfos[winnerSeat].playerThemeID = themeBeforeWin;
  winnerReported = false;
}

std::array<int, 4> LudoPlayerController::seatsInPlay() const {
  std::array<int, 4> inPlay{};
  // Gives the 1-or-0 form that ludoDrawChess expects.
  for (int i = 0; i < 4; ++i) inPlay[i] = gameInfo.playerInfos[i].isInPlay() ? 1 : 0;
  return inPlay;
}

// ---------------------------------------------------------------------------
// Questions from the screen

int8_t LudoPlayerController::curPlayerType() const { return gameInfo.playerInfos[rules().curPlayerID()].playerType; }

int LudoPlayerController::curPlayerIndex() const { return rules().curPlayerID(); }

int LudoPlayerController::getPlayerIndex(int playerID) const {
  // Seat indices map to themselves; anything outside 0 to 3 is logged and gives -1.
  if (playerID >= 0 && playerID <= 3) return playerID;
  platform::logLine(
      platform::format("%s#%s playerID = %d is invalid!", "LudoPlayerController", "getPlayerIndex:", playerID));
  return -1;
}

int8_t LudoPlayerController::getPlayerType(int seat) const {
  // An out-of-range seat counts as nobody, so callers need no bounds check of their own.
  if (seat < 0 || seat > 3) return kLudoPlayerNobody;
  return gameInfo.playerInfos[seat].playerType;
}

int LudoPlayerController::getChessPoint() const { return rules().getChessPoint(); }
void LudoPlayerController::setChessPoint() { rules().setChessPoint(); }
bool LudoPlayerController::isChessBase() const { return rules().isChessBase(); }

// ---------------------------------------------------------------------------
// Images

void LudoPlayerController::updateRoot() {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // When the flag is set, the root is the path stored under the executable's name plus "Path".
  // Otherwise it comes from the bundle's info dictionary, with a tablet-only key used only if
  // present. It is read again at each gameStartWith.
  if (defaults.boolForKey("IsAllInOne")) {
    imageRoot = defaults.stringForKey(platform::Bundle::mainBundle().executableName() + "Path");
    return;
  }
  platform::Value config = platform::Bundle::mainBundle().objectForInfoDictionaryKey("BalsamiqConfig");
  if (platform::Device::isTablet() && config.find("RootDir-iPad"))
    imageRoot = config["RootDir-iPad"].stringValue();
  else
    imageRoot = config["RootDir"].stringValue();
}

std::string LudoPlayerController::getPiecePath(int player) const {
  switch (player) {
    case 1:
      return imageRoot + "/4-Game/ludo-image-red.png";
    case 2:
      return imageRoot + "/4-Game/ludo-image-green.png";
    case 3:
      return imageRoot + "/4-Game/ludo-image-yellow.png";
    // Any value other than 1 to 3, including 4, 0 or a negative number, gets the blue image.
    default:
      return imageRoot + "/4-Game/ludo-image-blue.png";
  }
}

std::string LudoPlayerController::getWinPicturePath(int seat) const {
  // Seats 0 to 2 use pictures 1 to 3; seat 3 and any out-of-range seat use picture 4.
  int picture = seat >= 0 && seat <= 2 ? seat + 1 : 4;
  return imageRoot + platform::format("/3-GameSetting/ludo-button-piece%d-normal.png", picture);
}

// No separator is added, so name must start with "/".
std::string LudoPlayerController::getImagePath(const std::string& name) const { return imageRoot + name; }

// ---------------------------------------------------------------------------
// Saved games

bool LudoPlayerController::saveCurBoardPath(const std::string& path) {
  LudoGameFile file;
  // A file holds the engine's record, the seat table and the first seat, so a load can restore all
  // three.
  file.record = rules().saveData();
  file.gameInfo = gameInfo;
  file.indexPlayer = indexPlayer;
  return file.writeToFile(path);
}

bool LudoPlayerController::loadCurBoardPath(const std::vector<uint8_t>& data) {
  if (!layerDelegate_) {
    platform::logLine("LudoPlayerController: a saved game needs a game screen to load into");
    return false;
  }
  auto file = LudoGameFile::fromBytes(data.data(), data.size());
  // Unreadable bytes return false before the screen or engine is touched.
  if (!file) return false;
  layerDelegate_->cleanChessPiece();
  // A fresh start first, so that a square off a piece's path leaves it at home.
  rules().gameStart(indexPlayer);
  loadGameFile(*file);
  return true;
}

void LudoPlayerController::loadGameFile(const LudoGameFile& file) {
  gameInfo = file.gameInfo;
  indexPlayer = file.indexPlayer;
  LudoSaveRecord record = file.record;
  int dicePoint = record.dicePoint;
  record.dicePoint = 0;  // the screen plays the throw again, which records it for undo
  rules().gameStartWithSaveData(&record);
  // The board is rebuilt for the file's seat table before loadStartData places the pieces.
  layerDelegate_->ludoDrawChess(seatsInPlay());
  loadStartData();
  // The screen may have been cleared by the calls in loadStartData, so the throw is handed back
  // only if it is still there.
  if (layerDelegate_) layerDelegate_->setDicePoint(dicePoint);
}

bool LudoPlayerController::saveGameData() {
  // A finished game or a game with no screen is not saved.
  if (rules().isGameOver() || !layerDelegate_) return false;
  return saveCurBoardPath(ReadWritRecord::instance()->saveCurBoardFilePath());
}

bool LudoPlayerController::loadGameData() {
  auto data = platform::KeyedUnarchiver::unarchiveObjectWithFile(ReadWritRecord::instance()->saveCurBoardFilePath());
  // False when the file is missing or unreadable, or when the load is refused.
  return data && loadCurBoardPath(*data);
}

void LudoPlayerController::temporarySaveRequest() {
  // resumedGameSerial 0 means no resumed game; gameSerial is at least 1 after any start.
  const bool resumed = resumedGameSerial != 0 && resumedGameSerial == gameSerial;
  // A finished game is not kept, and neither is a game with no steps unless it is the resumed one
  // still on screen.
  if (rules().isGameOver() || (rules().stepCount() == 0 && !resumed)) return;
  saveCurBoardPath(ReadWritRecord::instance()->temporaryCurBoardFilePath());
  BoardTemporarySave::instance()->openLocalPush();
}

bool LudoPlayerController::isTemporaryFile() const { return ReadWritRecord::instance()->isTemporaryFile(); }

void LudoPlayerController::loadTemporaryFile() {
  auto data =
      platform::KeyedUnarchiver::unarchiveObjectWithFile(ReadWritRecord::instance()->temporaryCurBoardFilePath());
  if (data && loadCurBoardPath(*data)) {
    // Until a new game or a load replaces it (each counts a new gameSerial),
    // the game on screen is the one that was kept, and a trip to the
    // background keeps it again although no throw has been made since.
    resumedGameSerial = gameSerial;
    // The file is removed once loaded, so the same game is not resumed twice.
    deleteTemporaryFile();
    platform::logLine("LudoPlayerController: the suspended game is resumed");
    return;
  }
  // With no readable kept game, a fresh game starts.
  executeCommand("start");
}

void LudoPlayerController::deleteTemporaryFile() const {
  std::error_code ignored;
  // The error_code overload reports a missing file or a failed removal without throwing, and the
  // code checks neither.
  std::filesystem::remove(ReadWritRecord::instance()->temporaryCurBoardFilePath(), ignored);
}

// ---------------------------------------------------------------------------
// Match callbacks

void LudoPlayerController::onReceivedData(const std::vector<uint8_t>& data, const std::string&) {
  // Bytes that are not well-formed UTF-8 are logged as hex and Base64 and never reach
  // executeCommand. Valid text goes through the same checks as local input, and the sender's name
  // is not used.
  if (!isValidUtf8(data)) {
    platform::logLine(
        platform::format("ConnectFourPlayerController#onReceivedData str = %s, [data] = %s, length = %d, "
                         "base64 = %s",
                         "(null)", hexOf(data).c_str(), static_cast<int>(data.size()), base64Of(data).c_str()));
    return;
  }
  executeCommand(std::string(data.begin(), data.end()));
}
