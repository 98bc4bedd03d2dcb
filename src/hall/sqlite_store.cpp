// The hall's database in one SQLite file: one connection shared by the
// server's threads and its worker thread, one at a time.
#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "hall/store.h"

namespace hall {

namespace {

const char *const kSchema = R"(
PRAGMA journal_mode=WAL;
PRAGMA foreign_keys=ON;
CREATE TABLE IF NOT EXISTS submissions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  hash TEXT UNIQUE NOT NULL,
  recording TEXT NOT NULL,
  given_name TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'queued',
  worker TEXT NOT NULL DEFAULT '',
  lease_until INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  verifications INTEGER NOT NULL DEFAULT 0,
  error_status INTEGER NOT NULL DEFAULT 0,
  error TEXT NOT NULL DEFAULT '',
  submitted INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS submissions_queue ON submissions (state, id);
CREATE TABLE IF NOT EXISTS entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  submission INTEGER NOT NULL REFERENCES submissions (id),
  game INTEGER NOT NULL,
  program TEXT NOT NULL,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  missions INTEGER NOT NULL,
  ticks INTEGER NOT NULL,
  finished INTEGER NOT NULL,
  assisted INTEGER NOT NULL,
  created INTEGER NOT NULL,
  UNIQUE (submission, game));
CREATE INDEX IF NOT EXISTS entries_rank ON entries (program, score DESC, id);
)";

const char *const kEntryColumns =
    "id, submission, game, program, name, score, missions, ticks, finished, assisted, created";

class Statement {
public:
  Statement(sqlite3 *db, const char *sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement &bind(int i, int64_t value) {
    sqlite3_bind_int64(statement_, i, value);
    return *this;
  }
  Statement &bind(int i, const std::string &value) {
    sqlite3_bind_text(statement_, i, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row.
  bool step() {
    int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
      return true;
    if (result != SQLITE_DONE)
      throw std::runtime_error(sqlite3_errmsg(db_));
    return false;
  }
  int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string text(int column) {
    const unsigned char *text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char *>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
  }
  Entry entry() {
    Entry e;
    e.id = integer(0);
    e.submission = integer(1);
    e.game = static_cast<int>(integer(2));
    e.program = text(3);
    e.name = text(4);
    e.score = integer(5);
    e.missions = integer(6);
    e.ticks = integer(7);
    e.finished = integer(8) != 0;
    e.assisted = integer(9) != 0;
    e.created = integer(10);
    return e;
  }

private:
  sqlite3 *db_;
  sqlite3_stmt *statement_ = nullptr;
};

class SqliteStore : public Store {
public:
  explicit SqliteStore(const std::string &path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + path + ": " + reason);
    }
    sqlite3_busy_timeout(db_, 10000);
    exec(kSchema);
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  int64_t enqueue(const std::string &hash, const std::string &recording,
                  const std::string &given_name, int64_t now) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement(db_, "INSERT INTO submissions (hash, recording, given_name, submitted) "
                   "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (hash) DO NOTHING")
        .bind(1, hash)
        .bind(2, recording)
        .bind(3, given_name)
        .bind(4, now)
        .step();
    Statement select(db_, "SELECT id FROM submissions WHERE hash = ?1");
    select.bind(1, hash).step();
    int64_t id = select.integer(0);
    transaction.commit();
    return id;
  }

  std::optional<Submission> claim(const std::string &worker, int64_t now, int64_t lease) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement select(db_, "SELECT id, recording, given_name FROM submissions "
                          "WHERE state = 'queued' OR (state = 'verifying' AND lease_until < ?1) "
                          "ORDER BY id LIMIT 1");
    if (!select.bind(1, now).step())
      return std::nullopt;
    Submission submission{select.integer(0), select.text(1), select.text(2)};
    Statement(db_, "UPDATE submissions SET state = 'verifying', worker = ?1, "
                   "lease_until = ?2, attempts = attempts + 1 WHERE id = ?3")
        .bind(1, worker)
        .bind(2, now + lease)
        .bind(3, submission.id)
        .step();
    transaction.commit();
    return submission;
  }

  bool complete(int64_t id, const std::string &worker, const std::vector<Entry> &games,
                int64_t now) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement(db_, "UPDATE submissions SET state = 'verified', verifications = verifications + 1 "
                   "WHERE id = ?1 AND worker = ?2 AND state = 'verifying'")
        .bind(1, id)
        .bind(2, worker)
        .step();
    if (sqlite3_changes(db_) != 1)
      return false;
    for (const Entry &e : games)
      Statement(db_, "INSERT INTO entries (submission, game, program, name, score, missions, "
                     "ticks, finished, assisted, created) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
          .bind(1, id)
          .bind(2, e.game)
          .bind(3, e.program)
          .bind(4, e.name)
          .bind(5, e.score)
          .bind(6, e.missions)
          .bind(7, e.ticks)
          .bind(8, e.finished)
          .bind(9, e.assisted)
          .bind(10, now)
          .step();
    transaction.commit();
    return true;
  }

  bool reject(int64_t id, const std::string &worker, int status,
              const std::string &error) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement(db_, "UPDATE submissions SET state = 'rejected', error_status = ?1, error = ?2 "
                   "WHERE id = ?3 AND worker = ?4 AND state = 'verifying'")
        .bind(1, status)
        .bind(2, error)
        .bind(3, id)
        .bind(4, worker)
        .step();
    bool mine = sqlite3_changes(db_) == 1;
    transaction.commit();
    return mine;
  }

  std::optional<SubmissionStatus> status(int64_t id) override {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT state, error_status, error FROM submissions WHERE id = ?1");
    if (!select.bind(1, id).step())
      return std::nullopt;
    SubmissionStatus status{
        id, select.text(0), static_cast<int>(select.integer(1)), select.text(2), {}};
    Statement entries(db_, (std::string("SELECT ") + kEntryColumns +
                            ", (SELECT COUNT(*) FROM entries o WHERE o.program = e.program AND "
                            "(o.score > e.score OR (o.score = e.score AND o.id < e.id))) "
                            "FROM entries e WHERE submission = ?1 ORDER BY game")
                               .c_str());
    entries.bind(1, id);
    while (entries.step()) {
      Entry e = entries.entry();
      e.rank = entries.integer(11) + 1;
      status.entries.push_back(e);
    }
    return status;
  }

  std::vector<Entry> best(const std::string &program, int limit) override {
    std::lock_guard lock(mutex_);
    Statement select(db_, (std::string("SELECT ") + kEntryColumns +
                           " FROM entries WHERE program = ?1 ORDER BY score DESC, id LIMIT ?2")
                              .c_str());
    select.bind(1, program).bind(2, limit);
    std::vector<Entry> entries;
    while (select.step()) {
      entries.push_back(select.entry());
      entries.back().rank = static_cast<int64_t>(entries.size());
    }
    return entries;
  }

  std::vector<std::string> programs() override {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT DISTINCT program FROM entries ORDER BY program");
    std::vector<std::string> names;
    while (select.step())
      names.push_back(select.text(0));
    return names;
  }

  std::optional<std::string> recording(int64_t id) override {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT recording FROM submissions WHERE id = ?1");
    if (!select.bind(1, id).step())
      return std::nullopt;
    return select.text(0);
  }

private:
  // BEGIN IMMEDIATE: the write lock at once, so that two processes on one
  // file never both read and then both write.
  class Transaction {
  public:
    explicit Transaction(SqliteStore &store) : store_(store) { store_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
      if (!done_)
        sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
      store_.exec("COMMIT");
      done_ = true;
    }

  private:
    SqliteStore &store_;
    bool done_ = false;
  };

  void exec(const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string reason = error ? error : "unknown error";
      sqlite3_free(error);
      throw std::runtime_error(reason);
    }
  }

  sqlite3 *db_ = nullptr;
  std::mutex mutex_;
};

} // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string &path) {
  return std::make_unique<SqliteStore>(path);
}

std::unique_ptr<Store> open_store(const std::string &url) {
  if (url.rfind("sqlite:", 0) == 0)
    return open_sqlite_store(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return open_postgres_store(url);
  throw std::runtime_error("a database is sqlite:PATH or postgresql://...: " + url);
}

} // namespace hall
