// A long poll through the hall's routes and transport, on loopback: a wake
// still parked after its timer answered must not keep the connection.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "hall/http_client.h"
#include "hall/routes.h"

namespace {

hall::http::Response plain_error(int status) {
  hall::http::Response res;
  res.status = status;
  return res;
}

TEST(LongPoll, AWakeLeftParkedAfterItsTimerAnsweredHoldsNoConnection) {
  hall::TaskPool pool(2);
  hall::Routes routes(pool, plain_error);
  // Parked wakes are kept and never called, as those of a run whose
  // batches bring nothing its watchers wait for.
  std::mutex mutex;
  std::vector<hall::Response::Wake> parked;
  routes.Get("/poll", [&](const hall::Request &, hall::Response &res) {
    res.later(
        std::chrono::milliseconds(100),
        [](hall::Response &res) { res.set_content("nothing new\n", "text/plain"); },
        [&](hall::Response::Wake wake) {
          std::lock_guard lock(mutex);
          parked.push_back(std::move(wake));
        });
  });
  hall::http::Limits limits;
  limits.connections_per_address = 2;
  hall::http::Server transport(
      limits,
      [&](hall::http::Request request, hall::http::Reply reply) {
        routes.dispatch(transport, std::move(request), std::move(reply));
      },
      plain_error);
  std::string error;
  ASSERT_TRUE(transport.listen("127.0.0.1", 0, error)) << error;
  std::thread serving([&] { transport.run(); });
  hall::http::ServerAddress address{"127.0.0.1", std::to_string(transport.port())};

  hall::http::ClientAnswer answer;
  // Twice the connections an address may hold, one after another.
  for (int i = 0; i < 4; ++i) {
    bool answered = false;
    // A closed connection is let go within a second (the server drains
    // it first): generous.
    for (int tries = 0; tries < 50 && !answered; ++tries) {
      answered = hall::http::request(address, "GET", "/poll", "", "", std::chrono::seconds(5),
                                     answer, error) &&
                 answer.status == 200;
      if (!answered)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(answered) << "poll " << i << ": " << error;
  }
  transport.stop();
  serving.join();
}

} // namespace
