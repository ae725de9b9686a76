/*
 * Makes random uppercase UUID strings with libuuid and checks that a string parses as one.
 */
#include "platform/Uuid.h"

#include <uuid/uuid.h>

#include <string>

namespace platform {

std::string makeUuidString() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return std::string(text, 36);
}

bool isUuidString(std::string_view text) {
  if (text.size() != 36) return false;
  std::string copy(text);
  uuid_t id;
  return uuid_parse(copy.c_str(), id) == 0;
}

}  // namespace platform
