#include "host/run/script/script_time.h"

#include <charconv>

namespace host {

namespace {

// Microseconds are counted in ten-thousandths (four decimals); a second is
// 10^10 of them and kTimePerSecond steps of the clock.
using Wide = unsigned __int128;
constexpr uint64_t kFractionScale = 10000;
constexpr uint64_t kFractionsPerSecond = 1000000 * kFractionScale;
constexpr size_t kMaxDecimals = 4;
constexpr size_t kMaxWholeDigits = 12;

bool all_digits(const std::string &text) {
  if (text.empty())
    return false;
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// n / d rounded to the nearest whole number (d > 0).
Wide rounded_quotient(Wide n, Wide d) {
  return (n + d / 2) / d;
}

// Ten-thousandths of a microsecond as steps of the clock, rounded.
pc::Time steps_of(Wide fractions) {
  return static_cast<pc::Time>(
      rounded_quotient(fractions * pc::kTimePerSecond, kFractionsPerSecond));
}

} // namespace

std::optional<ScriptTime> parse_script_time(const std::string &text) {
  size_t plus = text.find('+');
  std::string tick_text = text.substr(0, plus);
  ScriptTime time;
  if (!all_digits(tick_text))
    return std::nullopt;
  auto [end, failure] =
      std::from_chars(tick_text.data(), tick_text.data() + tick_text.size(), time.tick);
  if (failure != std::errc() || end != tick_text.data() + tick_text.size())
    return std::nullopt;
  if (plus == std::string::npos)
    return time;

  std::string micro = text.substr(plus + 1);
  size_t point = micro.find('.');
  std::string whole = micro.substr(0, point);
  std::string decimals = point == std::string::npos ? "" : micro.substr(point + 1);
  if (!all_digits(whole) || whole.size() > kMaxWholeDigits ||
      (point != std::string::npos && (!all_digits(decimals) || decimals.size() > kMaxDecimals)))
    return std::nullopt;
  decimals.resize(kMaxDecimals, '0');
  Wide fractions = 0;
  for (char c : whole + decimals)
    fractions = fractions * 10 + static_cast<unsigned>(c - '0');
  time.after = steps_of(fractions);
  return time;
}

std::string format_script_time(const ScriptTime &time) {
  std::string text = std::to_string(time.tick);
  if (!time.after)
    return text;
  // The fewest decimals that read back as the same step: four always do,
  // being less than half a step from the exact value.
  Wide exact = static_cast<Wide>(*time.after) * kFractionsPerSecond;
  Wide fractions = rounded_quotient(exact, pc::kTimePerSecond);
  for (Wide coarse = kFractionScale; coarse >= 1; coarse /= 10) {
    Wide rounded = rounded_quotient(exact, pc::kTimePerSecond * coarse) * coarse;
    if (steps_of(rounded) == *time.after) {
      fractions = rounded;
      break;
    }
  }
  uint64_t whole = static_cast<uint64_t>(fractions / kFractionScale);
  uint64_t fraction = static_cast<uint64_t>(fractions % kFractionScale);
  text += '+' + std::to_string(whole);
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, kMaxDecimals - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    text += '.' + digits;
  }
  return text;
}

} // namespace host
