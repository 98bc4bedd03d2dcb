// The hall's database in one SQLite file, in WAL mode: one connection
// writes, one at a time; reads each take a connection of their own.
#include <sqlite3.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "hall/store.h"

namespace hall {

namespace {

// Run as one sqlite3_exec on every open, so each statement is IF NOT EXISTS. UNIQUE (submission,
// game) is what write_entries' upsert conflicts on, and entries_rank (program, score DESC, id)
// serves both kRankCount's counts and best()'s order.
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
CREATE TABLE IF NOT EXISTS awards (
  submission INTEGER NOT NULL REFERENCES submissions (id),
  achievement TEXT NOT NULL,
  program TEXT NOT NULL,
  name TEXT NOT NULL,
  tick INTEGER NOT NULL,
  UNIQUE (submission, achievement));
CREATE INDEX IF NOT EXISTS awards_name ON awards (name);
CREATE TABLE IF NOT EXISTS splits (
  submission INTEGER NOT NULL REFERENCES submissions (id),
  place INTEGER NOT NULL,
  game INTEGER NOT NULL,
  program TEXT NOT NULL,
  part TEXT NOT NULL,
  ticks INTEGER NOT NULL,
  assisted INTEGER NOT NULL,
  UNIQUE (submission, place));
)";

// An entry's rank, from 1: an equal score ranks below the one stored first.
const char *const kRankCount =
    "1 + (SELECT COUNT(*) FROM entries o WHERE o.program = e.program AND o.score > e.score) + "
    "(SELECT COUNT(*) FROM entries o WHERE o.program = e.program AND o.score = e.score "
    "AND o.id < e.id)";

// The live mark is the submission's: read beside each entry.
const char *const kEntryColumns =
    "e.id, e.submission, e.game, e.program, e.name, e.score, e.missions, e.ticks, e.finished, "
    "e.assisted, e.created, (SELECT s.live FROM submissions s WHERE s.id = e.submission)";

// Owns one prepared statement: the constructor throws std::runtime_error with SQLite's message if
// the SQL does not compile, and the destructor finalizes it. Writes mostly use it as a temporary,
// Statement(...).bind(...).step(), which runs once and is finalized at the end of that expression.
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
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so `value` may be a temporary that is
  // gone before step().
  Statement &bind(int i, const std::string &value) {
    sqlite3_bind_text(statement_, i, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row.
  bool step() {
    // SQLITE_DONE ends the rows, or a write, with false; any other result, such as SQLITE_BUSY
    // after the busy timeout, is thrown, and an open Transaction then rolls back.
    int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
      return true;
    if (result != SQLITE_DONE)
      throw std::runtime_error(sqlite3_errmsg(db_));
    return false;
  }
  int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
  // A NULL column gives a null pointer and becomes an empty string; the length comes from
  // sqlite3_column_bytes rather than a terminator.
  std::string text(int column) {
    const unsigned char *text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char *>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
  }
  // Reads a row laid out as kEntryColumns, columns 0 to 11 in that order; rank is not among them
  // and is left for the caller to set.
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
    e.live = integer(11) != 0;
    return e;
  }

private:
  sqlite3 *db_;
  sqlite3_stmt *statement_ = nullptr;
};

// Columns added after the first release, for databases made before them.
const char *const kAddedColumns[][2] = {
    {"first_program", "TEXT NOT NULL DEFAULT ''"}, {"address", "TEXT NOT NULL DEFAULT ''"},
    {"ticks", "INTEGER NOT NULL DEFAULT 0"},       {"unlisted", "INTEGER NOT NULL DEFAULT 0"},
    {"live", "INTEGER NOT NULL DEFAULT 0"},
};

const char *const kAddedIndexes = R"(
CREATE INDEX IF NOT EXISTS submissions_address ON submissions (address, state);
)";

// sqlite3_open can hand back a handle even when it fails, so it is closed before throwing; a null
// handle means SQLite could not allocate one.
sqlite3 *open_connection(const std::string &path) {
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path + ": " + reason);
  }
  // Another process's write: waited for, by the one connection that writes.
  sqlite3_busy_timeout(db, 10000);
  return db;
}

// sqlite3_exec runs every statement in `sql` in turn, which kSchema needs; on failure SQLite's
// message is copied, freed, then thrown.
void exec(sqlite3 *db, const char *sql) {
  char *error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string reason = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(reason);
  }
}

// One connection writes, under the store's write mutex; reads take a
// connection of their own from a pool and no mutex, so that in WAL mode they
// go on while a write (this process's or another's) holds the file's lock.
class SqliteStore : public Store {
public:
  // The order matters: kSchema creates the tables, add_columns brings an older submissions table
  // up to date, and only then can kAddedIndexes index the added address column.
  explicit SqliteStore(const std::string &path) : path_(path), db_(open_connection(path)) {
    exec(db_, kSchema);
    add_columns();
    exec(db_, kAddedIndexes);
  }
  ~SqliteStore() override {
    for (sqlite3 *db : idle_readers_)
      sqlite3_close(db);
    sqlite3_close(db_);
  }

  // Under mutex_ and one IMMEDIATE transaction, so the hash lookup, the quota sum and the insert
  // see no write in between, from this process or another.
  int64_t enqueue(const NewSubmission &s, int64_t max_queued_ticks, int64_t now) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement existing(db_, "SELECT id, state, error_status FROM submissions WHERE hash = ?1");
    // A hash already stored skips the quota: it is requeued only when rejected with status 500 or
    // still playing, and in every other state its id is returned with nothing changed.
    if (existing.bind(1, s.hash).step()) {
      int64_t id = existing.integer(0);
      if (existing.text(1) == "rejected" && existing.integer(2) == 500)
        Statement(db_, "UPDATE submissions SET state = 'queued', worker = '', lease_until = 0, "
                       "error_status = 0, error = '' WHERE id = ?1")
            .bind(1, id)
            .step();
      // A live run's, played until now: its whole recording is verified.
      if (existing.text(1) == "playing")
        Statement(db_, "UPDATE submissions SET state = 'queued', recording = ?2, given_name = ?3, "
                       "first_program = ?4, ticks = ?5, live = ?6 WHERE id = ?1")
            .bind(1, id)
            .bind(2, s.recording)
            .bind(3, s.given_name)
            .bind(4, s.first_program)
            .bind(5, s.ticks)
            .bind(6, int64_t{s.live})
            .step();
      transaction.commit();
      return id;
    }
    // Only queued and verifying rows count toward the address's quota. With max_queued_ticks 1000,
    // 800 already queued and a new recording of 300 ticks, 1100 > 1000 and 0 is returned.
    Statement queued(db_, "SELECT COALESCE(SUM(ticks), 0) FROM submissions "
                          "WHERE address = ?1 AND state IN ('queued', 'verifying')");
    queued.bind(1, s.address).step();
    // Returning without commit lets Transaction's destructor roll back, so nothing is stored.
    if (queued.integer(0) + s.ticks > max_queued_ticks)
      return 0;
    Statement(db_, "INSERT INTO submissions (hash, recording, given_name, first_program, "
                   "address, ticks, submitted, live) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bind(1, s.hash)
        .bind(2, s.recording)
        .bind(3, s.given_name)
        .bind(4, s.first_program)
        .bind(5, s.address)
        .bind(6, s.ticks)
        .bind(7, now)
        .bind(8, int64_t{s.live})
        .step();
    // Read on the writing connection before commit, while mutex_ is held, so it is this insert's
    // id.
    int64_t id = sqlite3_last_insert_rowid(db_);
    transaction.commit();
    return id;
  }

  // The select and the update share one transaction, so two workers, or two servers on one file,
  // never both claim the same row.
  std::optional<Submission> claim(const std::string &worker, int64_t now, int64_t lease) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    // A queued row is due once lease_until <= now (release sets it to retry_at; new rows have 0);
    // a verifying row is taken back only once its lease is strictly past. After release with
    // retry_at 500, a claim at now 499 skips the row and one at 500 takes it.
    Statement select(db_, "SELECT id, recording, given_name, live FROM submissions "
                          "WHERE (state = 'queued' AND lease_until <= ?1) "
                          "OR (state = 'verifying' AND lease_until < ?1) "
                          "ORDER BY id LIMIT 1");
    if (!select.bind(1, now).step())
      return std::nullopt;
    Submission submission{select.integer(0), select.text(1), select.text(2),
                          select.integer(3) != 0};
    Statement(db_, "UPDATE submissions SET state = 'verifying', worker = ?1, "
                   "lease_until = ?2, attempts = attempts + 1 WHERE id = ?3")
        .bind(1, worker)
        .bind(2, now + lease)
        .bind(3, submission.id)
        .step();
    transaction.commit();
    return submission;
  }

  // unlisted is overwritten, not added to; entries are written only once the claim is confirmed as
  // this worker's.
  bool complete(int64_t id, const std::string &worker, const std::vector<Entry> &games,
                int64_t unlisted, int64_t now) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement(db_, "UPDATE submissions SET state = 'verified', verifications = verifications + 1, "
                   "unlisted = ?3 WHERE id = ?1 AND worker = ?2 AND state = 'verifying'")
        .bind(1, id)
        .bind(2, worker)
        .bind(3, unlisted)
        .step();
    // Zero rows changed means the row is no longer verifying under this worker; returning false
    // leaves the transaction to roll back.
    if (sqlite3_changes(db_) != 1)
      return false;
    write_entries(id, games, now);
    transaction.commit();
    return true;
  }

  // The submission row is made or updated in state playing, which claim never selects, and its
  // entries are rewritten with write_entries.
  int64_t enter_playing(const NewSubmission &s, const std::vector<Entry> &entries, int64_t unlisted,
                        int64_t now) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement existing(db_, "SELECT id, state, unlisted + (SELECT COUNT(*) FROM entries e "
                            "WHERE e.submission = s.id) FROM submissions s WHERE hash = ?1");
    // Progress is counted in games seen: entries plus unlisted. With 2 entries and 1 unlisted
    // stored, a call with 3 entries and 0 unlisted writes nothing, while 3 entries and 1 unlisted
    // updates the row.
    int64_t games = static_cast<int64_t>(entries.size()) + unlisted;
    int64_t id = 0;
    if (existing.bind(1, s.hash).step()) {
      id = existing.integer(0);
      // A row no longer playing is left alone, as is one already written with as many games; the
      // early return rolls back the empty transaction.
      if (existing.text(1) != "playing" || existing.integer(2) >= games)
        return id;
      Statement(db_, "UPDATE submissions SET recording = ?2, ticks = ?3, live = ?4, "
                     "unlisted = ?5 WHERE id = ?1")
          .bind(1, id)
          .bind(2, s.recording)
          .bind(3, s.ticks)
          .bind(4, int64_t{s.live})
          .bind(5, unlisted)
          .step();
    } else {
      Statement(db_, "INSERT INTO submissions (hash, recording, given_name, first_program, "
                     "address, ticks, submitted, live, unlisted, state) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'playing')")
          .bind(1, s.hash)
          .bind(2, s.recording)
          .bind(3, s.given_name)
          .bind(4, s.first_program)
          .bind(5, s.address)
          .bind(6, s.ticks)
          .bind(7, now)
          .bind(8, int64_t{s.live})
          .bind(9, unlisted)
          .step();
      id = sqlite3_last_insert_rowid(db_);
    }
    write_entries(id, entries, now);
    transaction.commit();
    return id;
  }

  // Like complete, it writes only while the claim is this worker's; the delete of entries follows
  // in the same transaction, only if the state changed.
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
    if (mine) // a live run's games entered while it was played
      Statement(db_, "DELETE FROM entries WHERE submission = ?1").bind(1, id).step();
    transaction.commit();
    return mine;
  }

  // The row returns to queued with no worker, and lease_until becomes the earliest time claim will
  // take it again. False, with nothing changed, if the claim is no longer this worker's.
  bool release(int64_t id, const std::string &worker, int64_t retry_at) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement(db_, "UPDATE submissions SET state = 'queued', worker = '', lease_until = ?1 "
                   "WHERE id = ?2 AND worker = ?3 AND state = 'verifying'")
        .bind(1, retry_at)
        .bind(2, id)
        .bind(3, worker)
        .step();
    bool mine = sqlite3_changes(db_) == 1;
    transaction.commit();
    return mine;
  }

  // Reads take a pooled connection and no mutex, so in WAL mode they see the last committed state
  // while a write is under way.
  std::optional<SubmissionStatus> status(int64_t id) override {
    Reader reader(*this);
    Statement select(reader.db, "SELECT state, error_status, error, unlisted "
                                "FROM submissions WHERE id = ?1");
    if (!select.bind(1, id).step())
      return std::nullopt;
    SubmissionStatus status{
        id, select.text(0), static_cast<int>(select.integer(1)), select.text(2), {}, 0};
    status.unlisted = select.integer(3);
    // Every rank in this one query: each a count of the better entries of
    // its program, two ranges of the rank index (a window over the whole
    // program, sorted, costs ten times more).
    Statement entries(reader.db, (std::string("SELECT ") + kEntryColumns + ", " + kRankCount +
                                  " FROM entries e WHERE submission = ?1 ORDER BY game")
                                     .c_str());
    entries.bind(1, id);
    while (entries.step()) {
      Entry e = entries.entry();
      // Column 12 is kRankCount, after the twelve kEntryColumns. With scores 90 (id 3), 80 (id 5)
      // and 80 (id 7), entry 7 ranks 1 + 1 (the 90) + 1 (the earlier 80) = 3.
      e.rank = entries.integer(12);
      status.entries.push_back(e);
    }
    return status;
  }

  // ORDER BY score DESC, id follows kRankCount's tie rule, so numbering the rows from 1 gives the
  // ranks status() would compute for them.
  std::vector<Entry> best(const std::string &program, int limit) override {
    Reader reader(*this);
    Statement select(reader.db,
                     (std::string("SELECT ") + kEntryColumns +
                      " FROM entries e WHERE program = ?1 ORDER BY score DESC, id LIMIT ?2")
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
    Reader reader(*this);
    Statement select(reader.db, "SELECT DISTINCT program FROM entries ORDER BY program");
    std::vector<std::string> names;
    while (select.step())
      names.push_back(select.text(0));
    return names;
  }

  std::optional<std::string> recording(int64_t id) override {
    return text_of(id, "SELECT recording FROM submissions WHERE id = ?1");
  }

  std::optional<std::string> first_program(int64_t id) override {
    return text_of(id, "SELECT first_program FROM submissions WHERE id = ?1");
  }

  // Replaces rather than adds: the submission's awards and splits are deleted and written anew in
  // one transaction, so a second verification leaves one set.
  void save_awards(int64_t id, const std::vector<Award> &awards,
                   const std::vector<RunSplit> &splits) override {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    Statement(db_, "DELETE FROM awards WHERE submission = ?1").bind(1, id).step();
    Statement(db_, "DELETE FROM splits WHERE submission = ?1").bind(1, id).step();
    for (const Award &a : awards)
      Statement(db_, "INSERT INTO awards (submission, achievement, program, name, tick) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)")
          .bind(1, id)
          .bind(2, a.achievement)
          .bind(3, a.program)
          .bind(4, a.name)
          .bind(5, a.tick)
          .step();
    // place records each split's position in `splits` from 0; splits() reads them back ORDER BY
    // place in that same order.
    int64_t place = 0;
    for (const RunSplit &s : splits)
      Statement(db_, "INSERT INTO splits (submission, place, game, program, part, ticks, assisted) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
          .bind(1, id)
          .bind(2, place++)
          .bind(3, s.game)
          .bind(4, s.program)
          .bind(5, s.part)
          .bind(6, s.ticks)
          .bind(7, s.assisted)
          .step();
    transaction.commit();
  }

  // ?1 stands in both tests: a negative value (nullopt becomes -1) selects every submission's
  // awards, otherwise only those of that id.
  std::vector<Award> awards(std::optional<int64_t> id) override {
    Reader reader(*this);
    Statement select(reader.db, "SELECT submission, achievement, program, name, tick FROM awards "
                                "WHERE ?1 < 0 OR submission = ?1 ORDER BY submission, tick");
    select.bind(1, id.value_or(-1));
    std::vector<Award> out;
    while (select.step())
      out.push_back(Award{select.integer(0), select.text(1), select.text(2), select.text(3),
                          select.integer(4)});
    return out;
  }

  std::vector<RunSplit> splits(std::optional<int64_t> id) override {
    Reader reader(*this);
    Statement select(reader.db, "SELECT submission, game, program, part, ticks, assisted "
                                "FROM splits WHERE ?1 < 0 OR submission = ?1 "
                                "ORDER BY submission, place");
    select.bind(1, id.value_or(-1));
    std::vector<RunSplit> out;
    while (select.step())
      out.push_back(RunSplit{select.integer(0), static_cast<int>(select.integer(1)), select.text(2),
                             select.text(3), select.integer(4), select.integer(5) != 0});
    return out;
  }

private:
  // BEGIN IMMEDIATE: the write lock at once, so that two processes on one
  // file never both read and then both write.
  class Transaction {
  public:
    // BEGIN IMMEDIATE waits out another connection's write lock for up to the busy timeout, then
    // throws from exec.
    explicit Transaction(SqliteStore &store) : store_(store) {
      exec(store_.db_, "BEGIN IMMEDIATE");
    }
    // Any return or exception before commit() rolls back, so early returns in the store's methods
    // write nothing; a failed ROLLBACK is ignored rather than thrown from a destructor.
    ~Transaction() {
      if (!done_)
        sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
      exec(store_.db_, "COMMIT");
      done_ = true;
    }

  private:
    SqliteStore &store_;
    bool done_ = false;
  };

  // A read connection borrowed for one read.
  class Reader {
  public:
    // Borrows in the constructor and gives back in the destructor, so the connection returns to
    // the pool even when a Statement throws.
    explicit Reader(SqliteStore &store) : db(store.take_reader()), store_(store) {}
    Reader(const Reader &) = delete;
    ~Reader() { store_.give_back_reader(db); }
    sqlite3 *const db;

  private:
    SqliteStore &store_;
  };

  // Reuses the most recently returned connection; readers_mutex_ covers only the pool and is
  // released before a new connection is opened.
  sqlite3 *take_reader() {
    {
      std::lock_guard lock(readers_mutex_);
      if (!idle_readers_.empty()) {
        sqlite3 *db = idle_readers_.back();
        idle_readers_.pop_back();
        return db;
      }
    }
    sqlite3 *db = open_connection(path_);
    // New read connections are query_only, so a write sent through a Reader fails. The pool keeps
    // every connection it opens and grows to the most reads at once.
    exec(db, "PRAGMA query_only = ON");
    return db;
  }
  void give_back_reader(sqlite3 *db) {
    std::lock_guard lock(readers_mutex_);
    idle_readers_.push_back(db);
  }

  // The submission's entries become `games`: those it has of the same game
  // keep their id (their place among equal scores) and date, the others go.
  void write_entries(int64_t id, const std::vector<Entry> &games, int64_t now) {
    // Runs inside the caller's transaction. With entries for games 0, 1 and 2 stored and `games`
    // holding 0 and 1, game 2's entry is deleted and 0 and 1 are upserted.
    std::set<int64_t> kept;
    for (const Entry &e : games)
      kept.insert(e.game);
    std::vector<int64_t> gone;
    Statement present(db_, "SELECT game FROM entries WHERE submission = ?1");
    present.bind(1, id);
    while (present.step())
      if (!kept.count(present.integer(0)))
        gone.push_back(present.integer(0));
    for (int64_t game : gone)
      Statement(db_, "DELETE FROM entries WHERE submission = ?1 AND game = ?2")
          .bind(1, id)
          .bind(2, game)
          .step();
    // The upsert's SET leaves id and created out, so a rewritten game keeps its tie-breaking place
    // and first date; `now` dates only games new to this submission.
    for (const Entry &e : games)
      Statement(db_, "INSERT INTO entries (submission, game, program, name, score, missions, "
                     "ticks, finished, assisted, created) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
                     "ON CONFLICT (submission, game) DO UPDATE SET program = excluded.program, "
                     "name = excluded.name, score = excluded.score, missions = excluded.missions, "
                     "ticks = excluded.ticks, finished = excluded.finished, "
                     "assisted = excluded.assisted")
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
  }

  std::optional<std::string> text_of(int64_t id, const char *sql) {
    Reader reader(*this);
    Statement select(reader.db, sql);
    if (!select.bind(1, id).step())
      return std::nullopt;
    return select.text(0);
  }

  void add_columns() {
    std::set<std::string> present;
    Statement columns(db_, "PRAGMA table_info(submissions)");
    while (columns.step())
      present.insert(columns.text(1));
    for (const auto &[name, type] : kAddedColumns)
      if (!present.count(name))
        exec(db_, (std::string("ALTER TABLE submissions ADD COLUMN ") + name + " " + type).c_str());
  }

  std::string path_;
  sqlite3 *db_ = nullptr; // writes, under mutex_
  // Held for each write method's whole transaction, so only one thread uses db_ at a time.
  std::mutex mutex_;
  // Guards idle_readers_ alone; reads never take mutex_.
  std::mutex readers_mutex_;
  std::vector<sqlite3 *> idle_readers_;
};

} // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string &path) {
  return std::make_unique<SqliteStore>(path);
}

// rfind(prefix, 0) == 0 tests that url starts with prefix. "sqlite:hall.db" drops its 7-character
// prefix and opens hall.db; postgres URLs are passed whole.
std::unique_ptr<Store> open_store(const std::string &url) {
  if (url.rfind("sqlite:", 0) == 0)
    return open_sqlite_store(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return open_postgres_store(url);
  throw std::runtime_error("a database is sqlite:PATH or postgresql://...: " + url);
}

} // namespace hall
