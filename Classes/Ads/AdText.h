#pragma once
// Text helpers the configuration client's requests and settings share.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace adtext {

// The user-info key every request of the client carries its number under.
inline constexpr const char* kRequestID = "RequestID";

// An answered request whose status is outside 200-299.
inline bool isErrorStatus(int status) { return status != 0 && (status < 200 || status > 299); }

std::string withoutBlanks(std::string text);
// A plain file name: not empty, no folder part, not "." or "..".
bool isPlainFileName(const std::string& name);
// Everything but the unreserved characters as %XX, so that no value can add a
// key, end the query or break the address.
std::string escaped(const std::string& value);
// The text's leading integer, as the platform's intValue reads it: blanks, a
// sign and digits; 0 when there is none, clamped to the 32-bit range.
int32_t intValueOf(const std::string& text);
// `base` + "/api/get.php?" + key=value pairs joined by "&"; each value loses
// its blanks and is then escaped.
std::string serverQuery(const std::string& base, const std::vector<std::pair<const char*, std::string>>& query);

}  // namespace adtext
