#pragma once
// The one place through which the game plays sound: a numbered table of
// effects shared by the games of the app family, the looping background
// track, and the two user switches ("PlaySoundKey" for effects, "BackgroundKey"
// for music) that silence them. A switch is on only when it holds exactly 1;
// both are 0 until setPlaySound and setBackSound load them.

#include <string>

#include "platform/ClassInfo.h"
#include "platform/Object.h"

class GameSound : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(GameSound)

  // Effect numbers the Ludo game plays.
  enum : int {
    kGameWin = 0,
    kGameTie = 1,
    kGameLose = 2,
    kGameButton = 3,
    kRollLudo = 4,
    kMoveLudo1 = 14,
    kMoveLudo2 = 15,
  };

  static constexpr const char* kPlaySoundKey = "PlaySoundKey";
  static constexpr const char* kBackgroundKey = "BackgroundKey";
  static constexpr const char* kBackgroundMusic = "GameBackground.mp3";
  static constexpr float kBackgroundVolume = 0.25f;

  // The single instance, created on first use and never released.
  static GameSound* instance();

  // The table's file for an effect number; empty outside 0 to 18.
  static const std::string& fileForType(int type);

  // With effects on: plays the table's file for the type once (a type
  // without a file plays nothing). With effects off nothing reaches the engine.
  void playSoundByType(int type);
  // With effects on: plays that file once.
  void playSound(const std::string& fileName);
  // Music on: (re)starts the track from its beginning, looped, at volume 0.25;
  // music off: stops it.
  void playMusic();
  // Writes "PlaySoundKey" = 1 when absent, then loads the effects switch.
  void setPlaySound();
  // Writes "BackgroundKey" = 0 when absent, loads the music switch and applies it.
  void setBackSound();

  static bool effectsOn();
  static bool musicOn();
  // Both switches back to 0, as at process start (tests).
  static void resetSwitches();
};
