// The client's game records in one SQLite database (WAL, a schema version
// and its migrations): every game played or watched, as its summary for
// the lists and figures and its record as JSON text for a replay or an
// export. A database it can not use leaves the store off with the reason
// and is never written to, so nothing kept is lost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/record_summary.h"
#include "records/store_problem.h"

struct sqlite3;

namespace records {

// The layout of the tables this client writes; a database of a higher one is
// a newer client's and is left alone.
inline constexpr int kSchemaVersion = 2;

struct stStoreOptions {
  // How long an open or a write waits for another program's lock.
  int busyMillis = 1000;
  // A limit to the database's size in pages, 0 for none; past it a write
  // fails as on a full disk.
  std::int64_t maxPages = 0;
  // Open for reading only: nothing is created, migrated or written.
  bool readOnly = false;
};

class CRecordStore {
 public:
  // Opens (and for writing creates, migrates) the database at `path`; see
  // problem() for whether it can be used.
  explicit CRecordStore(const std::string& path, stStoreOptions options = {});
  ~CRecordStore();
  CRecordStore(const CRecordStore&) = delete;
  CRecordStore& operator=(const CRecordStore&) = delete;

  // kNone while the store can be used. Once a write fails the store stays
  // off: it writes nothing more.
  StoreProblem problem() const { return problem_; }
  bool readable() const {
    return db_ != nullptr && problem_ != StoreProblem::kCorrupt && problem_ != StoreProblem::kNewer;
  }

  // Keeps one game; its id, or none when the store is (or turns) off.
  std::optional<std::int64_t> add(const stRecordSummary& summary, const std::string& recordJson);
  // Every game kept, newest first.
  std::vector<stRecordSummary> list() const;
  // The newest `count` games, newest first.
  std::vector<stRecordSummary> latest(std::size_t count) const;
  // The record of game `id` as kept, or none.
  std::optional<std::string> recordText(std::int64_t id) const;
  std::int64_t count() const;

 private:
  void open(const std::string& path);
  void fail(int code) const;
  std::vector<stRecordSummary> select(const char* sql, std::int64_t limit) const;

  stStoreOptions options_;
  sqlite3* db_ = nullptr;
  // A read that finds the database damaged turns the store off too.
  mutable StoreProblem problem_ = StoreProblem::kNone;
};

// Where the client keeps its records: $XDG_DATA_HOME/quartet/records.sqlite,
// or ~/.local/share/quartet/records.sqlite when XDG_DATA_HOME is unset,
// empty or relative; empty when neither variable gives a folder. Either
// argument may be null.
std::string recordsPath(const char* xdgDataHome, const char* home);
std::string findRecordsPath();

}  // namespace records
