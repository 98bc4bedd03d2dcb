// kxhall submit's side of HTTP: the hall's address as given on the command
// line, and one request to it.
#pragma once
#include <chrono>
#include <string>

namespace hall::http {

struct ServerAddress {
  std::string host;
  std::string port = "80";
};

// "http://HOST[:PORT]" or "HOST[:PORT]", a lone "/" after it allowed.
// Returns why not ("" when it is one): another scheme, a path...
std::string parse_server_address(const std::string &url, ServerAddress &address);

struct ClientAnswer {
  int status = 0;
  std::string body;
};

// POSTs `body` (text/plain) to `target`; false with `error` when no answer
// came within `timeout`.
bool post(const ServerAddress &address, const std::string &target, const std::string &body,
          std::chrono::seconds timeout, ClientAnswer &answer, std::string &error);

// The same for any method, with `authorization` as that header's value when
// not empty (a GET sends no body).
bool request(const ServerAddress &address, const std::string &method, const std::string &target,
             const std::string &body, const std::string &authorization,
             std::chrono::seconds timeout, ClientAnswer &answer, std::string &error);

// "a b&c" -> "a%20b%26c", for a query's value.
std::string encode_query_value(const std::string &value);

} // namespace hall::http
