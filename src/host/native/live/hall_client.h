// A small HTTP client for the hall of fame's live runs: one request on a
// connection of its own, bounded in time, plain http:// (the hall is
// reached as the player names it; no TLS library enters the programs).
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct HallAddress {
  std::string host;   // "127.0.0.1", "hall.example"
  std::string port;   // "8080"
  std::string prefix; // a path the hall is served under, without the last '/'
};

// "http://HOST[:PORT][/PATH]"; nothing for anything else.
std::optional<HallAddress> parse_hall_url(const std::string &url);

struct HallAnswer {
  int status = 0;
  std::string body;
};

// Sends one request (POST with `body`; `token`, when given, as a bearer
// token). False with a one-line `error` when no answer came within
// `timeout` (no connection, a cut one, a hall that does not answer).
bool call_hall(const HallAddress &hall, const std::string &target, const std::string &token,
               const std::string &body, std::chrono::milliseconds timeout, HallAnswer &answer,
               std::string &error);

// A member of a flat JSON object, as the hall answers: a number, or a
// string without escapes (ids, tokens, paths, messages).
std::optional<int64_t> json_number_member(const std::string &json, const std::string &name);
std::optional<std::string> json_string_member(const std::string &json, const std::string &name);

} // namespace host
