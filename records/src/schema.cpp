#include "schema.h"

#include <array>

namespace records {

namespace {

constexpr std::array<const char*, 2> kMigrations{
    // 1: the games and the seats' names and levels ('' for a person).
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " played_at INTEGER NOT NULL,"
    " own_seat INTEGER NOT NULL,"
    " name0 TEXT NOT NULL, name1 TEXT NOT NULL, name2 TEXT NOT NULL, name3 TEXT NOT NULL,"
    " level0 TEXT NOT NULL, level1 TEXT NOT NULL, level2 TEXT NOT NULL, level3 TEXT NOT NULL,"
    " own_points INTEGER NOT NULL,"
    " other_points INTEGER NOT NULL,"
    " record TEXT NOT NULL);",
    // 2: the lists and figures read the newest games first.
    "CREATE INDEX games_by_date ON games (played_at DESC, id DESC);",
};

}  // namespace

std::span<const char* const> migrations() {
  return kMigrations;
}

}  // namespace records
