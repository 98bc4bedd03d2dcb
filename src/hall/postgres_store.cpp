// The hall's database on a PostgreSQL server, which any number of servers
// and workers share: a claim takes the oldest free submission with
// FOR UPDATE SKIP LOCKED, so that two workers never wait on one row.
// Each thread takes a connection from a small pool.
#include <libpq-fe.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "hall/store.h"

namespace hall {

namespace {

// kSchema is split on ';' by statements() and run one statement at a time on every start; IF NOT
// EXISTS makes each one a no-op once done. The unique hash lets a recording's submission be found
// again. The unique (submission, game) pair lets write_entries update an entry in place. Lines of
// a live run are keyed by (run, seq).
const char *const kSchema = R"(
CREATE TABLE IF NOT EXISTS submissions (
  id BIGSERIAL PRIMARY KEY,
  hash TEXT UNIQUE NOT NULL,
  recording TEXT NOT NULL,
  given_name TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'queued',
  worker TEXT NOT NULL DEFAULT '',
  lease_until BIGINT NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  verifications INTEGER NOT NULL DEFAULT 0,
  error_status INTEGER NOT NULL DEFAULT 0,
  error TEXT NOT NULL DEFAULT '',
  submitted BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS submissions_queue ON submissions (state, id);
CREATE TABLE IF NOT EXISTS entries (
  id BIGSERIAL PRIMARY KEY,
  submission BIGINT NOT NULL REFERENCES submissions (id),
  game INTEGER NOT NULL,
  program TEXT NOT NULL,
  name TEXT NOT NULL,
  score BIGINT NOT NULL,
  missions BIGINT NOT NULL,
  ticks BIGINT NOT NULL,
  finished BOOLEAN NOT NULL,
  assisted BOOLEAN NOT NULL,
  created BIGINT NOT NULL,
  UNIQUE (submission, game));
CREATE INDEX IF NOT EXISTS entries_rank ON entries (program, score DESC, id);
CREATE TABLE IF NOT EXISTS live_runs (
  id BIGSERIAL PRIMARY KEY,
  token_hash TEXT NOT NULL,
  opening TEXT NOT NULL,
  first_program TEXT NOT NULL,
  address TEXT NOT NULL,
  given_name TEXT NOT NULL,
  started_ms BIGINT NOT NULL,
  last_batch_ms BIGINT NOT NULL,
  through BIGINT NOT NULL DEFAULT 0,
  have BIGINT NOT NULL DEFAULT 0,
  live_mark BOOLEAN NOT NULL DEFAULT true,
  ended BOOLEAN NOT NULL DEFAULT false,
  submission BIGINT NOT NULL DEFAULT 0,
  score BIGINT,
  missions BIGINT,
  games BIGINT NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS live_runs_playing ON live_runs (ended, address);
CREATE TABLE IF NOT EXISTS live_lines (
  run BIGINT NOT NULL REFERENCES live_runs (id),
  seq BIGINT NOT NULL,
  line TEXT NOT NULL,
  PRIMARY KEY (run, seq));
CREATE TABLE IF NOT EXISTS awards (
  submission BIGINT NOT NULL REFERENCES submissions (id),
  achievement TEXT NOT NULL,
  program TEXT NOT NULL,
  name TEXT NOT NULL,
  tick BIGINT NOT NULL,
  UNIQUE (submission, achievement));
CREATE INDEX IF NOT EXISTS awards_name ON awards (name);
CREATE TABLE IF NOT EXISTS splits (
  submission BIGINT NOT NULL REFERENCES submissions (id),
  place INTEGER NOT NULL,
  game INTEGER NOT NULL,
  program TEXT NOT NULL,
  part TEXT NOT NULL,
  ticks BIGINT NOT NULL,
  assisted INTEGER NOT NULL,
  UNIQUE (submission, place));
)";

// A PostgreSQL array literal of `texts`: {"a","b\"c"}.
std::string text_array(const std::vector<std::string> &texts) {
  // Each element is put between double quotes, with quotes and backslashes escaped by a backslash.
  // An empty vector gives "{}".
  std::string array = "{";
  for (const std::string &text : texts) {
    if (array.size() > 1)
      array += ',';
    array += '"';
    for (char c : text) {
      if (c == '"' || c == '\\')
        array += '\\';
      array += c;
    }
    array += '"';
  }
  return array + "}";
}

// The column order here is the one live_row reads by index, 0 to 15, so the two must change
// together. Booleans are cast to int so that integer() reads 0 or 1.
const char *const kLiveColumns = "id, token_hash, opening, first_program, address, given_name, "
                                 "started_ms, last_batch_ms, through, have, live_mark::int, "
                                 "ended::int, submission, score, missions, games";

// Columns added after the first release, for databases made before them.
// Added only when missing: ALTER TABLE locks the table whole even when the
// column is there, which would stall (or deadlock with) the servers and
// workers already running on it.
const char *const kAddedColumns[][2] = {
    {"first_program", "TEXT NOT NULL DEFAULT ''"}, {"address", "TEXT NOT NULL DEFAULT ''"},
    {"ticks", "BIGINT NOT NULL DEFAULT 0"},        {"unlisted", "BIGINT NOT NULL DEFAULT 0"},
    {"live", "INTEGER NOT NULL DEFAULT 0"},
};

// The same for live runs.
const char *const kAddedLiveColumns[][2] = {
    {"score", "BIGINT"},
    {"missions", "BIGINT"},
    {"games", "BIGINT NOT NULL DEFAULT 0"},
};

// The address index is created after the columns are added, not in kSchema. On an older database
// the address column exists only once kAddedColumns has added it.
const char *const kAddedIndexes = R"(
CREATE INDEX IF NOT EXISTS submissions_address ON submissions (address, state);
)";

// An entry's rank, from 1: an equal score ranks below the one stored first.
const char *const kRankCount =
    "1 + (SELECT COUNT(*) FROM entries o WHERE o.program = e.program AND o.score > e.score) + "
    "(SELECT COUNT(*) FROM entries o WHERE o.program = e.program AND o.score = e.score "
    "AND o.id < e.id)";

// The live mark is the submission's: read beside each entry.
const char *const kEntryColumns =
    "e.id, e.submission, e.game, e.program, e.name, e.score, e.missions, e.ticks, "
    "e.finished::int, e.assisted::int, e.created, "
    "(SELECT s.live FROM submissions s WHERE s.id = e.submission)";

// Owns one PGresult and clears it when destroyed. Copying is deleted, so the result is cleared
// exactly once.
class Result {
public:
  explicit Result(PGresult *result) : result_(result) {}
  Result(const Result &) = delete;
  ~Result() { PQclear(result_); }
  int rows() const { return PQntuples(result_); }
  // libpq gives "" for a NULL value. integer() would then throw from stoll, so nullable columns
  // must be tested with null() first, as live_row does for score and missions.
  std::string text(int row, int column) const { return PQgetvalue(result_, row, column); }
  int64_t integer(int row, int column) const { return std::stoll(text(row, column)); }
  // PQcmdTuples gives the affected row count as text, or "" for commands without one, which atoi
  // turns into 0. The guarded updates compare this count with 1.
  int changed() const { return std::atoi(PQcmdTuples(result_)); }
  bool null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  // Reads the columns in kEntryColumns' order. Column 11 is the submission's live flag from the
  // subquery. rank is left for the caller, which reads it from its own column or from the row's
  // position.
  Entry entry(int row) const {
    Entry e;
    e.id = integer(row, 0);
    e.submission = integer(row, 1);
    e.game = static_cast<int>(integer(row, 2));
    e.program = text(row, 3);
    e.name = text(row, 4);
    e.score = integer(row, 5);
    e.missions = integer(row, 6);
    e.ticks = integer(row, 7);
    e.finished = integer(row, 8) != 0;
    e.assisted = integer(row, 9) != 0;
    e.created = integer(row, 10);
    e.live = integer(row, 11) != 0;
    return e;
  }

private:
  PGresult *result_;
};

// Connection's constructor, destructor and renew call take, give_back and connect, which are
// defined after Connection.
class PostgresStore;

// The connection itself failed (the server restarted, the network broke):
// another connection may do what this one could not.
class BrokenConnection : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The database's own words, on one line.
std::string reason_of(PGconn *conn, const PGresult *result) {
  // Prefers the result's own message and falls back to the connection's. Trailing newlines and
  // spaces are cut, and inner newlines and tabs become spaces, so the reason fits on one log line.
  std::string reason = result ? PQresultErrorMessage(result) : "";
  if (reason.empty())
    reason = PQerrorMessage(conn);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  for (char &c : reason)
    if (c == '\n' || c == '\t')
      c = ' ';
  return reason.empty() ? "the database gave no reason" : reason;
}

// A connection borrowed from the pool for one operation.
class Connection {
public:
  // Takes a connection from the pool on construction and gives it back on destruction, also when
  // an exception unwinds. After a renew, the renewed connection is the one given back.
  Connection(PostgresStore &store);
  Connection(const Connection &) = delete;
  ~Connection();
  // Parameters travel apart from the SQL text as text values ($1, $2...), so no value is ever
  // quoted into a statement. Results come back in text format.
  Result run(const char *sql, const std::vector<std::string> &params = {}) {
    std::vector<const char *> values;
    for (const std::string &p : params)
      values.push_back(p.c_str());
    PGresult *result = PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0);
    ExecStatusType status = PQresultStatus(result);
    // Any status but command or tuples OK throws. If the connection itself is no longer OK, the
    // exception is BrokenConnection, which with_connection retries once; otherwise it is a plain
    // runtime_error that reaches the caller.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      std::string reason = reason_of(conn_, result);
      // No Result owns this PGresult yet, so it is cleared here before the throw.
      PQclear(result);
      if (PQstatus(conn_) != CONNECTION_OK)
        throw BrokenConnection(reason);
      throw std::runtime_error(reason);
    }
    return Result(result);
  }
  // After a BrokenConnection: connected again, or a new connection.
  void renew();

private:
  PostgresStore &store_;
  PGconn *conn_;
};

// BEGIN at its start, ROLLBACK unless committed.
class Transaction {
public:
  // BEGIN runs in the constructor. The destructor runs ROLLBACK unless commit succeeded. A failing
  // rollback, as on a broken connection, is swallowed, since a throw from a destructor during
  // unwinding would end the process.
  explicit Transaction(Connection &c) : c_(c) { c_.run("BEGIN"); }
  ~Transaction() {
    if (!done_) {
      try {
        c_.run("ROLLBACK");
      } catch (const std::exception &) {
      }
    }
  }
  void commit() {
    // done_ is set only after COMMIT returns. If COMMIT throws, the destructor still tries
    // ROLLBACK.
    c_.run("COMMIT");
    done_ = true;
  }

private:
  Connection &c_;
  bool done_ = false;
};

// One object serves as both the Store and the LiveStore (live() returns this). All of its
// operations go through with_connection and its connection pool.
class PostgresStore : public Store, public LiveStore {
public:
  explicit PostgresStore(const std::string &url) : url_(url) {
    // The schema is set up in one transaction. The advisory lock taken below lasts until this
    // transaction commits.
    Connection c(*this);
    // Two processes starting at once may both create: one lock orders them.
    Transaction t(c);
    // Takes a transaction-level advisory lock on a fixed key. A second process starting at the
    // same time waits here until the first has committed its schema.
    c.run("SELECT pg_advisory_xact_lock(7301)");
    // SET LOCAL lasts only for this transaction. It hides the notices that IF NOT EXISTS
    // statements raise for things already there.
    c.run("SET LOCAL client_min_messages = warning");
    for (const std::string &statement : statements(kSchema))
      c.run(statement.c_str());
    // Reads the columns that submissions already has, so that only the missing ones are added.
    Result columns = c.run("SELECT column_name FROM information_schema.columns "
                           "WHERE table_schema = current_schema() AND table_name = 'submissions'");
    std::set<std::string> present;
    for (int row = 0; row < columns.rows(); ++row)
      present.insert(columns.text(row, 0));
    for (const auto &[name, type] : kAddedColumns)
      if (!present.count(name))
        c.run((std::string("ALTER TABLE submissions ADD COLUMN ") + name + " " + type).c_str());
    // The same check for live_runs and its added columns.
    Result live_columns =
        c.run("SELECT column_name FROM information_schema.columns "
              "WHERE table_schema = current_schema() AND table_name = 'live_runs'");
    std::set<std::string> live_present;
    for (int row = 0; row < live_columns.rows(); ++row)
      live_present.insert(live_columns.text(row, 0));
    for (const auto &[name, type] : kAddedLiveColumns)
      if (!live_present.count(name))
        c.run((std::string("ALTER TABLE live_runs ADD COLUMN ") + name + " " + type).c_str());
    // Runs after the columns are added, since the index needs the address column.
    for (const std::string &statement : statements(kAddedIndexes))
      c.run(statement.c_str());
    t.commit();
  }

  // Runs `operation` (one transaction, or reads) on a pooled connection;
  // on a connection that broke (a pooled one after the server restarted),
  // once more on a renewed one: the broken transaction was rolled back.
  template <class Operation> auto with_connection(Operation operation) {
    // Runs the operation at most twice. The first attempt's Transaction is destroyed during
    // unwinding, before the catch, so its work is rolled back. The second attempt's exceptions,
    // and a renew that cannot connect, reach the caller.
    Connection c(*this);
    try {
      return operation(c);
    } catch (const BrokenConnection &e) {
      std::fprintf(stderr, "kxhall: the database connection broke (%s); trying again\n", e.what());
      c.renew();
    }
    return operation(c);
  }

  PGconn *connect() {
    // PQconnectdb returns an object even when it fails, so that object is finished before the
    // throw.
    PGconn *conn = PQconnectdb(url_.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      std::string reason = reason_of(conn, nullptr);
      PQfinish(conn);
      throw std::runtime_error("cannot connect to the database: " + reason);
    }
    return conn;
  }
  ~PostgresStore() override {
    // Closes the connections that are idle in the pool.
    for (PGconn *conn : idle_)
      PQfinish(conn);
  }

  // Reuses the most recently returned connection. It connects a new one only when none is idle,
  // and does so outside the mutex, so a slow connect does not hold up threads giving theirs back.
  // The pool grows to the number of concurrent users and never shrinks.
  PGconn *take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        PGconn *conn = idle_.back();
        idle_.pop_back();
        return conn;
      }
    }
    return connect();
  }
  void give_back(PGconn *conn) {
    std::lock_guard lock(mutex_);
    idle_.push_back(conn);
  }

  // Returns 0 when the address's queued ticks would go past max_queued_ticks. Otherwise it returns
  // the submission's id, new or existing.
  int64_t enqueue(const NewSubmission &s, int64_t max_queued_ticks, int64_t now) override {
    return with_connection([&](Connection &c) -> int64_t {
      Transaction t(c);
      // One address's submissions one at a time, whichever server takes
      // them: its sum of ticks is then exact.
      c.run("SELECT pg_advisory_xact_lock(7302, hashtext($1))", {s.address});
      Result existing =
          c.run("SELECT id, state, error_status FROM submissions WHERE hash = $1", {s.hash});
      // Only a new hash counts against the limit. Example: 5000 ticks queued plus 2000 new is
      // 7000; with a limit of 6000 the result is 0. A recording already known goes on to get its
      // id.
      if (existing.rows() == 0) {
        Result queued = c.run("SELECT COALESCE(SUM(ticks), 0) FROM submissions "
                              "WHERE address = $1 AND state IN ('queued', 'verifying')",
                              {s.address});
        if (queued.integer(0, 0) + s.ticks > max_queued_ticks)
          return 0;
      }
      c.run("INSERT INTO submissions (hash, recording, given_name, first_program, address, "
            "ticks, submitted, live) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "
            "ON CONFLICT (hash) DO NOTHING",
            {s.hash, s.recording, s.given_name, s.first_program, s.address, std::to_string(s.ticks),
             std::to_string(now), s.live ? "1" : "0"});
      // A submission rejected with status 500 is queued again when it is sent again; other
      // rejections keep their state.
      c.run("UPDATE submissions SET state = 'queued', worker = '', lease_until = 0, "
            "error_status = 0, error = '' "
            "WHERE hash = $1 AND state = 'rejected' AND error_status = 500",
            {s.hash});
      // A live run's, played until now: its whole recording is verified.
      c.run("UPDATE submissions SET state = 'queued', recording = $2, given_name = $3, "
            "first_program = $4, ticks = $5, live = $6 WHERE hash = $1 AND state = 'playing'",
            {s.hash, s.recording, s.given_name, s.first_program, std::to_string(s.ticks),
             s.live ? "1" : "0"});
      // The row exists now, whether it was inserted here or already there.
      int64_t id = c.run("SELECT id FROM submissions WHERE hash = $1", {s.hash}).integer(0, 0);
      t.commit();
      return id;
    });
  }

  std::optional<Submission> claim(const std::string &worker, int64_t now, int64_t lease) override {
    return with_connection([&](Connection &c) -> std::optional<Submission> {
      Transaction t(c);
      // Claims the oldest row by id: a queued one whose retry time has come (lease_until up to
      // now), or a verifying one whose lease has run out. The row gets the worker, a lease until
      // now + lease and one more attempt. SKIP LOCKED passes over rows another transaction holds.
      Result r = c.run("UPDATE submissions SET state = 'verifying', worker = $1, "
                       "lease_until = $2, attempts = attempts + 1 WHERE id = ("
                       "SELECT id FROM submissions WHERE (state = 'queued' AND lease_until <= $3) "
                       "OR (state = 'verifying' AND lease_until < $3) ORDER BY id "
                       "FOR UPDATE SKIP LOCKED LIMIT 1) RETURNING id, recording, given_name, live",
                       {worker, std::to_string(now + lease), std::to_string(now)});
      t.commit();
      // r already holds the returned row, so reading it after the commit is fine.
      if (r.rows() == 0)
        return std::nullopt;
      return Submission{r.integer(0, 0), r.text(0, 1), r.text(0, 2), r.integer(0, 3) != 0};
    });
  }

  bool complete(int64_t id, const std::string &worker, const std::vector<Entry> &games,
                int64_t unlisted, int64_t now) override {
    return with_connection([&](Connection &c) {
      Transaction t(c);
      // Succeeds only for the worker that still holds the submission in 'verifying'. If the lease
      // was taken over or the submission was released, no row changes and false is returned.
      Result r = c.run("UPDATE submissions SET state = 'verified', "
                       "verifications = verifications + 1, unlisted = $3 "
                       "WHERE id = $1 AND worker = $2 AND state = 'verifying'",
                       {std::to_string(id), worker, std::to_string(unlisted)});
      // Returning here destroys the Transaction uncommitted, so the update is rolled back.
      if (r.changed() != 1)
        return false;
      write_entries(c, id, games, now);
      t.commit();
      return true;
    });
  }

  // Creates the submission in 'playing' if its hash is new. It writes entries only while the
  // submission is still playing and the new count of games (entries plus unlisted) is above the
  // stored one. The id is returned either way.
  int64_t enter_playing(const NewSubmission &s, const std::vector<Entry> &entries, int64_t unlisted,
                        int64_t now) override {
    return with_connection([&](Connection &c) -> int64_t {
      Transaction t(c);
      c.run("INSERT INTO submissions (hash, recording, given_name, first_program, address, "
            "ticks, submitted, live, state) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'playing') "
            "ON CONFLICT (hash) DO NOTHING",
            {s.hash, s.recording, s.given_name, s.first_program, s.address, std::to_string(s.ticks),
             std::to_string(now), s.live ? "1" : "0"});
      // Locked: another server's replay of the same run writes after this.
      Result r = c.run("SELECT id, state, unlisted + (SELECT COUNT(*) FROM entries e "
                       "WHERE e.submission = s.id) FROM submissions s WHERE hash = $1 FOR UPDATE",
                       {s.hash});
      int64_t id = r.integer(0, 0);
      // Example: 2 stored entries + 1 unlisted = 3, and 3 new entries + 0 unlisted = 3. That is
      // not more, so nothing is written and an equal or shorter replay never replaces games.
      if (r.text(0, 1) != "playing" ||
          r.integer(0, 2) >= static_cast<int64_t>(entries.size()) + unlisted)
        return id;
      c.run("UPDATE submissions SET recording = $2, ticks = $3, live = $4, unlisted = $5 "
            "WHERE id = $1",
            {std::to_string(id), s.recording, std::to_string(s.ticks), s.live ? "1" : "0",
             std::to_string(unlisted)});
      write_entries(c, id, entries, now);
      t.commit();
      return id;
    });
  }

  bool reject(int64_t id, const std::string &worker, int status,
              const std::string &error) override {
    return with_connection([&](Connection &c) {
      Transaction t(c);
      // Like complete, this acts only for the worker still holding the submission in 'verifying'.
      Result r = c.run("UPDATE submissions SET state = 'rejected', error_status = $1, error = $2 "
                       "WHERE id = $3 AND worker = $4 AND state = 'verifying'",
                       {std::to_string(status), error, std::to_string(id), worker});
      bool mine = r.changed() == 1;
      if (mine) // a live run's games entered while it was played
        c.run("DELETE FROM entries WHERE submission = $1", {std::to_string(id)});
      t.commit();
      return mine;
    });
  }

  bool release(int64_t id, const std::string &worker, int64_t retry_at) override {
    return with_connection([&](Connection &c) {
      Transaction t(c);
      // Puts the submission back in the queue with lease_until = retry_at. claim passes it over
      // until retry_at has come.
      Result r = c.run("UPDATE submissions SET state = 'queued', worker = '', lease_until = $1 "
                       "WHERE id = $2 AND worker = $3 AND state = 'verifying'",
                       {std::to_string(retry_at), std::to_string(id), worker});
      t.commit();
      return r.changed() == 1;
    });
  }

  std::optional<SubmissionStatus> status(int64_t id) override {
    return with_connection([&](Connection &c) -> std::optional<SubmissionStatus> {
      Result r = c.run("SELECT state, error_status, error, unlisted FROM submissions "
                       "WHERE id = $1",
                       {std::to_string(id)});
      // An unknown id gives nullopt; a known one with no entries gives an empty list.
      if (r.rows() == 0)
        return std::nullopt;
      SubmissionStatus status{id,           r.text(0, 0), static_cast<int>(r.integer(0, 1)),
                              r.text(0, 2), {},           0};
      status.unlisted = r.integer(0, 3);
      // Every rank in this one query: each a count of the better entries
      // of its program, two ranges of the rank index.
      Result entries = c.run((std::string("SELECT ") + kEntryColumns + ", " + kRankCount +
                              " FROM entries e WHERE submission = $1 ORDER BY game")
                                 .c_str(),
                             {std::to_string(id)});
      for (int row = 0; row < entries.rows(); ++row) {
        Entry e = entries.entry(row);
        // Column 12 is kRankCount. It equals the row position that best() gives: score descending,
        // then id ascending among equal scores.
        e.rank = entries.integer(row, 12);
        status.entries.push_back(e);
      }
      return std::optional(status);
    });
  }

  std::vector<Entry> best(const std::string &program, int limit) override {
    return with_connection([&](Connection &c) {
      Result r = c.run((std::string("SELECT ") + kEntryColumns +
                        " FROM entries e WHERE program = $1 ORDER BY score DESC, id LIMIT $2")
                           .c_str(),
                       {program, std::to_string(limit)});
      std::vector<Entry> entries;
      for (int row = 0; row < r.rows(); ++row) {
        entries.push_back(r.entry(row));
        // The rank is the row's place in this order, counted from 1.
        entries.back().rank = row + 1;
      }
      return entries;
    });
  }

  void save_awards(int64_t id, const std::vector<Award> &awards,
                   const std::vector<RunSplit> &splits) override {
    with_connection([&](Connection &c) {
      Transaction t(c);
      // Awards and splits are replaced as a whole, deleted and then inserted within one
      // transaction.
      c.run("DELETE FROM awards WHERE submission = $1", {std::to_string(id)});
      c.run("DELETE FROM splits WHERE submission = $1", {std::to_string(id)});
      for (const Award &a : awards)
        c.run("INSERT INTO awards (submission, achievement, program, name, tick) "
              "VALUES ($1, $2, $3, $4, $5)",
              {std::to_string(id), a.achievement, a.program, a.name, std::to_string(a.tick)});
      // place numbers the splits 0, 1, 2... in the order given, which is the order splits()
      // returns them in.
      int place = 0;
      for (const RunSplit &s : splits)
        c.run("INSERT INTO splits (submission, place, game, program, part, ticks, assisted) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7)",
              {std::to_string(id), std::to_string(place++), std::to_string(s.game), s.program,
               s.part, std::to_string(s.ticks), s.assisted ? "1" : "0"});
      t.commit();
      return true;
    });
  }

  std::vector<Award> awards(std::optional<int64_t> id) override {
    return with_connection([&](Connection &c) {
      // No id becomes -1, and "$1 < 0" then matches every row. Ids from BIGSERIAL start at 1, so a
      // given id never matches that test.
      Result r = c.run("SELECT submission, achievement, program, name, tick FROM awards "
                       "WHERE $1 < 0 OR submission = $1 ORDER BY submission, tick",
                       {std::to_string(id.value_or(-1))});
      std::vector<Award> out;
      for (int row = 0; row < r.rows(); ++row)
        out.push_back(Award{r.integer(row, 0), r.text(row, 1), r.text(row, 2), r.text(row, 3),
                            r.integer(row, 4)});
      return out;
    });
  }

  std::vector<RunSplit> splits(std::optional<int64_t> id) override {
    return with_connection([&](Connection &c) {
      Result r = c.run("SELECT submission, game, program, part, ticks, assisted FROM splits "
                       "WHERE $1 < 0 OR submission = $1 ORDER BY submission, place",
                       {std::to_string(id.value_or(-1))});
      std::vector<RunSplit> out;
      for (int row = 0; row < r.rows(); ++row)
        out.push_back(RunSplit{r.integer(row, 0), static_cast<int>(r.integer(row, 1)),
                               r.text(row, 2), r.text(row, 3), r.integer(row, 4),
                               r.integer(row, 5) != 0});
      return out;
    });
  }

  std::vector<std::string> programs() override {
    return with_connection([&](Connection &c) {
      // Only programs with at least one entry are listed, in alphabetical order.
      Result r = c.run("SELECT DISTINCT program FROM entries ORDER BY program");
      std::vector<std::string> names;
      for (int row = 0; row < r.rows(); ++row)
        names.push_back(r.text(row, 0));
      return names;
    });
  }

  std::optional<std::string> recording(int64_t id) override {
    // nullopt when no submission has this id.
    return text_of(id, "SELECT recording FROM submissions WHERE id = $1");
  }

  std::optional<std::string> first_program(int64_t id) override {
    return text_of(id, "SELECT first_program FROM submissions WHERE id = $1");
  }

  LiveStore *live() override { return this; }

  int64_t live_start(const LiveRecord &run) override {
    return with_connection([&](Connection &c) {
      return c
          .run("INSERT INTO live_runs (token_hash, opening, first_program, address, given_name, "
               "started_ms, last_batch_ms) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
               {run.token_hash, run.opening, run.first_program, run.address, run.given_name,
                std::to_string(run.started_ms), std::to_string(run.last_batch_ms)})
          .integer(0, 0);
    });
  }

  int64_t live_playing_at(const std::string &address) override {
    return with_connection([&](Connection &c) {
      // Counts only the runs of this address that are not ended.
      return c.run("SELECT COUNT(*) FROM live_runs WHERE NOT ended AND address = $1", {address})
          .integer(0, 0);
    });
  }

  std::optional<LiveRecord> live_record(int64_t id) override {
    return with_connection([&](Connection &c) -> std::optional<LiveRecord> {
      Result r =
          c.run((std::string("SELECT ") + kLiveColumns + " FROM live_runs WHERE id = $1").c_str(),
                {std::to_string(id)});
      if (r.rows() == 0)
        return std::nullopt;
      return live_row(r, 0);
    });
  }

  std::vector<std::string> live_lines(int64_t id, int64_t from, int64_t limit) override {
    return with_connection([&](Connection &c) {
      // Reads the lines with seq in [from, from + limit). Example: from 10 with limit 5 reads seq
      // 10 to 14, or fewer if the run has fewer.
      Result r = c.run("SELECT line FROM live_lines WHERE run = $1 AND seq >= $2 AND seq < $3 "
                       "ORDER BY seq",
                       {std::to_string(id), std::to_string(from), std::to_string(from + limit)});
      std::vector<std::string> lines;
      for (int row = 0; row < r.rows(); ++row)
        lines.push_back(r.text(row, 0));
      return lines;
    });
  }

  bool live_append(const LiveRecord &after, int64_t have_before,
                   const std::vector<std::string> &lines) override {
    return with_connection([&](Connection &c) {
      Transaction t(c);
      // A missing number becomes "", and NULLIF then stores NULL.
      auto optional = [](const std::optional<int64_t> &n) {
        return n ? std::to_string(*n) : std::string();
      };
      // Acts only when the stored `have` still equals have_before and the run has not ended. If
      // another append came in between, or the run was ended, no row changes, false is returned
      // and no line is written.
      Result r = c.run("UPDATE live_runs SET last_batch_ms = $3, through = $4, have = $5, "
                       "live_mark = $6, ended = $7, score = NULLIF($8, '')::bigint, "
                       "missions = NULLIF($9, '')::bigint, games = $10 "
                       "WHERE id = $1 AND have = $2 AND NOT ended",
                       {std::to_string(after.id), std::to_string(have_before),
                        std::to_string(after.last_batch_ms), std::to_string(after.through),
                        std::to_string(after.have), after.live_mark ? "true" : "false",
                        after.ended ? "true" : "false", optional(after.score),
                        optional(after.missions), std::to_string(after.games)});
      if (r.changed() != 1)
        return false;
      if (!lines.empty())
        c.run("INSERT INTO live_lines (run, seq, line) SELECT $1, $2 + o - 1, l "
              "FROM unnest($3::text[]) WITH ORDINALITY AS t (l, o)",
              {std::to_string(after.id), std::to_string(have_before), text_array(lines)});
      t.commit();
      return true;
    });
  }

  std::vector<int64_t> live_end_quiet(int64_t quiet_before_ms) override {
    return with_connection([&](Connection &c) {
      // Ends every playing run whose last batch came before the given time. It returns only the
      // ids it ended in this call.
      Result r = c.run("UPDATE live_runs SET ended = true WHERE NOT ended AND last_batch_ms < $1 "
                       "RETURNING id",
                       {std::to_string(quiet_before_ms)});
      std::vector<int64_t> ids;
      for (int row = 0; row < r.rows(); ++row)
        ids.push_back(r.integer(row, 0));
      return ids;
    });
  }

  void live_entered(int64_t id, int64_t submission) override {
    with_connection([&](Connection &c) {
      // Links the live run to its submission. A nonzero submission makes the run eligible for
      // live_forget.
      c.run("UPDATE live_runs SET submission = $2 WHERE id = $1",
            {std::to_string(id), std::to_string(submission)});
      return 0;
    });
  }

  void live_forget(int64_t before_ms) override {
    with_connection([&](Connection &c) {
      Transaction t(c);
      // Only ended runs that have a submission and are older than before_ms are forgotten. FOR
      // UPDATE holds their rows until the commit.
      Result r = c.run("SELECT id FROM live_runs WHERE ended AND submission <> 0 "
                       "AND last_batch_ms < $1 FOR UPDATE",
                       {std::to_string(before_ms)});
      if (r.rows() > 0) {
        std::string ids = "{";
        for (int row = 0; row < r.rows(); ++row) {
          if (row > 0)
            ids += ',';
          ids += r.text(row, 0);
        }
        ids += "}";
        // Lines go first because live_lines references live_runs.
        c.run("DELETE FROM live_lines WHERE run = ANY ($1::bigint[])", {ids});
        c.run("DELETE FROM live_runs WHERE id = ANY ($1::bigint[])", {ids});
      }
      t.commit();
      return 0;
    });
  }

  std::vector<LiveRecord> live_list() override {
    return with_connection([&](Connection &c) {
      Result r = c.run(
          (std::string("SELECT ") + kLiveColumns + " FROM live_runs WHERE NOT ended ORDER BY id")
              .c_str());
      std::vector<LiveRecord> runs;
      for (int row = 0; row < r.rows(); ++row) {
        runs.push_back(live_row(r, row));
        // The opening is cleared from each listed run; live_record returns it in full.
        runs.back().opening.clear();
      }
      return runs;
    });
  }

private:
  // Indexes follow kLiveColumns. score and missions stay empty when their column is NULL.
  static LiveRecord live_row(const Result &r, int row) {
    LiveRecord run;
    run.id = r.integer(row, 0);
    run.token_hash = r.text(row, 1);
    run.opening = r.text(row, 2);
    run.first_program = r.text(row, 3);
    run.address = r.text(row, 4);
    run.given_name = r.text(row, 5);
    run.started_ms = r.integer(row, 6);
    run.last_batch_ms = r.integer(row, 7);
    run.through = r.integer(row, 8);
    run.have = r.integer(row, 9);
    run.live_mark = r.integer(row, 10) != 0;
    run.ended = r.integer(row, 11) != 0;
    run.submission = r.integer(row, 12);
    if (!r.null(row, 13))
      run.score = r.integer(row, 13);
    if (!r.null(row, 14))
      run.missions = r.integer(row, 14);
    run.games = r.integer(row, 15);
    return run;
  }

  // The submission's entries become `games`: those it has of the same game
  // keep their id (their place among equal scores) and date, the others go.
  static void write_entries(Connection &c, int64_t id, const std::vector<Entry> &games,
                            int64_t now) {
    // An empty list gives "{}", and then every entry of the submission is deleted.
    std::string kept = "{";
    for (const Entry &e : games)
      kept += (kept.size() > 1 ? "," : "") + std::to_string(e.game);
    c.run("DELETE FROM entries WHERE submission = $1 AND NOT (game = ANY ($2::int[]))",
          {std::to_string(id), kept + "}"});
    // On conflict the row is updated in place, so an existing game keeps its id (its place among
    // equal scores) and its created date.
    for (const Entry &e : games)
      c.run("INSERT INTO entries (submission, game, program, name, score, missions, ticks, "
            "finished, assisted, created) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
            "ON CONFLICT (submission, game) DO UPDATE SET program = EXCLUDED.program, "
            "name = EXCLUDED.name, score = EXCLUDED.score, missions = EXCLUDED.missions, "
            "ticks = EXCLUDED.ticks, finished = EXCLUDED.finished, assisted = EXCLUDED.assisted",
            {std::to_string(id), std::to_string(e.game), e.program, e.name, std::to_string(e.score),
             std::to_string(e.missions), std::to_string(e.ticks), e.finished ? "true" : "false",
             e.assisted ? "true" : "false", std::to_string(now)});
  }

  // Reads the first column of the first row, or nullopt when no row matches.
  std::optional<std::string> text_of(int64_t id, const char *sql) {
    return with_connection([&](Connection &c) -> std::optional<std::string> {
      Result r = c.run(sql, {std::to_string(id)});
      if (r.rows() == 0)
        return std::nullopt;
      return r.text(0, 0);
    });
  }

  static std::vector<std::string> statements(const std::string &script) {
    std::vector<std::string> out;
    size_t start = 0;
    // Splits on each ';'. Text after the last ';' is dropped, as the trailing newline of the
    // scripts here is.
    for (size_t end; (end = script.find(';', start)) != std::string::npos; start = end + 1)
      out.push_back(script.substr(start, end - start));
    return out;
  }

  std::string url_;
  // Guards idle_ only; connections in use are not listed anywhere.
  std::mutex mutex_;
  std::vector<PGconn *> idle_;
};

// take may throw from connect. Then no Connection exists and nothing is given back.
Connection::Connection(PostgresStore &store) : store_(store), conn_(store.take()) {}
Connection::~Connection() {
  store_.give_back(conn_);
}

// PQreset first reconnects with the same parameters. If that fails, a new connection replaces the
// old one; connect throws when the server cannot be reached.
void Connection::renew() {
  PQreset(conn_);
  if (PQstatus(conn_) == CONNECTION_OK)
    return;
  PGconn *fresh = store_.connect();
  // The old connection is finished only after the new one is connected.
  PQfinish(conn_);
  conn_ = fresh;
}

} // namespace

std::unique_ptr<Store> open_postgres_store(const std::string &url) {
  // Construction connects and sets up the schema, so an unreachable database or a failing
  // statement throws here.
  return std::make_unique<PostgresStore>(url);
}

} // namespace hall
