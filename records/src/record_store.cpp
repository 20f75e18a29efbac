// The store over SQLite's C interface.
#include "records/record_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "schema.h"
#include "statement.h"

namespace records {

namespace fs = std::filesystem;

namespace {

// Only the low byte, the primary result code, is matched, so an extended code falls under its base
// case. For example, SQLITE_BUSY_SNAPSHOT counts as kLocked, and any code not listed becomes
// kFailed.
StoreProblem problemOf(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return StoreProblem::kLocked;
    case SQLITE_READONLY:
      return StoreProblem::kReadOnly;
    case SQLITE_FULL:
      return StoreProblem::kFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return StoreProblem::kCorrupt;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return StoreProblem::kUnreachable;
    default:
      return StoreProblem::kFailed;
  }
}

// A seat with no level is stored as empty text, so each NOT NULL level column always gets a value.
std::string levelText(const std::optional<game::BotLevel>& level) {
  return level ? game::botLevelName(*level) : "";
}

// The integer a one-value statement gives, or the error code as negative.
bool readInteger(sqlite3* db, const char* sql, std::int64_t& value, int& code) {
  CStatement statement(db, sql);
  code = statement.step();
  if (code != SQLITE_ROW) return false;
  value = statement.integer(0);
  return true;
}

// These columns are read back by position in select: id is column 0, names are 3..6, levels 7..10,
// and the points 11 and 12. The record text is left out, so listing never loads whole games.
constexpr const char* kColumns =
    "id, played_at, own_seat, name0, name1, name2, name3, level0, level1, level2, level3, "
    "own_points, other_points";

}  // namespace

CRecordStore::CRecordStore(const std::string& path, stStoreOptions options) : options_(options) {
  open(path);
}

CRecordStore::~CRecordStore() {
  sqlite3_close_v2(db_);
}

// Only the first problem is kept, so a later failure cannot hide the one that closed the store.
// add refuses all work while any problem is set.
void CRecordStore::fail(int code) const {
  if (problem_ == StoreProblem::kNone) problem_ = problemOf(code);
}

void CRecordStore::open(const std::string& path) {
  std::error_code error;
  // Directories are made only for a writable store. create_directories returns false both when the
  // folder already exists and when it fails, so only a set error counts. An empty path, as
  // recordsPath gives with no home, also ends here.
  if (path.empty() || (!options_.readOnly &&
                       !fs::create_directories(fs::path(path).parent_path(), error) && error)) {
    problem_ = StoreProblem::kUnreachable;
    return;
  }
  const int flags =
      options_.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    fail(code);
    // The open call can hand back a handle even when it fails, so that handle is closed and nulled
    // before returning.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, options_.busyMillis);

  std::int64_t version = 0;
  std::int64_t application = 0;
  std::int64_t objects = 0;
  // The version, the application mark and the object count are read before anything is written, so
  // a foreign or newer file is refused untouched.
  if (!readInteger(db_, "PRAGMA user_version", version, code) ||
      !readInteger(db_, "PRAGMA application_id", application, code) ||
      !readInteger(db_, "SELECT count(*) FROM sqlite_master", objects, code)) {
    fail(code);
    return;
  }
  // Another program's database, even an empty-looking one with tables of its own.
  if ((application != 0 && application != kApplicationId) || (application == 0 && objects > 0)) {
    problem_ = StoreProblem::kCorrupt;
    return;
  }
  if (version > kSchemaVersion) {
    problem_ = StoreProblem::kNewer;
    return;
  }
  // A read-only store stops here. It changes neither the journal mode nor the schema, and it can
  // still read an older version.
  if (options_.readOnly) return;
  if (sqlite3_db_readonly(db_, "main") == 1) {
    problem_ = StoreProblem::kReadOnly;
    return;
  }

  code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                      nullptr);
  // A maxPages of 0 or less sets no page limit.
  if (code == SQLITE_OK && options_.maxPages > 0) {
    const std::string limit = "PRAGMA max_page_count=" + std::to_string(options_.maxPages);
    code = sqlite3_exec(db_, limit.c_str(), nullptr, nullptr, nullptr);
  }
  // BEGIN IMMEDIATE takes the write lock before the version is read again. A lock held elsewhere
  // waits up to busyMillis and then fails as kLocked.
  if (code == SQLITE_OK) code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    fail(code);
    return;
  }
  // Another client may have migrated it meanwhile: read the version again
  // under the write lock.
  if (!readInteger(db_, "PRAGMA user_version", version, code)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    fail(code);
    return;
  }
  code = SQLITE_OK;
  const auto steps = migrations();
  // Steps start at the stored version. A version-1 database runs only steps[1], while a new one at
  // version 0 runs steps[0] and steps[1].
  for (auto v = static_cast<std::size_t>(version); v < steps.size() && code == SQLITE_OK; ++v) {
    code = sqlite3_exec(db_, steps[v], nullptr, nullptr, nullptr);
  }
  // The version and the application mark are written in the same transaction as the tables. So a
  // new file is marked as ours only if its migrations commit.
  if (code == SQLITE_OK && version < kSchemaVersion) {
    const std::string stamp = "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                              "; PRAGMA application_id=" + std::to_string(kApplicationId) + ";";
    code = sqlite3_exec(db_, stamp.c_str(), nullptr, nullptr, nullptr);
  }
  if (code == SQLITE_OK) code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    fail(code);
  }
}

// Gives the new row's id, or nullopt when the store is closed, has a problem, or is read-only.
std::optional<std::int64_t> CRecordStore::add(const stRecordSummary& summary,
                                              const std::string& recordJson) {
  if (db_ == nullptr || problem_ != StoreProblem::kNone || options_.readOnly) return std::nullopt;
  CStatement insert(db_,
                    "INSERT INTO games (played_at, own_seat, name0, name1, name2, name3, level0, "
                    "level1, level2, level3, own_points, other_points, record) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!insert.ok()) {
    fail(insert.code());
    return std::nullopt;
  }
  insert.bind(1, summary.playedAt);
  insert.bind(2, summary.ownSeat);
  // Levels are held in a named array because bind uses SQLITE_STATIC. The text must stay alive
  // until step, so temporaries would not do.
  const std::array<std::string, cards::kSeats> levels{
      levelText(summary.levels[0]), levelText(summary.levels[1]), levelText(summary.levels[2]),
      levelText(summary.levels[3])};
  // For seat s, parameter 3+s takes its name and 7+s its level; seat 0 fills parameters 3 and 7.
  for (int s = 0; s < cards::kSeats; ++s) {
    insert.bind(3 + s, summary.names[static_cast<std::size_t>(s)]);
    insert.bind(7 + s, levels[static_cast<std::size_t>(s)]);
  }
  insert.bind(11, summary.ownPoints);
  insert.bind(12, summary.otherPoints);
  insert.bind(13, recordJson);
  const int code = insert.step();
  if (code != SQLITE_DONE) {
    fail(code);
    return std::nullopt;
  }
  return sqlite3_last_insert_rowid(db_);
}

// The where text is pasted into the SQL itself. The order matches the games_by_date index, and a
// limit of -1 means no limit in SQLite.
std::vector<stRecordSummary> CRecordStore::select(const char* where, std::int64_t limit) const {
  std::vector<stRecordSummary> games;
  if (!readable()) return games;
  const std::string sql = std::string("SELECT ") + kColumns + " FROM games " + where +
                          " ORDER BY played_at DESC, id DESC LIMIT ?";
  CStatement statement(db_, sql.c_str());
  if (!statement.ok()) {
    fail(statement.code());
    return games;
  }
  statement.bind(1, limit);
  int code = SQLITE_ROW;
  while ((code = statement.step()) == SQLITE_ROW) {
    stRecordSummary& game = games.emplace_back();
    game.id = statement.integer(0);
    game.playedAt = statement.integer(1);
    const auto seat = statement.integer(2);
    // An own_seat outside 0..3 is read back as kWatched.
    game.ownSeat = seat >= 0 && seat < cards::kSeats ? static_cast<int>(seat) : kWatched;
    for (int s = 0; s < cards::kSeats; ++s) {
      game.names[static_cast<std::size_t>(s)] = statement.text(3 + s);
      game.levels[static_cast<std::size_t>(s)] = game::parseBotLevel(statement.text(7 + s));
    }
    game.ownPoints = static_cast<int>(statement.integer(11));
    game.otherPoints = static_cast<int>(statement.integer(12));
    // The result is worked out again from the two point columns rather than stored; for example,
    // 120 and 80 give 40.
    game.result = game.ownPoints - game.otherPoints;
  }
  // On an error the rows read so far are still returned, and the problem is recorded.
  if (code != SQLITE_DONE) fail(code);
  return games;
}

std::vector<stRecordSummary> CRecordStore::list() const {
  return select("", -1);
}

std::vector<stRecordSummary> CRecordStore::latest(std::size_t count) const {
  return select("", static_cast<std::int64_t>(count));
}

// Gives nullopt both for an unknown id and for an error; only the error records a problem.
std::optional<std::string> CRecordStore::recordText(std::int64_t id) const {
  if (!readable()) return std::nullopt;
  CStatement statement(db_, "SELECT record FROM games WHERE id = ?");
  statement.bind(1, id);
  const int code = statement.step();
  if (code == SQLITE_ROW) return statement.text(0);
  if (code != SQLITE_DONE) fail(code);
  return std::nullopt;
}

std::int64_t CRecordStore::count() const {
  std::int64_t value = 0;
  int code = SQLITE_OK;
  // Any failure gives 0, and no problem is recorded here.
  if (!readable() || !readInteger(db_, "SELECT count(*) FROM games", value, code)) return 0;
  return value;
}

// XDG_DATA_HOME is used only when it is absolute; otherwise HOME is used. For example,
// HOME=/home/u gives /home/u/.local/share/quartet/records.sqlite. With neither set, the empty
// result makes open report kUnreachable.
std::string recordsPath(const char* xdgDataHome, const char* home) {
  fs::path base;
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute()) {
    base = xdgDataHome;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (base / "quartet" / "records.sqlite").string();
}

std::string findRecordsPath() {
  return recordsPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace records
