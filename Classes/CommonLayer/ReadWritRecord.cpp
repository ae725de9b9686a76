/*
 * Names the game's save files in the documents folder, and checks for or deletes the temporary
 * pair. Each path joins three parts: the bundle identifier without dashes or dots and in lower
 * case, the play mode from user defaults, and a suffix, so the paths change when the mode does.
 * One shared instance serves all callers.
 */
#include "ReadWritRecord.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Ptr.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(ReadWritRecord, CCNode)

ReadWritRecord* ReadWritRecord::instance() {
  // Made on the first call and detached, so the shared node is never released.
  static ReadWritRecord* shared = [] {
    auto record = platform::makeObject<ReadWritRecord>();
    record->init();
    return record.detach();
  }();
  return shared;
}

// For example, "org.My-Game" gives "orgmygame".
std::string ReadWritRecord::saveBaseName() {
  std::string name = platform::Bundle::mainBundle().bundleIdentifier();
  std::erase(name, '-');
  std::erase(name, '.');
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

int ReadWritRecord::playMode() {
  // Only the low 16 bits of the stored integer count, read as a signed value.
  return static_cast<int16_t>(platform::UserDefaults::standardUserDefaults().integerForKey("KEY_PLAYER_MODAL"));
}

std::string ReadWritRecord::pathWithSuffix(const char* suffix) {
  // With base "orgmygame" and mode 2, the suffix "Info" gives "<documents>/orgmygame2Info".
  return platform::Paths::documentsDirectory() + "/" +
         platform::format("%s%d%s", saveBaseName().c_str(), playMode(), suffix);
}

std::string ReadWritRecord::saveDataFilePath() const { return pathWithSuffix(""); }
std::string ReadWritRecord::saveCurBoardFilePath() const { return pathWithSuffix("Info"); }
std::string ReadWritRecord::temporaryDataFilePath() const { return pathWithSuffix("Temporary"); }
std::string ReadWritRecord::temporaryCurBoardFilePath() const { return pathWithSuffix("TemporaryInfo"); }

// Only the temporary board file is checked.
bool ReadWritRecord::isTemporaryFile() const { return platform::fileExists(temporaryCurBoardFilePath()); }

void ReadWritRecord::deleteTemporaryFile() const {
  for (const std::string& path : {temporaryDataFilePath(), temporaryCurBoardFilePath()}) {
    std::error_code ignored;
    // Errors, a missing file among them, are ignored.
    std::filesystem::remove(path, ignored);
  }
}
