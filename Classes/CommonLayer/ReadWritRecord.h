#pragma once
// The paths of the saved game and the suspended game of the current play
// mode, in the app's documents folder. Each play mode keeps its own pair of
// files: the names are the bundle identifier (lower case, without "-" and ".")
// followed by the play mode ("KEY_PLAYER_MODAL") and a suffix.

#include <string>

#include "CCNode.h"
#include "platform/ClassInfo.h"

// A node that is never placed in a scene; only its paths are used.
class ReadWritRecord : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(ReadWritRecord)

  // The single instance, created on first use and never released.
  static ReadWritRecord* instance();

  // The bundle identifier without "-" and "." in lower case.
  static std::string saveBaseName();
  // The user-defaults "KEY_PLAYER_MODAL" as a signed 16-bit number.
  static int playMode();

  // "%@%d": no file uses it.
  std::string saveDataFilePath() const;
  // "%@%dInfo": the saved game.
  std::string saveCurBoardFilePath() const;
  // "%@%dTemporary": only removed by deleteTemporaryFile.
  std::string temporaryDataFilePath() const;
  // "%@%dTemporaryInfo": the suspended game.
  std::string temporaryCurBoardFilePath() const;

  // Whether the suspended game's file exists.
  bool isTemporaryFile() const;
  // Removes both temporary files that exist; errors are ignored.
  void deleteTemporaryFile() const;

 private:
  static std::string pathWithSuffix(const char* suffix);
};
