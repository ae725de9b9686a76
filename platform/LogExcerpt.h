#pragma once
// Text from a file or a peer as a log line quotes it: a refusal shows what it
// refused without copying megabytes onto one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The first `limit` bytes of `text`, each control character (line breaks too)
// as '?', and "..." after them when there is more.
std::string logExcerpt(std::string_view text, size_t limit = 64);

}  // namespace platform
