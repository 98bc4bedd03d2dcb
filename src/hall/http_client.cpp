/*
 * Client side of talking to a hall: it parses the address given on the command line and makes one
 * HTTP/1.1 request per call with Beast over Asio. request builds the message, then chains resolve,
 * connect, write and read as callbacks on a private io_context. It runs that context on the
 * calling thread until the chain ends, so each call blocks. post is request with POST and no
 * authorization, and encode_query_value percent-encodes a value for a query.
 */
#include "hall/http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cctype>

namespace hall::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

std::string parse_server_address(const std::string &url, ServerAddress &address) {
  std::string rest = url;
  // Without "://" the whole text is taken as HOST[:PORT].
  size_t scheme = rest.find("://");
  if (scheme != std::string::npos) {
    if (rest.substr(0, scheme) != "http")
      return "only http:// addresses are served by a hall";
    rest = rest.substr(scheme + 3);
  }
  size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    if (rest.substr(slash) != "/")
      return "give the hall's address without a path (http://HOST:PORT), not " + url;
    rest = rest.substr(0, slash);
  }
  if (rest.find_first_of("?#@") != std::string::npos)
    return "give the hall's address as http://HOST:PORT, not " + url;
  // "[::1]:8377": the brackets keep the address's colons from the port's.
  size_t bracket = rest.rfind(']');
  size_t colon = rest.rfind(':');
  // With brackets, a last ':' before the ']' belongs to the address, so no port was given and it
  // stays "80".
  if (bracket != std::string::npos && colon < bracket)
    colon = std::string::npos;
  // Traced for "[::1]:8377": bracket is 4, colon is 5, so host is "[::1]" and port "8377", and the
  // brackets are then stripped to "::1".
  address.host = rest.substr(0, colon);
  address.port = colon == std::string::npos ? "80" : rest.substr(colon + 1);
  if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
    address.host = address.host.substr(1, address.host.size() - 2);
  // "h:" leaves an empty port and "h:x1" a non-digit one, both refused; the port's numeric range
  // is left to the connection.
  if (address.host.empty() || address.port.empty() ||
      address.port.find_first_not_of("0123456789") != std::string::npos)
    return "give the hall's address as http://HOST:PORT, not " + url;
  return "";
}

bool post(const ServerAddress &address, const std::string &target, const std::string &body,
          std::chrono::seconds timeout, ClientAnswer &answer, std::string &error) {
  return request(address, "POST", target, body, "", timeout, answer, error);
}

bool request(const ServerAddress &address, const std::string &method, const std::string &target,
             const std::string &body, const std::string &authorization,
             std::chrono::seconds timeout, ClientAnswer &answer, std::string &error) {
  net::io_context io;
  beast::tcp_stream stream(io);
  beast::flat_buffer buffer;
  bhttp::request<bhttp::string_body> request(bhttp::string_to_verb(method), target, 11);
  if (!authorization.empty())
    request.set(bhttp::field::authorization, authorization);
  // A host with a colon is an IPv6 literal and is bracketed again for the Host header, as
  // "[::1]:8377".
  bool ipv6 = address.host.find(':') != std::string::npos;
  request.set(bhttp::field::host,
              (ipv6 ? "[" + address.host + "]" : address.host) + ":" + address.port);
  // A GET gets neither body nor content type; prepare_payload then sets Content-Length from
  // whatever body there is.
  if (method != "GET") {
    request.set(bhttp::field::content_type, "text/plain");
    request.body() = body;
  }
  request.prepare_payload();
  bhttp::response<bhttp::string_body> response;
  beast::error_code result;
  // The deadline is set once and covers connect, write and read together, not each step in turn.
  stream.expires_after(timeout);
  net::ip::tcp::resolver resolver(io);
  // Each callback starts the next step; an error is stored in result and ends the chain, leaving
  // io.run() with no work. Capturing locals by reference holds because io.run() returns only after
  // the last callback.
  resolver.async_resolve(address.host, address.port, [&](beast::error_code ec, auto endpoints) {
    if (ec)
      return void(result = ec);
    stream.async_connect(endpoints, [&](beast::error_code ec, auto) {
      if (ec)
        return void(result = ec);
      bhttp::async_write(stream, request, [&](beast::error_code ec, size_t) {
        if (ec)
          return void(result = ec);
        bhttp::async_read(stream, buffer, response,
                          [&](beast::error_code ec, size_t) { result = ec; });
      });
    });
  });
  io.run();
  if (result) {
    error = result.message();
    return false;
  }
  // Any HTTP status, 4xx and 5xx included, counts as an answer; only transport failures return
  // false.
  answer.status = static_cast<int>(response.result_int());
  answer.body = std::move(response.body());
  return true;
}

std::string encode_query_value(const std::string &value) {
  static const char *const hex = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes over 0x7F non-negative for isalnum and the hex shifts: "é" (0xC3
  // 0xA9) becomes "%C3%A9".
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

} // namespace hall::http
