/*
 * Answers device questions from one DeviceConfig that is built lazily from QUORVIN_DEVICE and
 * replaced through configure or resetConfiguration, always under deviceMutex. Getters take a copy
 * through configuration(), so they derive values without holding the lock. The vendor identifier
 * is read from, or written to, a file in the home folder under a mutex of its own. Preferred
 * languages come from the configured list, or else from the locale environment variables reduced
 * to codes by languageCode.
 */
#include "platform/Device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Uuid.h"

namespace platform {
namespace {

std::mutex& deviceMutex() {
  static std::mutex m;
  return m;
}

DeviceConfig configFromEnvironment() {
  DeviceConfig config;
  if (const char* kind = std::getenv("QUORVIN_DEVICE")) {
    std::string k(kind);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    // The value is lowered first, so "Tablet" or "IPAD" picks the tablet. Any other value, or an
    // unset variable, keeps the phone.
    config.tablet = (k == "tablet" || k == "pad" || k == "ipad");
  }
  return config;
}

DeviceConfig& currentConfig() {
  // The environment is read only on the first call; later changes count only after
  // resetConfiguration.
  static DeviceConfig config = configFromEnvironment();
  return config;
}

// "pt_PT.UTF-8@euro" -> "pt-PT"; "en_US" -> "en"; "zh_TW" -> "zh-Hant";
// "C" or anything that is not a language code -> empty.
std::string languageCode(std::string locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string lang = locale.substr(0, locale.find_first_of("_-"));
  // For "pt_PT.UTF-8@euro", the cut gives "pt_PT", then lang "pt" and region "PT". A locale
  // without '_' or '-' has an empty region.
  std::string region = lang.size() < locale.size() ? locale.substr(lang.size() + 1) : std::string();
  // Codes must be two or three letters, so "C" and "POSIX" give an empty code and are skipped by
  // the caller.
  if (lang.size() < 2 || lang.size() > 3) return {};
  for (char& c : lang) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // TW, HK, MO or HANT give traditional Chinese. Every other zh locale, even one without a region,
  // gives zh-Hans.
  if (lang == "zh")
    return (region == "TW" || region == "HK" || region == "MO" || region == "HANT") ? "zh-Hant" : "zh-Hans";
  if (lang == "pt" && region == "PT") return "pt-PT";
  return lang;
}

}  // namespace

void Device::configure(const DeviceConfig& config) {
  std::lock_guard<std::mutex> lock(deviceMutex());
  currentConfig() = config;
}

void Device::resetConfiguration() {
  std::lock_guard<std::mutex> lock(deviceMutex());
  currentConfig() = configFromEnvironment();
}

DeviceConfig Device::configuration() {
  std::lock_guard<std::mutex> lock(deviceMutex());
  return currentConfig();
}

UserInterfaceIdiom Device::userInterfaceIdiom() {
  return configuration().tablet ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
}

std::string Device::model() { return isTablet() ? "Quorvin Desktop Tablet" : "Quorvin Desktop Phone"; }

std::string Device::name() { return "Quorvin Desktop"; }

std::string Device::machineName() {
  DeviceConfig config = configuration();
  if (config.machineName) return *config.machineName;
  return config.tablet ? "QuorvinPad1,1" : "QuorvinPhone1,1";
}

std::string Device::systemName() { return "Quorvin Desktop OS"; }

std::string Device::systemVersion() {
  DeviceConfig config = configuration();
  return config.systemVersion ? *config.systemVersion : std::string("6.1");
}

std::string Device::identifierForVendor() {
  static std::mutex vendorMutex;
  std::lock_guard<std::mutex> lock(vendorMutex);
  const std::string path = Paths::homeDirectory() + "/Library/identifierForVendor";
  // Stored text that is not a UUID string is replaced with a fresh identifier rather than
  // returned.
  if (auto bytes = readFileBytes(path, 64, /*quietIfMissing=*/true)) {
    std::string stored(bytes->begin(), bytes->end());
    if (isUuidString(stored)) return stored;
    logLine(format("Device: %s does not hold a UUID; making a new one", path.c_str()));
  }
  std::string id = makeUuidString();
  // When storing fails, the new identifier is still returned, but the next call makes yet another
  // because nothing was kept.
  if (!createDirectories(Paths::homeDirectory() + "/Library") || !writeFileAtomically(path, id.data(), id.size())) {
    logLine("Device: cannot store the vendor identifier; it will change at the next start");
  }
  return id;
}

ScreenSize Device::screenSize() { return isTablet() ? ScreenSize{768, 1024} : ScreenSize{320, 480}; }

float Device::screenScale() { return 2.0f; }

std::vector<std::string> Device::preferredLanguages() {
  DeviceConfig config = configuration();
  // An empty configured list counts as unset, so the environment decides instead.
  if (config.preferredLanguages && !config.preferredLanguages->empty()) return *config.preferredLanguages;
  return languagesFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG"));
}

std::vector<std::string> Device::languagesFromEnvironment(const char* language, const char* lcAll,
                                                          const char* lcMessages, const char* lang) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& locale) {
    std::string code = languageCode(locale);
    // Duplicates keep their first position: LANGUAGE "de:en" with LANG "en_US.UTF-8" gives de, en.
    if (!code.empty() && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  };
  // The locale in force: the first non-empty of LC_ALL, LC_MESSAGES, LANG.
  const char* locale = nullptr;
  for (const char* v : {lcAll, lcMessages, lang}) {
    if (v && *v) {
      locale = v;
      break;
    }
  }
  // As gettext does, LANGUAGE (a colon-separated priority list) counts only
  // when the locale is not the plain C locale.
  bool plainLocale = !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
  if (language && *language && !plainLocale) {
    std::string list(language);
    size_t start = 0;
    // The <= visits a trailing empty field: "de:" yields "de" and then "", which languageCode
    // turns into nothing.
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      add(list.substr(start, end - start));
      start = end + 1;
    }
  }
  if (locale) add(locale);
  if (out.empty()) out.push_back("en");
  return out;
}

}  // namespace platform
