#pragma once
// The device the game believes it runs on. The desktop is a phone unless a
// tablet is chosen when the game starts (Device::configure, or the environment
// variable QUORVIN_DEVICE=tablet). Phone: 320 x 480 points at scale 2;
// tablet: 768 x 1024 points at scale 2.

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The platform's interface idioms, with its numbering.
enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

struct DeviceConfig {
  bool tablet = false;
  // Overrides of the derived values; unset keeps the device's own.
  std::optional<std::string> machineName;
  std::optional<std::string> systemVersion;
  std::optional<std::vector<std::string>> preferredLanguages;
};

struct ScreenSize {
  float width = 0;
  float height = 0;
};

class Device {
 public:
  // Replaces the configuration (normally once at start, or in a test).
  static void configure(const DeviceConfig& config);
  // Shorthand: a plain phone or tablet with nothing else overridden.
  static void configure(UserInterfaceIdiom idiom) {
    configure(DeviceConfig{idiom == UserInterfaceIdiom::Pad, {}, {}, {}});
  }
  // Back to the configuration read from the environment.
  static void resetConfiguration();
  static DeviceConfig configuration();

  static UserInterfaceIdiom userInterfaceIdiom();
  static bool isTablet() { return userInterfaceIdiom() == UserInterfaceIdiom::Pad; }

  // "Quorvin Desktop Phone" / "Quorvin Desktop Tablet".
  static std::string model();
  // The device's name, as a user would have named it.
  static std::string name();
  // The hardware machine name of the system-identification call:
  // "QuorvinPhone1,1" / "QuorvinPad1,1".
  static std::string machineName();
  static std::string systemName();
  // "6.1": the system version the game was made for.
  static std::string systemVersion();

  // The vendor identifier: a UUID made once per installation and kept in the
  // app's home folder (a new one when that folder is emptied).
  static std::string identifierForVendor();

  // The main screen in points, and its scale (pixels per point).
  static ScreenSize screenSize();
  static float screenScale();

  // Language codes from LANGUAGE, LC_ALL, LC_MESSAGES or LANG, most preferred
  // first ("en", "de", "zh-Hans", ...); never empty ("en" as last resort).
  static std::vector<std::string> preferredLanguages();
  // The language list for given environment values (exposed for tests).
  static std::vector<std::string> languagesFromEnvironment(const char* language, const char* lcAll,
                                                           const char* lcMessages, const char* lang);
};

// The platform's idiom macro: 0 phone, 1 tablet.
inline int deviceUserInterfaceIdiom() { return static_cast<int>(Device::userInterfaceIdiom()); }

}  // namespace platform
