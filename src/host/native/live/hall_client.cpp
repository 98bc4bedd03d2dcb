#include "host/native/live/hall_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <cstdlib>

namespace host {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

std::optional<HallAddress> parse_hall_url(const std::string &url) {
  const std::string scheme = "http://";
  if (url.rfind(scheme, 0) != 0)
    return std::nullopt;
  std::string rest = url.substr(scheme.size());
  HallAddress hall;
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos)
    hall.prefix = rest.substr(slash);
  while (!hall.prefix.empty() && hall.prefix.back() == '/')
    hall.prefix.pop_back();
  // The last colon splits host from port; with none, the whole authority is the host and the port
  // is "80".
  size_t colon = authority.rfind(':');
  hall.host = authority.substr(0, colon);
  hall.port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
  if (hall.host.empty() || hall.port.empty() || authority.find('@') != std::string::npos)
    return std::nullopt;
  for (char c : hall.port)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return std::nullopt;
  for (char c : hall.prefix)
    if (c == '?' || c == '#' || std::isspace(static_cast<unsigned char>(c)))
      return std::nullopt;
  return hall;
}

bool call_hall(const HallAddress &hall, const std::string &target, const std::string &token,
               const std::string &body, std::chrono::milliseconds timeout, HallAnswer &answer,
               std::string &error) {
  net::io_context io;
  net::ip::tcp::resolver resolver(io);
  beast::tcp_stream stream(io);
  // The request line's path is the hall's prefix followed by the target; 11 is HTTP/1.1.
  http::request<http::string_body> request{http::verb::post, hall.prefix + target, 11};
  request.set(http::field::host, hall.host);
  request.set(http::field::content_type, "text/plain");
  if (!token.empty())
    request.set(http::field::authorization, "Bearer " + token);
  request.body() = body;
  // Sets Content-Length from the body.
  request.prepare_payload();
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  beast::error_code failure;
  bool answered = false;

  // Each step's timer bounds the whole call: the resolver's is the timer
  // below, the stream's its own.
  net::steady_timer deadline(io, timeout);
  // Only an uncancelled expiry reaches the cancels: every handler below cancels this timer when it
  // fails or finishes, and the timer's handler then sees an error and does nothing. Cancelling
  // makes the pending step complete with an error, which ends the chain.
  deadline.async_wait([&](beast::error_code code) {
    if (!code) {
      resolver.cancel();
      stream.cancel();
    }
  });
  resolver.async_resolve(
      hall.host, hall.port,
      [&](beast::error_code code, net::ip::tcp::resolver::results_type addresses) {
        if (code) {
          failure = code;
          deadline.cancel();
          return;
        }
        // The stream's expiry, set once here, covers connect, write and read together.
        stream.expires_after(timeout);
        stream.async_connect(
            addresses, [&](beast::error_code code, const net::ip::tcp::endpoint &) {
              if (code) {
                failure = code;
                deadline.cancel();
                return;
              }
              http::async_write(stream, request, [&](beast::error_code code, size_t) {
                if (code) {
                  failure = code;
                  deadline.cancel();
                  return;
                }
                http::async_read(stream, buffer, response, [&](beast::error_code code, size_t) {
                  failure = code;
                  // Any status, 4xx or 5xx included, counts as an answer; only a failed read does
                  // not.
                  answered = !code;
                  deadline.cancel();
                });
              });
            });
      });
  // Returns once no handler or timer is pending.
  io.run();
  beast::error_code ignored;
  // Errors are ignored, as when no connection was ever made.
  stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  if (!answered) {
    error = failure ? failure.message() : "no answer";
    return false;
  }
  answer.status = static_cast<int>(response.result_int());
  answer.body = std::move(response.body());
  return true;
}

namespace {

// Where the member's value starts, past its name, the colon and spaces.
size_t member_value(const std::string &json, const std::string &name) {
  std::string key = "\"" + name + "\"";
  // Every occurrence is tried: in {"error":"id","id":7} the first "\"id\"" is a value followed by
  // ',' and is skipped; the second, followed by ':', is taken.
  for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
    size_t value = at + key.size();
    while (value < json.size() && std::isspace(static_cast<unsigned char>(json[value])))
      ++value;
    if (value < json.size() && json[value] == ':') {
      ++value;
      while (value < json.size() && std::isspace(static_cast<unsigned char>(json[value])))
        ++value;
      return value;
    }
  }
  return std::string::npos;
}

} // namespace

std::optional<int64_t> json_number_member(const std::string &json, const std::string &name) {
  size_t value = member_value(json, name);
  // The value must start with a digit or '-'; strtoll stops at the first other character, so "42,"
  // gives 42.
  if (value == std::string::npos || value >= json.size() ||
      !(std::isdigit(static_cast<unsigned char>(json[value])) || json[value] == '-'))
    return std::nullopt;
  return std::strtoll(json.c_str() + value, nullptr, 10);
}

std::optional<std::string> json_string_member(const std::string &json, const std::string &name) {
  size_t value = member_value(json, name);
  if (value == std::string::npos || value >= json.size() || json[value] != '"')
    return std::nullopt;
  // The string ends at the next quote; any backslash refuses it, since escapes are not decoded and
  // an escaped quote would already have cut it short.
  size_t end = json.find('"', value + 1);
  if (end == std::string::npos)
    return std::nullopt;
  std::string text = json.substr(value + 1, end - value - 1);
  if (text.find('\\') != std::string::npos)
    return std::nullopt;
  return text;
}

} // namespace host
