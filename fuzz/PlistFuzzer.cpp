// Any bytes as a property list, binary or XML: read or refused, never a crash,
// an abort, a hang or unbounded memory. What reads must also write and read
// back again, as the user defaults do with every file they load.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    platform::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  auto value = platform::Value::fromPlistData(data, size);
  if (!value || !value->isPropertyList()) return 0;
  platform::Value::Data binary = value->toBinary();
  if (!binary.empty() && !platform::Value::fromPlistData(binary.data(), binary.size())) std::abort();
  std::string xml = value->toXML();
  if (!xml.empty() && !platform::Value::fromPlistData(xml.data(), xml.size())) std::abort();
  return 0;
}
