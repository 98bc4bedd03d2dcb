// SHA-256 of a text, as 64 hex digits: a recording's name in the hall.
#pragma once
#include <string>

namespace hall {

std::string sha256_hex(const std::string &data);

} // namespace hall
