// The records' database: games kept, listed and opened, the schema migrated,
// and every database it must not use left as it was.
#include "records/record_store.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "store_fixture.h"

namespace {

using records::CRecordStore;
using records::StoreProblem;
using records_test::exec;
using records_test::freshFolder;
using records_test::gamesIn;
using records_test::sampleGame;

// Reads the whole file as bytes so a bad database can be compared before and after the store
// touched it.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecordStoreTest, KeptInTheUsersDataFolder) {
  // An absolute data folder is used as given. A relative one or a null one falls back to
  // .local/share under the home, and with no home either the path is empty.
  EXPECT_EQ(records::recordsPath("/xdg/data", "/home/u"), "/xdg/data/quartet/records.sqlite");
  EXPECT_EQ(records::recordsPath("relative", "/home/u"),
            "/home/u/.local/share/quartet/records.sqlite");
  EXPECT_EQ(records::recordsPath(nullptr, "/home/u"),
            "/home/u/.local/share/quartet/records.sqlite");
  EXPECT_EQ(records::recordsPath(nullptr, nullptr), "");
}

TEST(RecordStoreTest, GamesAreKeptListedNewestFirstAndOpened) {
  // The new folder does not exist yet, so opening the store must create it.
  const std::string path = freshFolder("store-add") + "/new/records.sqlite";
  {
    CRecordStore store(path);
    ASSERT_EQ(store.problem(), StoreProblem::kNone);
    EXPECT_EQ(store.count(), 0);
    // The games are added with playedAt 1000, 3000, 2000. The list's order then proves sorting by
    // time, not by insertion.
    ASSERT_TRUE(store.add(sampleGame(0, 120, 80, 1000), R"({"first":1})"));
    ASSERT_TRUE(store.add(sampleGame(records::kWatched, 50, 150, 3000), R"({"second":2})"));
    ASSERT_TRUE(store.add(sampleGame(1, 100, 100, 2000), R"({"third":3})"));
  }
  // A second store, opened after the first is destroyed, reads the games back from the file.
  CRecordStore store(path);
  ASSERT_EQ(store.problem(), StoreProblem::kNone);
  const auto games = store.list();
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].playedAt, 3000);
  EXPECT_TRUE(games[0].watched());
  EXPECT_EQ(games[1].playedAt, 2000);
  EXPECT_EQ(games[1].ownSeat, 1);
  EXPECT_EQ(games[2].playedAt, 1000);
  EXPECT_EQ(games[2].names[2], "友");
  EXPECT_EQ(games[2].levels[1], game::BotLevel::kHard);
  EXPECT_EQ(games[2].levels[0], std::nullopt);
  // sampleGame derives the result as 120 - 80 = 40.
  EXPECT_EQ(games[2].result, 40);
  EXPECT_EQ(store.latest(2).size(), 2u);
  EXPECT_EQ(store.recordText(games[0].id), R"({"second":2})");
  EXPECT_EQ(store.recordText(games[2].id), R"({"first":1})");
  // An id with no game gives nullopt, not empty text.
  EXPECT_EQ(store.recordText(9999), std::nullopt);

  // The file is opened directly with SQLite to read back the user_version and journal mode the
  // store set.
  std::int64_t mode = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    mode = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
  }
  EXPECT_EQ(mode, records::kSchemaVersion);
}

// A database of the first layout, as an older client left it, is brought to
// the current one with its games.
TEST(RecordStoreTest, AnOlderDatabaseIsMigratedWithItsGames) {
  const std::string path = freshFolder("store-migrate") + "/records.sqlite";
  // Builds the first layout by hand, with user_version 1 and no result column. Levels are stored
  // as text, with '' for a person.
  exec(path,
       "CREATE TABLE games (id INTEGER PRIMARY KEY, played_at INTEGER NOT NULL, own_seat INTEGER "
       "NOT NULL, name0 TEXT NOT NULL, name1 TEXT NOT NULL, name2 TEXT NOT NULL, name3 TEXT NOT "
       "NULL, level0 TEXT NOT NULL, level1 TEXT NOT NULL, level2 TEXT NOT NULL, level3 TEXT NOT "
       "NULL, own_points INTEGER NOT NULL, other_points INTEGER NOT NULL, record TEXT NOT NULL);"
       "INSERT INTO games VALUES (7, 500, 2, 'a', 'b', 'c', 'd', '', 'expert', '', 'expert', 90, "
       "110, '{}');"
       "PRAGMA user_version=1; PRAGMA application_id=1364350001;");
  CRecordStore store(path);
  ASSERT_EQ(store.problem(), StoreProblem::kNone);
  const auto games = store.list();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].id, 7);
  EXPECT_EQ(games[0].levels[3], game::BotLevel::kExpert);
  // The old row has no result, so the migration must derive it: 90 own points minus 110 other
  // gives -20.
  EXPECT_EQ(games[0].result, -20);
  ASSERT_TRUE(store.add(sampleGame(0, 1, 2), "{}"));
  EXPECT_EQ(gamesIn(path), 2);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // The games_by_date index exists only if the later migration also ran on the old file.
  sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'games_by_date'", -1,
                     &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 1) << "the second migration ran";
  sqlite3_finalize(statement);
  sqlite3_close_v2(db);
}

// Makes the file unfit in one way; what it returns undoes what must be
// undone before the games are counted again.
using Spoil = std::function<std::function<void()>(const std::string& path)>;

// One way to spoil a database and what the store must report for it. The options tune the store
// for that case, such as a short busy wait or a page cap.
struct stBadDatabase {
  const char* name;
  Spoil spoil;
  StoreProblem problem;
  bool sameBytes;  // the file is left byte for byte as it was
  records::stStoreOptions options{};
};

std::function<void()> nothingToUndo() {
  return [] {};
}

// Root may write any file it may not: the file is made immutable for it.
bool setImmutable(const std::string& path, bool immutable) {
  // Opening read-only is enough for the flag ioctls. The result is false if the open or either
  // ioctl fails.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // Only the immutable bit is changed; every other flag read back is kept.
  flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

std::vector<stBadDatabase> badDatabases() {
  // The full case changes nothing in the file: its options cap the database at 8 pages, so the 64
  // KiB record cannot fit.
  return {
      {"locked by another program",
       [](const std::string& path) -> std::function<void()> {
         // The handle lives on the heap, and the returned undo owns it: it commits, closes and
         // deletes it.
         auto* db = new sqlite3*(nullptr);
         sqlite3_open(path.c_str(), db);
         // The exclusive transaction holds the file's lock while the store under test opens it.
         // busyMillis 50 keeps the store's wait for it short.
         EXPECT_EQ(sqlite3_exec(*db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         return [db] {
           sqlite3_exec(*db, "COMMIT", nullptr, nullptr, nullptr);
           sqlite3_close_v2(*db);
           delete db;
         };
       },
       StoreProblem::kLocked,
       false,
       {.busyMillis = 50}},
      {"read-only",
       [](const std::string& path) -> std::function<void()> {
         ::chmod(path.c_str(), 0444);
         // chmod alone does not stop root writing, so root also sets the immutable flag. For other
         // users immutable stays false, and undo only restores mode 0644.
         const bool immutable = ::geteuid() == 0 && setImmutable(path, true);
         EXPECT_TRUE(::geteuid() != 0 || immutable) << "root can not make the file read-only";
         return [path, immutable] {
           if (immutable) setImmutable(path, false);
           ::chmod(path.c_str(), 0644);
         };
       },
       StoreProblem::kReadOnly, true},
      {"full",
       [](const std::string&) { return nothingToUndo(); },
       StoreProblem::kFull,
       false,
       {.maxPages = 8}},
      {"damaged",
       [](const std::string& path) {
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         // Overwrites the first 44 bytes, the length of this text, where the SQLite header begins;
         // the rest of the file stays.
         file.write("this is not a database header, nor any other", 44);
         return nothingToUndo();
       },
       StoreProblem::kCorrupt, true},
      {"another program's",
       [](const std::string& path) {
         // Replaces the file with a valid SQLite database that holds only a notes table: a
         // database, but not one of the store's.
         std::filesystem::remove(path);
         exec(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');");
         return nothingToUndo();
       },
       StoreProblem::kCorrupt, true},
      {"written by a newer version",
       [](const std::string& path) {
         // A user_version of 99 is above the store's schema version. Leaving WAL for the DELETE
         // journal puts all the data in the one file whose bytes are compared.
         exec(path, "PRAGMA user_version=99; PRAGMA journal_mode=DELETE;");
         return nothingToUndo();
       },
       StoreProblem::kNewer, true},
  };
}

TEST(RecordStoreTest, ABadDatabaseIsLeftAsItWasAndTheStoreIsOff) {
  // Each case gets a fresh folder with three good games written before it is spoiled.
  for (const stBadDatabase& bad : badDatabases()) {
    SCOPED_TRACE(bad.name);
    const std::string path = freshFolder("store-bad") + "/records.sqlite";
    {
      CRecordStore good(path);
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(good.add(sampleGame(0, 10 * i, 5, i), "{}"));
    }
    ASSERT_EQ(gamesIn(path), 3);
    const std::function<void()> undo = bad.spoil(path);
    // The bytes are taken after spoiling, so the comparison covers only what the store itself did.
    const std::string bytes = bytesOf(path);
    {
      CRecordStore store(path, bad.options);
      // A big record: past the limit of a full disk however the pages fall.
      const std::string big(64 * 1024, 'x');
      // Both adds must return nullopt. The second checks that a store stays off after its first
      // failure, even for a small record.
      EXPECT_EQ(store.add(sampleGame(0, 1, 1), big), std::nullopt);
      EXPECT_EQ(store.add(sampleGame(0, 1, 1), "{}"), std::nullopt) << "off stays off";
      EXPECT_EQ(store.problem(), bad.problem);
    }
    // Only the cases marked sameBytes are compared byte for byte.
    if (bad.sameBytes) {
      EXPECT_EQ(bytesOf(path), bytes) << "left byte for byte";
    }
    // Undo runs first, so the lock is released and the flags restored before gamesIn opens the
    // file.
    undo();
    // A damaged file or another program's has no games of ours to count;
    // its bytes were kept above.
    if (bad.problem != StoreProblem::kCorrupt) {
      EXPECT_EQ(gamesIn(path), 3) << "every game kept is still there";
    }
  }
}

TEST(RecordStoreTest, AFolderThatCanNotBeMadeLeavesTheStoreOff) {
  const std::string folder = freshFolder("store-unreachable");
  // A plain file named quartet sits where the folder must be made, so making it fails.
  std::ofstream(folder + "/quartet") << "a file where the folder should be";
  CRecordStore store(folder + "/quartet/records.sqlite");
  EXPECT_EQ(store.problem(), StoreProblem::kUnreachable);
  EXPECT_EQ(store.add(sampleGame(0, 1, 1), "{}"), std::nullopt);
  EXPECT_TRUE(store.list().empty());
  // An empty path is unreachable as well.
  EXPECT_EQ(CRecordStore("").problem(), StoreProblem::kUnreachable);
}

// A database that is only read may still be listed: the replays of a
// read-only history still play.
TEST(RecordStoreTest, AReadOnlyDatabaseIsStillListed) {
  const std::string path = freshFolder("store-read") + "/records.sqlite";
  {
    CRecordStore good(path);
    ASSERT_TRUE(good.add(sampleGame(0, 60, 40), R"({"kept":1})"));
  }
  // With readOnly set, the store reports no problem and still lists and opens records. add returns
  // nullopt, and the file keeps its one game.
  CRecordStore store(path, {.readOnly = true});
  EXPECT_EQ(store.problem(), StoreProblem::kNone);
  ASSERT_EQ(store.list().size(), 1u);
  EXPECT_EQ(store.recordText(store.list()[0].id), R"({"kept":1})");
  EXPECT_EQ(store.add(sampleGame(0, 1, 1), "{}"), std::nullopt);
  EXPECT_EQ(gamesIn(path), 1);
}

}  // namespace
