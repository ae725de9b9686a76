// Any bytes as a keyed archive of a data root: the data or nothing, never a
// crash, an abort or a hang.
#include <cstddef>
#include <cstdint>

#include "platform/KeyedArchiver.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    platform::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  (void)platform::KeyedUnarchiver::unarchiveObjectWithData(data, size);
  return 0;
}
