// Any bytes as a property list, binary or XML: read or refused, never a crash,
// an abort, a hang or unbounded memory. What reads must write in the binary
// form and read back the same, as the keyed archives and the user defaults
// write what they load; in the XML form too (where a dictionary of one
// "CF$UID" key reads back as the UID it stands for), unless XML cannot hold
// it (a date past its range or with no exact second), when the write fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "SameValue.h"
#include "platform/Log.h"
#include "platform/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    platform::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  auto value = platform::Value::fromPlistData(data, size);
  if (!value) return 0;
  const platform::Value::Data binary = value->toBinary();
  if (binary.empty()) std::abort();
  auto fromBinary = platform::Value::fromPlistData(binary.data(), binary.size());
  if (!fromBinary || !fuzzvalue::same(*fromBinary, *value)) std::abort();
  const std::string xml = value->toXML();
  if (xml.empty()) return 0;
  auto fromXml = platform::Value::fromPlistData(xml.data(), xml.size());
  if (!fromXml || !fuzzvalue::same(*fromXml, *value, /*throughXml=*/true)) std::abort();
  return 0;
}
