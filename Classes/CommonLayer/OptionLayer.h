#pragma once
// OptionLayer: the options screen, the pop-up "0-alert-options.bmml" with
// seven switches and three radio groups bound to user-defaults keys. The two
// sound switches are stored and act at once; the others and the radio
// choices are stored when the user leaves through the back button, which
// slides the main menu back in when the screen was opened from the menu
// ("%@Setting" 0) and otherwise pops back to the game screen that pushed it.

#include <cstdint>
#include <string>

#include "BalsamiqReaderDelegate.h"
#include "CCLayer.h"

class CCMenuItem;
class CCScene;

class OptionLayer : public CCLayer, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(OptionLayer)

  static constexpr const char* kLayoutFile = "0-alert-options.bmml";
  // Where the screen was opened from: 0 the main menu, 1 the game screen.
  static constexpr const char* kSettingKeyFormat = "%@Setting";
  static constexpr int kFromMainMenu = 0;
  static constexpr int kFromGame = 1;

  // A new scene holding a new options screen, or null when it cannot be built.
  static platform::Ptr<CCScene> scene();

  bool init() override;

  void onItemCreated(CCMenuItemToggle* item, const std::string& name) override;
  bool onRadioItemSelected(CCMenuItem* item, const std::string& info) override;

  // The switches' click handlers: the switch already shows its new state.
  void onBackMusicClick(CCMenuItem* sender);
  void onOptionsClick(CCMenuItem* sender);
  void onForcedJumpClick(CCMenuItem* sender);
  void onBoardInfoClick(CCMenuItem* sender);
  void onValidPosClick(CCMenuItem* sender);
  void onClockTimeClick(CCMenuItem* sender);
  void onOffestSettingClick(CCMenuItem* sender);
  // Stores the settings kept until leaving.
  void onSubmitSetting();
  // Stores and leaves; the button is disabled so a second click does nothing.
  void onHelpBackClick(CCMenuItem* sender);

 protected:
  ~OptionLayer() override = default;

 private:
  // The field a switch name is bound to, or null.
  bool* switchField(const std::string& name);

  bool gBackSound_ = false;
  bool gPlaySound_ = false;
  bool gGameForce_ = false;
  bool gPlayDate_ = false;
  bool gPlayValid_ = false;
  bool gPlayClock_ = false;
  bool gPlayOffset_ = false;
  int32_t gPlayTime_ = 0;
  int32_t gPlayOvertime_ = 0;
  int32_t gGameBasePiece_ = 0;
};
