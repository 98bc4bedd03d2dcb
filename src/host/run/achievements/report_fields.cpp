/*
 * Picks the kept top-level fields out of a state report without parsing the rest. Walk is a cursor
 * over the text: kept_fields steps key by key, Walk::value skips each value by its brackets and
 * quotes, and only kept values reach parsed, or kept_slots for tables whose slots keep some
 * fields, which calls kept_fields back on each slot. Any layout the walk cannot follow gives
 * nullopt, never a partial object.
 */
#include "host/run/achievements/report_fields.h"

#include <array>
#include <charconv>

namespace host {

namespace {

// The characters a skipped value's walk stops at.
constexpr std::array<bool, 256> kStructural = [] {
  // Only quotes, brackets, braces and commas stop a run; colons and whitespace pass as plain
  // characters, so a skipped value's span can end with the spaces before its comma.
  std::array<bool, 256> table{};
  for (unsigned char c : {'"', '{', '}', '[', ']', ','})
    table[c] = true;
  return table;
}();

class Walk {
public:
  explicit Walk(std::string_view text) : text_(text) {}

  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[at_]; }
  size_t at() const { return at_; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++at_;
  }
  bool take(char c) {
    skip_space();
    if (peek() != c)
      return false;
    ++at_;
    return true;
  }
  // A string at the quote; its characters without the quotes (escapes left
  // as written) in `inner`.
  bool string(std::string_view &inner, bool &escaped) {
    if (peek() != '"')
      return false;
    size_t first = ++at_;
    escaped = false;
    while (!at_end() && peek() != '"') {
      // A backslash takes the character after it too, so an escaped quote does not end the string;
      // `escaped` tells the caller the inner text is not the string as decoded.
      if (peek() == '\\') {
        escaped = true;
        ++at_;
      }
      ++at_;
    }
    if (at_end())
      return false;
    inner = text_.substr(first, at_ - first);
    ++at_;
    return true;
  }
  // One value, whatever it holds: to the comma or brace after it at its own
  // depth. Runs of plain characters (digits, names) go by in a tight loop.
  bool value() {
    skip_space();
    // Depth counts brackets opened inside this value; a closing bracket at depth 0 belongs to the
    // enclosing container and is left for the caller. Example: in {"a":[1,{"b":2}],"c":3} the
    // value of "a" ends just before the comma ahead of "c".
    int depth = 0;
    while (true) {
      while (!at_end() && !kStructural[static_cast<unsigned char>(peek())])
        ++at_;
      // Reaching the end first fails, so a value only ends inside an enclosing object or array.
      if (at_end())
        return false;
      char c = peek();
      if (c == '"') {
        std::string_view inner;
        bool escaped;
        if (!string(inner, escaped))
          return false;
        continue;
      }
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (depth == 0)
          return true;
        --depth;
      } else if (depth == 0) { // a comma
        return true;
      }
      ++at_;
    }
  }

private:
  std::string_view text_;
  size_t at_ = 0;
};

// A value as nlohmann's parser makes it: whole numbers and plain strings,
// nearly all the report holds, without a parser of their own.
std::optional<nlohmann::json> parsed(std::string_view written) {
  const char *first = written.data(), *end = first + written.size();
  // Example: "42" becomes an unsigned number and "-7" a signed one, as nlohmann's parser types
  // them; "042", "1.5" and numbers beyond 64 bits fail these checks and fall through to the full
  // parse.
  if (!written.empty() && (*first == '-' || (*first >= '0' && *first <= '9'))) {
    bool negative = *first == '-';
    const char *digits = first + (negative ? 1 : 0);
    // What JSON allows: no leading zero but 0 itself, nothing after.
    bool plain = digits < end && (*digits != '0' || end - digits == 1);
    if (negative) {
      int64_t number = 0;
      auto [stop, error] = std::from_chars(first, end, number);
      if (plain && error == std::errc() && stop == end)
        return nlohmann::json(number);
    } else {
      uint64_t number = 0;
      auto [stop, error] = std::from_chars(first, end, number);
      if (plain && error == std::errc() && stop == end)
        return nlohmann::json(number);
    }
  } else if (written.size() >= 2 && *first == '"' && end[-1] == '"') {
    std::string_view inner = written.substr(1, written.size() - 2);
    // Only printable ASCII with no quote or backslash is taken as written; escapes and other bytes
    // need the full parse to decode them.
    bool plain = true;
    for (char c : inner)
      plain = plain && c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 &&
              static_cast<unsigned char>(c) < 0x80;
    if (plain)
      return nlohmann::json(std::string(inner));
  }
  // Every case the shortcuts decline ends here, including spans with the trailing spaces the walk
  // leaves on them.
  nlohmann::json value = nlohmann::json::parse(written.begin(), written.end(), nullptr, false);
  if (value.is_discarded())
    return std::nullopt;
  return value;
}

// A table's slots, each with only `fields`.
std::optional<nlohmann::json> kept_slots(std::string_view text,
                                         const std::set<std::string> &fields) {
  Walk walk(text);
  if (!walk.take('['))
    return std::nullopt;
  nlohmann::json slots = nlohmann::json::array();
  if (!walk.take(']')) {
    do {
      walk.skip_space();
      size_t first = walk.at();
      if (!walk.value())
        return std::nullopt;
      std::optional<nlohmann::json> slot =
          kept_fields(text.substr(first, walk.at() - first), fields);
      if (!slot)
        return std::nullopt;
      slots.push_back(std::move(*slot));
    } while (walk.take(','));
    if (!walk.take(']'))
      return std::nullopt;
  }
  walk.skip_space();
  if (!walk.at_end())
    return std::nullopt;
  return slots;
}

} // namespace

std::optional<nlohmann::json> kept_fields(std::string_view text, const std::set<std::string> &keep,
                                          const SlotFields &slots) {
  Walk walk(text);
  if (!walk.take('{'))
    return std::nullopt;
  nlohmann::json kept = nlohmann::json::object();
  if (!walk.take('}')) {
    do {
      walk.skip_space();
      std::string_view key;
      bool escaped;
      // Escaped keys are refused rather than decoded, because `keep` is matched against the raw
      // characters between the quotes.
      if (!walk.string(key, escaped) || escaped || !walk.take(':'))
        return std::nullopt;
      walk.skip_space();
      size_t first = walk.at();
      if (!walk.value())
        return std::nullopt;
      // Keys outside `keep` are walked but never parsed; a key written twice keeps its last value.
      auto kept_key = keep.find(std::string(key));
      if (kept_key == keep.end())
        continue;
      std::string_view written = text.substr(first, walk.at() - first);
      if (auto table = slots.find(*kept_key); table != slots.end()) {
        std::optional<nlohmann::json> value = kept_slots(written, table->second);
        if (!value)
          return std::nullopt;
        kept[*kept_key] = std::move(*value);
        continue;
      }
      std::optional<nlohmann::json> value = parsed(written);
      if (!value)
        return std::nullopt;
      kept[*kept_key] = std::move(*value);
    } while (walk.take(','));
    if (!walk.take('}'))
      return std::nullopt;
  }
  walk.skip_space();
  // Text after the closing brace fails the report; "{}" alone gives an empty object.
  if (!walk.at_end())
    return std::nullopt;
  return kept;
}

} // namespace host
