/*
 * Keeps the state and rules of one four-player Ludo game, shared through a process-wide instance.
 * gameStart builds a record with every piece on its base spot and loads it. setDicePoint pushes an
 * undo record and then either lists the movable pieces or passes the turn. moveDice moves the
 * chosen piece, sends any piece it lands on home, and passes the turn unless the throw was 6.
 * Every placement goes through moveChess, which appends to the move record; LoadSaveData empties
 * that record first. Tags and LudoBoard calls number players 1 to 4, while _curPlayerID and the
 * tables use 0 to 3, hence the many +1 and -1.
 */
#include "LudoController.h"

#include "platform/Log.h"

OBJECT_DEFINE_CLASS(LudoController, platform::Object)

LudoController* LudoController::instance() {
  // Lives as long as the process.
  static LudoController* shared = platform::makeObject<LudoController>().detach();
  return shared;
}

LudoController::LudoController() { setDefaultChessList(); }

// Piece numbers and player numbers both run 1 to 4 here; the table is indexed from 0.
void LudoController::setDefaultChessList() {
  for (int p = 1; p <= 4; ++p)
    for (int c = 1; c <= 4; ++c) chessList[p - 1][c - 1] = LudoBoard::boardWithPlayerID(p, c);
}

// A piece's base spot is the square numbered as its own tag, so the record simply stores each tag
// as its position.
void LudoController::gameStart(int firstPlayer) {
  LudoSaveRecord record;
  for (int p = 1; p <= 4; ++p)
    for (int c = 1; c <= 4; ++c)
      record.positions[LudoSaveRecord::indexOf(p, c)] = LudoBoard::getChessTagWithPlayerID(p, c);
  record.curPlayerID = firstPlayer;
  record.dicePoint = 0;
  gameStartWithSaveData(&record);
}

void LudoController::gameStartWithSaveData(const LudoSaveRecord* record) {
  if (!record) return;
  // Only a new game empties the undo stack; undoMove reloads through LoadSaveData and keeps the
  // remaining records.
  turnRecord.clear();
  LoadSaveData(record);
}

void LudoController::LoadSaveData(const LudoSaveRecord* record) {
  if (!record) return;
  cleanMoveData();
  // Callers keep the player 0 to 3; a stray value must still not index out of the tables.
  _curPlayerID = ((record->curPlayerID % 4) + 4) % 4;
  _curDicePoint = record->dicePoint;
  for (int p = 1; p <= 4; ++p)
    for (int c = 1; c <= 4; ++c)
      moveChess(LudoBoard::getChessTagWithPlayerID(p, c), record->positions[LudoSaveRecord::indexOf(p, c)]);
}

void LudoController::saveBoardData() { turnRecord.push_back(saveData()); }

void LudoController::getSaveData(LudoSaveRecord& record) const {
  for (int p = 1; p <= 4; ++p)
    for (int c = 1; c <= 4; ++c) record.positions[LudoSaveRecord::indexOf(p, c)] = chessList[p - 1][c - 1]->curPosition;
  record.curPlayerID = _curPlayerID;
  record.dicePoint = _curDicePoint;
}

LudoSaveRecord LudoController::saveData() const {
  LudoSaveRecord record;
  getSaveData(record);
  return record;
}

// Each record was pushed by setDicePoint before its throw was applied, so this restores the
// player, pieces and throw from just before that throw.
void LudoController::undoMove() {
  if (turnRecord.empty()) return;
  LudoSaveRecord record = turnRecord.back();
  turnRecord.pop_back();
  LoadSaveData(&record);
}

void LudoController::setDicePoint(int dicePoint) {
  if (dicePoint < 1 || dicePoint > 6) return;
  // While the current throw still has a movable piece, a new throw would replace it before it was
  // played.
  if (getMovableChessTag() != -1) return;  // a piece choice is pending
  // The undo record is taken before the throw changes, and it is pushed even when the throw ends
  // up passing the turn.
  saveBoardData();
  _curDicePoint = dicePoint;
  // No piece can move with this throw, so the turn passes at once and the throw is cleared to 0.
  if (getMovableChessTag() == -1) {
    setNextPlayer();
    _curDicePoint = 0;
    return;
  }
  for (int c = 1; c <= 4; ++c)
    if (isMovable(c)) addMovableChess(LudoBoard::getChessTagWithPlayerID(_curPlayerID + 1, c));
}

void LudoController::addMovableChess(int tag) {
  // The turn controller empties the list before every command; a caller that
  // does not must not write past its four entries.
  if (drawUpdate.chessCount >= DrawUpdate::kCapacity) {
    platform::logLine(platform::format("error: movable list full, piece %d not listed", tag));
    return;
  }
  drawUpdate.chessTag[drawUpdate.chessCount++] = tag;
}

// Pieces are tried in order 1 to 4, so the first movable one wins. Without a throw in hand, the
// answer is -1.
int LudoController::getMovableChessTag() const {
  if (_curDicePoint < 1 || _curDicePoint > 6) return -1;
  for (int c = 1; c <= 4; ++c)
    if (isMovable(c)) return LudoBoard::getChessTagWithPlayerID(_curPlayerID + 1, c);
  return -1;
}

bool LudoController::isMovable(int chessID) const {
  if (_curDicePoint < 1 || _curDicePoint > 6 || chessID < 1 || chessID > 4) return false;
  const LudoBoard* chess = chessList[_curPlayerID][chessID - 1].get();
  // A piece in its base needs a 6, and then walks six steps of its path from the base spot like
  // any other piece.
  if (chess->isInBase() && _curDicePoint != 6) return false;
  int target = targetGridTag(chess->getChessTag(), _curDicePoint);
  if (target == -1) return false;
  // Own pieces block; another player's piece is captured. No safe squares.
  int standing = getStayChessTag(target);
  return LudoBoard::convertChessTagToPlayerID(standing) != _curPlayerID + 1;
}

bool LudoController::canMove(int chessID) {
  // The start square is recorded only for arguments in range; otherwise _curChessPoint keeps its
  // previous value.
  if (chessID >= 1 && chessID <= 4 && _curDicePoint >= 1 && _curDicePoint <= 6)
    _curChessPoint = chessList[_curPlayerID][chessID - 1]->curPosition;
  return isMovable(chessID);
}

void LudoController::moveDice(int chessID) {
  if (!canMove(chessID)) return;
  int tag = LudoBoard::getChessTagWithPlayerID(_curPlayerID + 1, chessID);
  int target = getTargetGridTag(tag, _curDicePoint);
  // The occupant is looked up before the move: afterwards the mover would stand on the same square
  // and could be found instead.
  int captured = getStayChessTag(target);
  moveChess(tag, target);
  // Moving a piece to its own tag puts it back on its base spot (see gameStart).
  if (captured != -1) moveChess(captured, captured);
  // A 6 gives the same player another throw; any other throw passes the turn. The throw is cleared
  // either way, so a new setDicePoint is accepted.
  if (_curDicePoint != 6) setNextPlayer();
  _curDicePoint = 0;
}

void LudoController::getBestMoveDicePoint(int dicePoint) {
  setDicePoint(dicePoint);
  int tag = getMovableChessTag();
  // setDicePoint may already have passed the turn, in which case tag is -1 and nothing moves.
  if (tag != -1) moveDice(getPlayerChessIndex(tag));
}

int LudoController::getBoardState() const {
  for (int p = 1; p <= 4; ++p) {
    bool finished = true;
    // The inner loop stops at the first unfinished piece; players are checked 1 to 4, so the
    // lowest finished player is returned.
    for (int c = 1; c <= 4 && finished; ++c) finished = chessList[p - 1][c - 1]->isInLastPosition();
    if (finished) return p;
  }
  return -1;
}

LudoBoard* LudoController::getLudoChess(int tag) const {
  int p = LudoBoard::convertChessTagToPlayerID(tag);
  int c = LudoBoard::convertChessTagToChessID(tag);
  // The range is checked before indexing, so a bad tag yields null rather than a read outside
  // chessList.
  if (p < 1 || p > 4 || c < 1 || c > 4) return nullptr;
  return chessList[p - 1][c - 1].get();
}

bool LudoController::isInBase(int tag) const {
  LudoBoard* chess = getLudoChess(tag);
  if (!chess) {
    platform::logLine(platform::format("error: isInBase chessTag = %d", tag));
    return false;
  }
  return chess->isInBase();
}

bool LudoController::isInLastPosition(int tag) const {
  LudoBoard* chess = getLudoChess(tag);
  if (!chess) {
    platform::logLine(platform::format("error: isInBase chessTag = %d", tag));
    return false;
  }
  return chess->isInLastPosition();
}

int LudoController::targetGridTag(int tag, int steps) const {
  const LudoBoard* chess = getLudoChess(tag);
  if (!chess) return -1;
  int square = chess->curPosition;
  // With zero steps the piece's own square is returned. A path that ends before `steps` steps
  // gives -1.
  for (int i = 0; i < steps; ++i) {
    square = chess->getNextPosition(square);
    if (square == -1) return -1;
  }
  return square;
}

int LudoController::getTargetGridTag(int tag, int steps) {
  if (LudoBoard* chess = getLudoChess(tag)) _curChessPoint = chess->curPosition;
  return targetGridTag(tag, steps);
}

int LudoController::getStayChessTag(int square) const {
  // This returns the first piece found in player-then-piece order; it is -1 when the square is
  // empty.
  for (int p = 0; p < 4; ++p)
    for (int c = 0; c < 4; ++c)
      if (chessList[p][c]->curPosition == square) return chessList[p][c]->getChessTag();
  return -1;
}

int LudoController::getChessStayGridTag(int playerIndex, int chessIndex) const {
  if (playerIndex < 0 || playerIndex > 3 || chessIndex < 0 || chessIndex > 3) return -1;
  return chessList[playerIndex][chessIndex]->curPosition;
}

int LudoController::moveChess(int tag, int square) {
  LudoBoard* chess = getLudoChess(tag);
  if (!chess) {
    platform::logLine(platform::format("error: moveChess: %d, toGridTag: %d", tag, square));
    return -1;
  }
  // The recorded square is read back from the piece after the move, so a square off its path is
  // recorded as wherever the piece stayed.
  chess->moveToGridTag(square);
  updateChessPosition(chess);
  return chess->curPosition;
}

void LudoController::updateChessPosition(const LudoBoard* chess) {
  if (!chess) return;
  // Only moves that fit are recorded; later ones are logged and left out until cleanMoveData.
  if (moveChess_.moveCount >= MoveRecord::kCapacity) {
    platform::logLine(platform::format("error: move record full, move of %d not recorded", chess->getChessTag()));
    return;
  }
  moveChess_.moveTag[moveChess_.moveCount] = chess->getChessTag();
  moveChess_.reachTag[moveChess_.moveCount] = chess->curPosition;
  ++moveChess_.moveCount;
}

bool LudoController::isChessBase() const {
  for (const auto& chess : chessList[_curPlayerID]) {
    int square = chess->curPosition;
    // This is true as soon as any one piece of the current player falls in either range.
    if (square < 200 || (square > 300 && square < 400)) return true;
  }
  return false;
}

void LudoController::cleanMoveData() {
  // Resetting to default-constructed values empties both the move list and the movable-piece list.
  moveChess_ = MoveRecord{};
  drawUpdate = DrawUpdate{};
}
