// Any bytes as a saved game's file: refused, or a record whose every field is
// in range, which then loads into the rules as the load button would. Never a
// crash, an abort or a hang.
#include <cstddef>
#include <cstdint>

#include "LudoController.h"
#include "LudoGameFile.h"
#include "platform/KeyedArchiver.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    platform::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  auto root = platform::KeyedUnarchiver::unarchiveObjectWithData(data, size);
  if (!root) return 0;
  auto file = LudoGameFile::fromBytes(root->data(), root->size());
  if (!file) return 0;
  LudoController::instance()->gameStartWithSaveData(&file->record);
  return 0;
}
