// Finished games to keep, and database files of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "game/bot.h"
#include "game/record.h"
#include "game/record_json.h"
#include "game/seat_view.h"

namespace records_test {

// A whole game at the normal level on the deal of `seed`, people in seats 0
// and 2 and computer players of `level` in seats 1 and 3.
inline game::stGameRecord finishedGame(std::uint64_t seed,
                                       game::BotLevel level = game::BotLevel::kHard) {
  std::mt19937_64 rng(seed);
  game::stGame game = game::stGame::deal(rng);
  game::stGameRecord record = game::stGameRecord::of(game);
  record.seats[0].name = "甲";
  record.seats[1].name = "电脑1";
  record.seats[1].level = level;
  record.seats[2].name = "乙";
  record.seats[3].name = "电脑3";
  record.seats[3].level = level;
  record.ended = 1'800'000'000 + std::int64_t(seed);
  std::int64_t millis = 0;
  while (!game.over) {
    cards::CardList choice = game::chooseBotPlay(game::botViewOf(game));
    cards::sortCards(choice);
    record.play(game, choice, millis += 500);
  }
  return record;
}

inline std::string freshFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

inline std::string bytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The games in the file, counted by SQLite itself; -1 when it cannot be read.
inline std::int64_t gamesIn(const std::string& path) {
  sqlite3* db = nullptr;
  std::int64_t count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM games", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int64(statement, 0);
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
