// The server's kept games (--records PATH): one SQLite database in WAL mode
// with a schema version table and its migrations, holding each finished
// game's record as JSON beside the columns the report reads. A database it
// cannot use is never written to: opening it fails with the reason.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/seats.h"
#include "game/record.h"

struct sqlite3;

namespace server {

// The layout this server writes; a database of a higher one is a newer
// server's and is left alone.
inline constexpr int kRecordsSchemaVersion = 1;

// What the report reads of one kept game.
struct stKeptGame {
  std::int64_t id = 0;
  std::int64_t ended = 0;  // seconds since 1970, UTC
  std::array<std::string, cards::kSeats> names;
  std::array<std::optional<game::BotLevel>, cards::kSeats> levels;  // none: a person
  std::array<int, cards::kSides> score{};
  std::array<int, cards::kSeats> result{};
};

class CRecordStore {
 public:
  // Opens `path` (creating the file, not its folder) and brings its schema
  // up to date; none, with `error` saying why, when it cannot be used. With
  // `readOnly` nothing is created, migrated or written. `busyMillis`: how long
  // to wait for another program's lock.
  static std::unique_ptr<CRecordStore> open(const std::string& path, std::string& error,
                                            bool readOnly = false, int busyMillis = 1000);
  ~CRecordStore();
  CRecordStore(const CRecordStore&) = delete;
  CRecordStore& operator=(const CRecordStore&) = delete;

  // Keeps a finished game, `json` its record's text; false with `error`.
  bool add(const game::stGameRecord& record, const std::string& json, std::string& error);
  // Every game kept, oldest first; none with `error` when they cannot be read.
  std::optional<std::vector<stKeptGame>> games(std::string& error) const;
  // The record texts kept, oldest first.
  std::optional<std::vector<std::string>> recordTexts(std::string& error) const;

 private:
  explicit CRecordStore(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace server
