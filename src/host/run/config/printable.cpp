/*
 * Turns outside text into printable ASCII with escapes for messages, and shortens long text that a
 * message quotes.
 */
#include "host/run/config/printable.h"

namespace host {

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      // The high nibble comes first, then the low one: byte 0x07 gives \x07 and byte 0xE9 gives
      // \xE9.
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    }
  }
  return shown;
}

std::string cut_short(std::string_view text, size_t limit) {
  if (text.size() <= limit)
    return std::string(text);
  // The result can be three bytes longer than limit: with the default of 80, a longer text comes
  // back as 83 bytes.
  return std::string(text.substr(0, limit)) + "...";
}

} // namespace host
