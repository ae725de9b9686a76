#pragma once
// UUIDs as the platform writes them: version 4 (random), 36 characters,
// uppercase hexadecimal, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".

#include <string>
#include <string_view>

namespace platform {

std::string makeUuidString();
// Whether `text` is a UUID in the canonical 8-4-4-4-12 form (either case).
bool isUuidString(std::string_view text);

}  // namespace platform
