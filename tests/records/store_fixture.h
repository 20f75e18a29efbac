// Games to keep and a database file of the test's own.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "records/record_summary.h"

namespace records_test {

inline records::stRecordSummary sampleGame(int ownSeat, int ownPoints, int otherPoints,
                                           std::int64_t playedAt = 1'800'000'000) {
  records::stRecordSummary game;
  game.playedAt = playedAt;
  game.ownSeat = ownSeat;
  game.names = {"我", "东", "友", "西"};
  game.levels = {std::nullopt, game::BotLevel::kHard, std::nullopt, game::BotLevel::kEasy};
  game.ownPoints = ownPoints;
  game.otherPoints = otherPoints;
  game.result = ownPoints - otherPoints;
  return game;
}

// A fresh folder for one test's database, in the home each test process has of its own.
inline std::string freshFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

// The games in the file, counted with SQLite itself; -1 when it can not be read.
inline std::int64_t gamesIn(const std::string& path) {
  sqlite3* db = nullptr;
  std::int64_t count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM games", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return count;
}

inline void exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close_v2(db);
}

}  // namespace records_test
