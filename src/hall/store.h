// The hall's database: submissions wait in a queue table until a worker
// claims one (for a lease: a worker that dies loses its claim when the lease
// runs out), and a verified submission leaves one entry for each game its
// replay played. Every write is one transaction.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hall {

struct Entry {
  int64_t id = 0, submission = 0;
  int game = 0; // the game's place in its run, from 0
  std::string program, name;
  int64_t score = 0, missions = 0, ticks = 0;
  bool finished = true, assisted = false;
  int64_t created = 0; // seconds since 1970
  int64_t rank = 0;    // among the entries of its program, from 1
};

struct Submission {
  int64_t id = 0;
  std::string recording, given_name;
};

struct SubmissionStatus {
  int64_t id = 0;
  std::string state; // queued, verifying, verified, rejected
  int error_status = 0;
  std::string error;
  std::vector<Entry> entries;
};

class Store {
public:
  virtual ~Store() = default;
  // The submission of a recording with this hash: a new one in the queue, or
  // the one already there.
  virtual int64_t enqueue(const std::string &hash, const std::string &recording,
                          const std::string &given_name, int64_t now) = 0;
  // The oldest submission queued or whose lease has run out, claimed by
  // `worker` until now + lease.
  virtual std::optional<Submission> claim(const std::string &worker, int64_t now,
                                          int64_t lease) = 0;
  // Ends a claim with its entries (verified) or an error (rejected). False
  // when the claim was no longer this worker's: nothing is written.
  virtual bool complete(int64_t id, const std::string &worker, const std::vector<Entry> &games,
                        int64_t now) = 0;
  virtual bool reject(int64_t id, const std::string &worker, int status,
                      const std::string &error) = 0;
  virtual std::optional<SubmissionStatus> status(int64_t id) = 0;
  // The best entries of a program, best first, ranked.
  virtual std::vector<Entry> best(const std::string &program, int limit) = 0;
  virtual std::vector<std::string> programs() = 0;
  virtual std::optional<std::string> recording(int64_t id) = 0;
};

// "sqlite:PATH" or "postgresql://..."; throws std::runtime_error with the
// reason when the database cannot be opened.
std::unique_ptr<Store> open_store(const std::string &url);
std::unique_ptr<Store> open_sqlite_store(const std::string &path);
std::unique_ptr<Store> open_postgres_store(const std::string &url);

} // namespace hall
