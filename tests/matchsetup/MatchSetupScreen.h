#pragma once
// The two-player set-up screen as the tests show it: a subclass whose hooks
// log what they are given ("MatchSetup: ..."), an app package made of the
// game's resources with the fixture layouts of the set-up screen and a chosen
// game version, and the screen kit pointed at it.

#include <string>

#include "GameSettingLayer.h"

class MatchSetupSettingLayer : public GameSettingLayer {
 public:
  OBJECT_DECLARE_CLASS(MatchSetupSettingLayer)

  static constexpr const char* kLogPrefix = "MatchSetup: ";

  // The screen built last and still alive, or null.
  static MatchSetupSettingLayer* current();
  static platform::Ptr<MatchSetupSettingLayer> node() { return create<MatchSetupSettingLayer>(); }

  bool init() override;
  ~MatchSetupSettingLayer() override;
  // Logs "startGame types T1 T2 themes A B names N1|N2 first CODE".
  void startGame() override;
  // An object that logs "game received TEXT" and "game disconnected".
  GameMatchManagerDelegate* matchDelegate() override;
  // Alerts pass their controls here: an alert's text label is logged as
  // "alert label NAME".
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override;
  // Logs "labels SEAT1|SEAT2".
  void logSeatLabels() const;
  void setOurRandom(uint32_t number) { ourRandom_ = number; }
};

namespace matchsetup {

// Builds the package in `dir`/package (a copy of the game's resources naming
// the executable "MatchSetup", the fixture layouts as "UI-MatchSetup", and
// "RemoteConnectionVersion.plist" giving "MatchSetup" `version`), points the bundle at it and the
// screen kit at its folders. Returns the package path.
std::string preparePackage(const std::string& dir, int version);
// Hands the bundle and the screen kit back.
void releasePackage();

}  // namespace matchsetup
