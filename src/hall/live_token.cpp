/*
 * Makes a live run's token from the kernel's random source and stores only its hash, taken over a
 * fixed prefix and the token. A check hashes the given token again and compares the two hashes
 * with CRYPTO_memcmp.
 */
#include "hall/live_token.h"

#include <openssl/crypto.h>
#include <sys/random.h>

#include <cerrno>

#include "hall/sha256.h"

namespace hall {

std::string make_live_token() {
  unsigned char bytes[32];
  size_t got = 0;
  // getrandom may return fewer bytes than asked for, so the loop asks again for the rest. A signal
  // interruption (EINTR) retries, and any other failure gives "".
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return "";
    got += static_cast<size_t>(n);
  }
  static const char *const hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

std::string live_token_hash(const std::string &token) {
  return sha256_hex("kxhall live token\n" + token);
}

bool live_token_matches(const std::string &token, const std::string &hash) {
  std::string given = live_token_hash(token);
  // The size test comes first because CRYPTO_memcmp compares a fixed length, that of the stored
  // hash.
  return given.size() == hash.size() && CRYPTO_memcmp(given.data(), hash.data(), hash.size()) == 0;
}

} // namespace hall
