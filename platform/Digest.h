#pragma once
// MD5 digests (OpenSSL EVP), as check codes and file names use them: the 16
// bytes, or 32 lowercase hexadecimal digits, two per byte, in order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::array<uint8_t, 16> md5(const void* bytes, size_t length);
std::string md5Hex(const void* bytes, size_t length);
inline std::string md5Hex(std::string_view text) { return md5Hex(text.data(), text.size()); }

}  // namespace platform
