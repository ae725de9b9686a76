#include "GameSound.h"

#include <array>

#include "CDAudioManager.h"
#include "SimpleAudioEngine.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(GameSound, platform::Object)

namespace {

// The effects of the app family, by number. Kept as strings so that a play
// hands the engine its name without building one.
const std::array<std::string, 19> kEffectFiles = {
    "GameWin.wav",        "GameTie.wav",         "GameLose.wav",         "GameButton.wav",     "RollLudo.wav",
    "RollBackgammon.wav", "hitBackgammon.wav",   "doubleBackgammon.wav", "moveBackgammon.wav", "moveCheckers.wav",
    "moveChess.wav",      "moveConnectFour.wav", "moveDots.wav",         "moveGomoku.wav",     "moveLudo1Sound.wav",
    "moveLudo2Sound.wav", "moveMancala.wav",     "moveReversi.wav",      "moveTicTacToe.wav",
};
const std::string kNoFile;

// Both switches start at 0: nothing sounds until the logo scene loads them.
int gEffectsSwitch = 0;
int gMusicSwitch = 0;

// Writes `value` under `key` when the user defaults have no such key, then
// answers the stored integer.
int loadSwitch(const char* key, int valueWhenAbsent) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (defaults.objectForKey(key).isNull()) {
    defaults.setInteger(valueWhenAbsent, key);
    defaults.synchronize();
  }
  return static_cast<int>(defaults.integerForKey(key));
}

}  // namespace

GameSound* GameSound::instance() {
  static GameSound* shared = platform::makeObject<GameSound>().detach();
  return shared;
}

const std::string& GameSound::fileForType(int type) {
  if (type < 0 || type >= static_cast<int>(kEffectFiles.size())) return kNoFile;
  return kEffectFiles[static_cast<size_t>(type)];
}

void GameSound::playSoundByType(int type) {
  if (!effectsOn()) return;
  // A type without a file hands the facade no name; it plays nothing.
  SimpleAudioEngine::sharedEngine()->playEffect(fileForType(type));
}

void GameSound::playSound(const std::string& fileName) {
  if (!effectsOn()) return;
  SimpleAudioEngine::sharedEngine()->playEffect(fileName);
}

void GameSound::playMusic() {
  if (musicOn()) {
    SimpleAudioEngine::sharedEngine()->playBackgroundMusic(kBackgroundMusic, true);
    CDAudioManager::sharedManager()->backgroundMusic()->setVolume(kBackgroundVolume);
  } else {
    SimpleAudioEngine::sharedEngine()->stopBackgroundMusic();
  }
}

void GameSound::setPlaySound() { gEffectsSwitch = loadSwitch(kPlaySoundKey, 1); }

void GameSound::setBackSound() {
  gMusicSwitch = loadSwitch(kBackgroundKey, 0);
  playMusic();
}

bool GameSound::effectsOn() { return gEffectsSwitch == 1; }
bool GameSound::musicOn() { return gMusicSwitch == 1; }

void GameSound::resetSwitches() {
  gEffectsSwitch = 0;
  gMusicSwitch = 0;
}
