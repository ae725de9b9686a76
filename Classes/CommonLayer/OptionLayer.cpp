/*
 * Shows the options pop-up and binds its switches and radio groups to fields of the layer. init
 * reads the switch states from user defaults before showing the layout, so that onItemCreated can
 * set each toggle as the reader builds it, and onRadioItemSelected sets the radio fields. The
 * sound switches are stored and applied at once. onHelpBackClick stores the rest through
 * onSubmitSetting, then leaves either to the main menu or back to the previous scene.
 */
#include "OptionLayer.h"

#include "BoardGameBaseLayer.h"
#include "CCAlertLayer.h"
#include "CCDirector.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "ChangeScene.h"
#include "GameMainLayer.h"
#include "GameSound.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(OptionLayer, CCLayer, [](platform::ClassInfo& c) {
  using platform::Purpose;
  c.addMethod(Purpose::ClickHandler, "onBackMusicClick:", &OptionLayer::onBackMusicClick);
  c.addMethod(Purpose::ClickHandler, "onOptionsClick:", &OptionLayer::onOptionsClick);
  c.addMethod(Purpose::ClickHandler, "onForcedJumpClick:", &OptionLayer::onForcedJumpClick);
  c.addMethod(Purpose::ClickHandler, "onBoardInfoClick:", &OptionLayer::onBoardInfoClick);
  c.addMethod(Purpose::ClickHandler, "onValidPosClick:", &OptionLayer::onValidPosClick);
  c.addMethod(Purpose::ClickHandler, "onClockTimeClick:", &OptionLayer::onClockTimeClick);
  c.addMethod(Purpose::ClickHandler, "onOffestSettingClick:", &OptionLayer::onOffestSettingClick);
  c.addMethod(Purpose::ClickHandler, "onHelpBackClick:", &OptionLayer::onHelpBackClick);
})

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

platform::Ptr<CCScene> OptionLayer::scene() {
  return BoardGameBaseLayer::sceneWithLayer(create<OptionLayer>().get(), "the options screen");
}

bool OptionLayer::init() {
  if (!CCLayer::init()) return false;
  gBackSound_ = defaults().boolForKey(GameSound::kBackgroundKey);
  gPlaySound_ = defaults().boolForKey(GameSound::kPlaySoundKey);
  gPlayDate_ = defaults().boolForKey("GameInfoKey");
  gPlayValid_ = defaults().boolForKey("ValidPosKey");
  gPlayClock_ = defaults().boolForKey("ClockTimeKey");
  gGameForce_ = defaults().boolForKey("CheckersForceJump");
  gPlayOffset_ = defaults().boolForKey("GomokuOffsetSetting");
  // init succeeds only when the layout's pop-up can be shown.
  return CCAlertLayer::showAlert(kLayoutFile, this, 0) != nullptr;
}

// An unknown name gives null, so onItemCreated leaves that item as the layout made it.
bool* OptionLayer::switchField(const std::string& name) {
  if (name == "switch_BackMusic") return &gBackSound_;
  if (name == "switch_Options") return &gPlaySound_;
  if (name == "switch_ForcedJump") return &gGameForce_;
  if (name == "switch_BoardInfo") return &gPlayDate_;
  if (name == "switch_ValidPos") return &gPlayValid_;
  if (name == "switch_ClockTime") return &gPlayClock_;
  if (name == "switch_OffestSetting") return &gPlayOffset_;
  return nullptr;
}

void OptionLayer::onItemCreated(CCMenuItemToggle* item, const std::string& name) {
  // Index 1 shows the switch on, and index 0 shows it off.
  if (const bool* field = switchField(name)) item->setSelectedIndex(*field ? 1 : 0);
}

bool OptionLayer::onRadioItemSelected(CCMenuItem*, const std::string& info) {
  // The info's prefix picks the radio group; any other info changes nothing.
  int32_t* field = startsWith(info, "radio_timing")     ? &gPlayTime_
                   : startsWith(info, "radio_overtime") ? &gPlayOvertime_
                   : startsWith(info, "radio_piece")    ? &gGameBasePiece_
                                                        : nullptr;
  // The last character is a one-based digit stored zero-based: "radio_timing3" stores 2.
  if (field && !info.empty()) *field = info.back() - '1';
  // Every selection is accepted, whether or not it matched a group.
  return true;
}

void OptionLayer::onBackMusicClick(CCMenuItem*) {
  gBackSound_ = !gBackSound_;
  // The sound settings are stored and applied by GameSound at once, unlike the other switches.
  defaults().setBool(gBackSound_, GameSound::kBackgroundKey);
  GameSound::instance()->setBackSound();
}

void OptionLayer::onOptionsClick(CCMenuItem*) {
  gPlaySound_ = !gPlaySound_;
  defaults().setBool(gPlaySound_, GameSound::kPlaySoundKey);
  GameSound::instance()->setPlaySound();
}

// These switches change only the fields; onSubmitSetting stores them when the screen is left.
void OptionLayer::onForcedJumpClick(CCMenuItem*) { gGameForce_ = !gGameForce_; }
void OptionLayer::onBoardInfoClick(CCMenuItem*) { gPlayDate_ = !gPlayDate_; }
void OptionLayer::onValidPosClick(CCMenuItem*) { gPlayValid_ = !gPlayValid_; }
void OptionLayer::onClockTimeClick(CCMenuItem*) { gPlayClock_ = !gPlayClock_; }
void OptionLayer::onOffestSettingClick(CCMenuItem*) { gPlayOffset_ = !gPlayOffset_; }

void OptionLayer::onSubmitSetting() {
  defaults().setBool(gPlayDate_, "GameInfoKey");
  defaults().setBool(gPlayValid_, "ValidPosKey");
  defaults().setBool(gPlayClock_, "ClockTimeKey");
  // The radio fields are stored as integers, and they hold 0 unless a radio selection set them.
  defaults().setInteger(gPlayTime_, "LimitTimeKey");
  defaults().setInteger(gPlayOvertime_, "AddToTimeKey");
  defaults().setInteger(gGameBasePiece_, "BasePieceKey");
  defaults().setBool(gGameForce_, "CheckersForceJump");
  defaults().setBool(gPlayOffset_, "GomokuOffsetSetting");
}

void OptionLayer::onHelpBackClick(CCMenuItem* sender) {
  if (sender) {
    // Disabling the sender keeps a second click from storing and leaving twice; a null sender
    // skips this guard.
    if (!sender->isEnabled()) return;
    sender->setIsEnabled(false);
  }
  onSubmitSetting();
  // The stored origin decides where to go: kFromMainMenu replaces the scene with the main menu,
  // and any other value pops back.
  if (defaults().integerForKey(BoardGameBaseLayer::executableKey(kSettingKeyFormat)) == kFromMainMenu) {
    platform::Ptr<CCScene> menu = GameMainLayer::scene();
    if (menu) ChangeScene::sharedChangeScene()->replaceSceneL(menu.get());
    return;
  }
  CCDirector::sharedDirector()->popScene();
}
