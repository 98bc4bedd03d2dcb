/*
 * Hashes a text with OpenSSL's one-shot EVP_Digest and writes each digest byte as two lowercase
 * hex digits, high nibble first.
 */
#include "hall/sha256.h"

#include <openssl/evp.h>

namespace hall {

std::string sha256_hex(const std::string &data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

} // namespace hall
