// The kept games over SQLite's C interface. Opening takes the write lock
// before it reads the schema, so two servers never migrate one file at once.
#include "server/record_store.h"

#include <sqlite3.h>

#include <span>

namespace server {

namespace {

// Marks the file as this server's, so another program's database is never
// taken for one ('QSRV').
constexpr int kApplicationId = 0x51535256;

// kMigrations[v - 1] brings the schema from version v - 1 to v.
constexpr std::array<const char*, kRecordsSchemaVersion> kMigrations{
    // 1: the games, with what the report reads; a level of '' is a person.
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " ended INTEGER NOT NULL,"
    " name0 TEXT NOT NULL, name1 TEXT NOT NULL, name2 TEXT NOT NULL, name3 TEXT NOT NULL,"
    " level0 TEXT NOT NULL, level1 TEXT NOT NULL, level2 TEXT NOT NULL, level3 TEXT NOT NULL,"
    " score0 INTEGER NOT NULL, score1 INTEGER NOT NULL,"
    " result0 INTEGER NOT NULL, result1 INTEGER NOT NULL,"
    " result2 INTEGER NOT NULL, result3 INTEGER NOT NULL,"
    " record TEXT NOT NULL);"
    "CREATE INDEX games_by_end ON games (ended);",
};

// One prepared statement, finalised when it goes.
class CStatement {
 public:
  // code_ keeps the result of preparing. When preparing fails, s_ stays null and step() hands back
  // that error for the caller to report.
  CStatement(sqlite3* db, const char* sql) : code_(sqlite3_prepare_v2(db, sql, -1, &s_, nullptr)) {}
  // sqlite3_finalize does nothing with a null statement, so a failed prepare needs no special case
  // here.
  ~CStatement() { sqlite3_finalize(s_); }
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;

  void bind(int at, std::int64_t value) { sqlite3_bind_int64(s_, at, value); }
  void bind(int at, const std::string& text) {
    // SQLITE_STATIC makes SQLite read `text` in place, so the string must stay alive and unchanged
    // until step() has run; add() keeps its strings alive that long.
    sqlite3_bind_text(s_, at, text.data(), int(text.size()), SQLITE_STATIC);
  }
  // SQLITE_ROW, SQLITE_DONE or the error.
  int step() { return code_ = s_ ? sqlite3_step(s_) : code_; }
  int code() const { return code_; }
  std::int64_t integer(int column) const { return sqlite3_column_int64(s_, column); }
  std::string text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    // A NULL column gives an empty string.
    return bytes ? std::string(bytes, std::size_t(sqlite3_column_bytes(s_, column))) : "";
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  int code_;
};

// Why the database cannot be used, for the operator.
std::string reason(sqlite3* db, int code) {
  std::string why;
  // The low byte is the primary result code, so an extended code such as SQLITE_BUSY_SNAPSHOT
  // lands on SQLITE_BUSY.
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
      why = "it cannot be opened (is its folder there?)";
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      why = "it is read-only";
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      why = "another program holds it locked";
      break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      why = "it is damaged or no database";
      break;
    case SQLITE_FULL:
      why = "the disk is full";
      break;
    default:
      why = "it failed";
  }
  // With no handle, only the code's generic text is available.
  return why + " (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)) + ")";
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
  // Runs every statement in `sql` in turn and stops at the first that fails.
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) return true;
  error = reason(db, code);
  return false;
}

// The one integer `sql` gives.
bool integer(sqlite3* db, const char* sql, std::int64_t& value, std::string& error) {
  // Only the first row's first column is read.
  CStatement s(db, sql);
  if (s.step() != SQLITE_ROW) {
    error = reason(db, s.code());
    return false;
  }
  value = s.integer(0);
  return true;
}

// The schema version of a database of ours (0 for an empty one); false
// with `error` for another program's database or a newer server's.
bool readVersion(sqlite3* db, std::int64_t& version, std::string& error) {
  std::int64_t tables = 0, ours = 0, application = 0;
  // Three reads: the count of schema entries, whether schema_version exists, and the file's
  // application_id. An empty file counts as ours at version 0, but a file with any entry must have
  // both; a file with tables and no schema_version is refused.
  if (!integer(db, "SELECT count(*) FROM sqlite_master", tables, error) ||
      !integer(db, "SELECT count(*) FROM sqlite_master WHERE name = 'schema_version'", ours,
               error) ||
      !integer(db, "PRAGMA application_id", application, error))
    return false;
  if (tables > 0 && (ours == 0 || application != kApplicationId)) {
    error = "it is another program's database";
    return false;
  }
  version = 0;
  // An empty schema_version gives NULL from max(), which reads as 0.
  if (ours > 0 && !integer(db, "SELECT max(version) FROM schema_version", version, error))
    return false;
  // A file at a higher version than kRecordsSchemaVersion is refused before anything is written.
  if (version > kRecordsSchemaVersion) {
    error = "it was written by a newer server (schema version " + std::to_string(version) +
            "; this one knows up to " + std::to_string(kRecordsSchemaVersion) + ")";
    return false;
  }
  return true;
}

// Brings the schema up to date. Nothing is written before the file is
// known to be ours; the version is read again under the write lock, so two
// servers never migrate one file at once.
bool prepareSchema(sqlite3* db, bool readOnly, std::string& error) {
  std::int64_t version = 0;
  if (!readVersion(db, version, error)) return false;
  if (readOnly) {
    // A read-only opening never migrates, so it needs exactly the current version.
    if (version == kRecordsSchemaVersion) return true;
    error = "it holds no records of this server's version yet";
    return false;
  }
  // Switches to WAL mode, then BEGIN IMMEDIATE takes the write lock at once, waiting up to the
  // busy timeout. The version is read again because another server may have migrated the file
  // between the first read and the lock.
  if (!exec(db, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE;", error) ||
      !readVersion(db, version, error))
    return false;
  // A new file gets the version table and the application id in the same transaction as its first
  // migration.
  if (version == 0 && !exec(db,
                            ("CREATE TABLE schema_version (version INTEGER NOT NULL);"
                             "PRAGMA application_id=" +
                             std::to_string(kApplicationId) + ";")
                                .c_str(),
                            error))
    return false;
  // Each step runs its migration and records its version, and all of them commit together. On any
  // failure open() rolls the transaction back, so a file does not stay half migrated. From 0 with
  // kRecordsSchemaVersion 1, kMigrations[0] runs and version 1 is inserted.
  for (std::int64_t v = version + 1; v <= kRecordsSchemaVersion; ++v) {
    if (!exec(db, kMigrations[std::size_t(v - 1)], error)) return false;
    CStatement mark(db, "INSERT INTO schema_version (version) VALUES (?)");
    mark.bind(1, v);
    if (mark.step() != SQLITE_DONE) {
      error = reason(db, mark.code());
      return false;
    }
  }
  return exec(db, "COMMIT", error);
}

// No level, meaning a person, is stored as ''.
std::string levelText(const std::optional<game::BotLevel>& level) {
  return level ? game::botLevelName(*level) : "";
}

}  // namespace

std::unique_ptr<CRecordStore> CRecordStore::open(const std::string& path, std::string& error,
                                                 bool readOnly, int busyMillis) {
  sqlite3* db = nullptr;
  // A read-only opening never creates the file.
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    error = reason(db, code);
    // sqlite3_open_v2 may hand back a handle even when it fails, so the handle is closed either
    // way.
    sqlite3_close_v2(db);
    return nullptr;
  }
  // Lets later statements wait up to busyMillis for another connection's lock instead of failing
  // at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, busyMillis);
  // SQLite opens a file it may not write for reading alone, without a word.
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
    error = reason(db, SQLITE_READONLY);
    sqlite3_close_v2(db);
    return nullptr;
  }
  if (!prepareSchema(db, readOnly, error)) {
    // Ends any transaction prepareSchema may have left open; the rollback's own error is ignored.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return nullptr;
  }
  // The store owns `db` from here on, and its destructor closes it.
  return std::unique_ptr<CRecordStore>(new CRecordStore(db));
}

CRecordStore::~CRecordStore() {
  sqlite3_close_v2(db_);
}

bool CRecordStore::add(const game::stGameRecord& record, const std::string& json,
                       std::string& error) {
  CStatement insert(db_,
                    "INSERT INTO games (ended, name0, name1, name2, name3, level0, level1, level2,"
                    " level3, score0, score1, result0, result1, result2, result3, record)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const std::array<std::string, cards::kSeats> levels{
      levelText(record.seats[0].level), levelText(record.seats[1].level),
      levelText(record.seats[2].level), levelText(record.seats[3].level)};
  // Placeholders 1 to 16 follow the column list: ended, four names, four levels, two scores, four
  // results, then the record. seats, sideScore and result must yield 4, 2 and 4 values, or every
  // later value shifts.
  int at = 1;
  insert.bind(at++, record.ended);
  for (const game::stSeatRecord& seat : record.seats) insert.bind(at++, seat.name);
  for (const std::string& level : levels) insert.bind(at++, level);
  for (int score : record.sideScore) insert.bind(at++, score);
  for (int result : record.result) insert.bind(at++, result);
  insert.bind(at, json);
  if (insert.step() == SQLITE_DONE) return true;
  error = reason(db_, insert.code());
  return false;
}

std::optional<std::vector<stKeptGame>> CRecordStore::games(std::string& error) const {
  CStatement select(db_,
                    "SELECT id, ended, name0, name1, name2, name3, level0, level1, level2,"
                    " level3, score0, score1, result0, result1, result2, result3"
                    " FROM games ORDER BY id");
  std::vector<stKeptGame> games;
  // The loop ends on SQLITE_DONE or on an error; the check below tells them apart, so an error
  // part way returns nothing rather than a partial list.
  while (select.step() == SQLITE_ROW) {
    stKeptGame game;
    int column = 0;
    game.id = select.integer(column++);
    game.ended = select.integer(column++);
    for (std::string& name : game.names) name = select.text(column++);
    // Levels come back by name through parseBotLevel, the reverse of levelText.
    for (auto& level : game.levels) level = game::parseBotLevel(select.text(column++));
    for (int& score : game.score) score = int(select.integer(column++));
    for (int& result : game.result) result = int(select.integer(column++));
    games.push_back(std::move(game));
  }
  if (select.code() != SQLITE_DONE) {
    error = reason(db_, select.code());
    return std::nullopt;
  }
  return games;
}

std::optional<std::vector<std::string>> CRecordStore::recordTexts(std::string& error) const {
  // Ordered by id like games(), so the nth text goes with the nth game when nothing is added
  // between the two calls.
  CStatement select(db_, "SELECT record FROM games ORDER BY id");
  std::vector<std::string> texts;
  while (select.step() == SQLITE_ROW) texts.push_back(select.text(0));
  if (select.code() != SQLITE_DONE) {
    error = reason(db_, select.code());
    return std::nullopt;
  }
  return texts;
}

}  // namespace server
