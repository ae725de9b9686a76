#pragma once
// The first scene of every run: a plain white screen. Building its scene sets
// up the screen kit's layout folders and style file and records the edition
// flag; entering it installs the more-games list shipped in the package,
// writes the settings still missing from the user defaults, stores the
// device's speed class, starts the remote-configuration request, then fades
// to the main menu in one second and applies the sound switches.
//
// The next screen is found by class name through the run-time registry: a
// layer class registered as "GameMainLayer" ("AllInOneLayer" in the
// all-in-one edition), made through its factory and shown in a new scene.
// Without a main menu class the logo stays (logged); without the all-in-one
// class the all-in-one edition stops with an assertion.

#include <string>

#include "CCLayer.h"
#include "CCScene.h"
#include "platform/Ptr.h"

class LogoLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(LogoLayer)

  static constexpr float kFadeDuration = 1.0f;
  static constexpr const char* kMainMenuClass = "GameMainLayer";
  static constexpr const char* kAllInOneClass = "AllInOneLayer";

  // Runs loadBalsamiqFile, then a new scene holding a new logo layer.
  static platform::Ptr<CCScene> scene();
  // The edition flag and the screen kit's layout folders and style file.
  static void loadBalsamiqFile();
  // The speed class of a hardware machine name: 0 for the oldest devices, 1
  // for the next generation, 2 for everything else (unknown names included).
  static int deviceLevelForMachine(const std::string& machine);
  // The scene of the registered layer class of that name, or null.
  static platform::Ptr<CCScene> sceneOfLayerClass(const std::string& className);

  bool init() override;
  void onEnterTransitionDidFinish() override;

  // Installs the more-games list and pictures shipped in the app package.
  void copyAppFile();
  // Writes the settings absent from the user defaults.
  void loadSetting();
  // Writes "KEY_CPU_LEVEL" from "KEY_DEVICE_MODAL".
  void setDeviceLevel();
  // Fades to the main menu and applies the sound switches.
  void skip();
};
