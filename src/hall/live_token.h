// A live run's token: the secret its batches carry. Made from the kernel's
// random source; the hall keeps only its hash and compares in constant time.
#pragma once
#include <string>

namespace hall {

// 32 random bytes as 64 hex digits; "" when the random source fails.
std::string make_live_token();

// What the hall keeps of a token.
std::string live_token_hash(const std::string &token);

// Whether `token` is the one whose hash is `hash`, in time that does not
// depend on where they differ.
bool live_token_matches(const std::string &token, const std::string &hash);

} // namespace hall
