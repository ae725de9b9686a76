/*
 * Computes MD5 through OpenSSL's EVP interface. md5Hex calls md5 and expands each of the 16 bytes
 * into two lowercase hex characters.
 */
#include "platform/Digest.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/Assert.h"

namespace platform {

std::array<uint8_t, 16> md5(const void* bytes, size_t length) {
  std::array<uint8_t, 16> digest{};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned int size = 0;
  // Each step runs only if the previous one succeeded. The reported size must also equal 16, so
  // shorter output never passes.
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1 &&
            EVP_DigestUpdate(ctx.get(), bytes, length) == 1 &&
            EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) == 1 && size == digest.size();
  // MD5 is always present in OpenSSL's default provider; losing it is a broken install.
  PLATFORM_ASSERT(ok, "MD5 digest unavailable");
  return digest;
}

std::string md5Hex(const void* bytes, size_t length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (uint8_t b : md5(bytes, length)) {
    // The high nibble comes first, so byte 0x3c becomes "3c".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace platform
