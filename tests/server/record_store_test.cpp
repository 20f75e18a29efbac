// The server's kept games: what is kept reads back, the schema is made and
// marked, and a database that cannot be used is refused with its reason and
// left as it was.
#include "server/record_store.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "records_fixture.h"

using namespace records_test;
using server::CRecordStore;

namespace {

// Opens the store and reports its error without stopping the test; it may return null, so each
// caller still asserts on the result.
std::unique_ptr<CRecordStore> openStore(const std::string& path, bool readOnly = false,
                                        int busyMillis = 1000) {
  std::string error;
  auto store = CRecordStore::open(path, error, readOnly, busyMillis);
  EXPECT_TRUE(store) << error;
  return store;
}

// Root may write any file it may not: the file is made immutable for it.
bool setImmutable(const std::string& path, bool immutable) {
  // A read-only descriptor is enough for the flag ioctls.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // The current flags are read first so that only the immutable bit changes and the others are
  // written back as they were.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  // False when the open or either ioctl fails.
  return ok;
}

}  // namespace

// The writing store is closed at the end of the inner block, before the file is opened again for
// reading.
TEST(RecordStore, KeepsEachGameWithItsColumnsAndItsRecord) {
  const std::string path = freshFolder("store-keeps") + "/records.sqlite";
  // The second game uses the easy level, so a level mixed up between games would show.
  const game::stGameRecord first = finishedGame(1), second = finishedGame(2, game::BotLevel::kEasy);
  {
    auto store = openStore(path);
    ASSERT_TRUE(store);
    for (const game::stGameRecord* record : {&first, &second}) {
      std::string error;
      EXPECT_TRUE(store->add(*record, game::writeRecordJson(*record), error)) << error;
    }
  }
  // Opened again, by a reader alone.
  auto store = openStore(path, /*readOnly=*/true);
  ASSERT_TRUE(store);
  std::string error;
  // Both reads share one error string; it holds the reason from whichever read failed.
  const auto games = store->games(error);
  const auto texts = store->recordTexts(error);
  ASSERT_TRUE(games && texts) << error;
  ASSERT_EQ(games->size(), 2u);
  ASSERT_EQ(texts->size(), 2u);
  // This assumes the games come back in the order they were added.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const game::stGameRecord& record = i == 0 ? first : second;
    const server::stKeptGame& kept = (*games)[i];
    EXPECT_EQ(kept.ended, record.ended);
    for (std::size_t s = 0; s < 4; ++s) {
      EXPECT_EQ(kept.names[s], record.seats[s].name);
      EXPECT_EQ(kept.levels[s], record.seats[s].level);
    }
    EXPECT_EQ(kept.score, record.sideScore);
    EXPECT_EQ(kept.result, record.result);
    // The stored JSON must read back into a record equal to the one kept.
    const game::stRecordReading read = game::readRecordJson((*texts)[i]);
    ASSERT_TRUE(read.record) << read.message;
    EXPECT_EQ(*read.record, record);
  }
}

// The second open must find the schema already made: still one version row, and two games from one
// add per open.
TEST(RecordStore, MakesItsSchemaOnceInWalModeAndMarksItsVersion) {
  const std::string path = freshFolder("store-schema") + "/records.sqlite";
  for (int open = 0; open < 2; ++open) {
    auto store = openStore(path);
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_TRUE(store->add(finishedGame(3), "{}", error)) << error;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Returns the first column of the first row as text, or "none" when there is no row.
  const auto one = [db](const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    std::string value = sqlite3_step(s) == SQLITE_ROW
                            ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                            : "none";
    sqlite3_finalize(s);
    return value;
  };
  EXPECT_EQ(one("PRAGMA journal_mode"), "wal");
  // group_concat gives "n,n" if the version was marked twice, so equality also proves there is
  // exactly one row.
  EXPECT_EQ(one("SELECT group_concat(version) FROM schema_version"),
            std::to_string(server::kRecordsSchemaVersion));
  EXPECT_EQ(one("SELECT count(*) FROM games"), "2");
  sqlite3_close_v2(db);
}

// Each bad database: refused with its reason, and every game already kept is
// still there afterwards.
TEST(RecordStore, ABadDatabaseIsRefusedWithItsReasonAndLeftAsItWas) {
  // One way to spoil a database that already holds three games, and the reason the refusal must
  // give.
  struct stBad {
    const char* name;
    // Spoils the file; what it returns undoes what must be undone before
    // the games are counted again.
    std::function<std::function<void()>(const std::string& path)> spoil;
    const char* says;
    // False where spoiling makes the games unreadable, so they are not counted.
    bool hasOurGames;
  };
  // The undo for cases that need none.
  const auto nothing = [] { return std::function<void()>([] {}); };
  const stBad cases[] = {
      {"locked by another program",
       [](const std::string& path) -> std::function<void()> {
         // The handle lives on the heap so that the undo closure can reach it after spoil returns;
         // the undo commits, closes and deletes it.
         auto* db = new sqlite3*(nullptr);
         sqlite3_open(path.c_str(), db);
         // The exclusive transaction stays open, so the store's 50 ms busy wait below runs out.
         EXPECT_EQ(sqlite3_exec(*db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         return [db] {
           sqlite3_exec(*db, "COMMIT", nullptr, nullptr, nullptr);
           sqlite3_close_v2(*db);
           delete db;
         };
       },
       "another program holds it locked", true},
      {"read-only",
       [](const std::string& path) -> std::function<void()> {
         ::chmod(path.c_str(), 0444);
         // Root ignores permission bits, so for root the immutable flag is set as well.
         const bool immutable = ::geteuid() == 0 && setImmutable(path, true);
         EXPECT_TRUE(::geteuid() != 0 || immutable) << "root can not make the file read-only";
         return [path, immutable] {
           if (immutable) setImmutable(path, false);
           ::chmod(path.c_str(), 0644);
         };
       },
       "it is read-only", true},
      {"damaged",
       [&](const std::string& path) {
         // Opened without truncation, so the write replaces only the first 44 bytes, where the
         // SQLite header is.
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.write("this is not a database header, nor any other", 44);
         return nothing();
       },
       "it is damaged or no database", false},
      {"another program's",
       [&](const std::string& path) {
         // The replacement is a working database with no games table.
         std::filesystem::remove(path);
         exec(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');");
         return nothing();
       },
       "another program's database", false},
      {"written by a newer server",
       [&](const std::string& path) {
         // A second version row, above the one the store marked.
         exec(path, "INSERT INTO schema_version (version) VALUES (99)");
         return nothing();
       },
       "written by a newer server (schema version 99", true},
  };
  for (const stBad& bad : cases) {
    SCOPED_TRACE(bad.name);
    const std::string path = freshFolder("store-bad") + "/records.sqlite";
    {
      auto store = openStore(path);
      ASSERT_TRUE(store);
      std::string error;
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(store->add(finishedGame(10 + i), "{}", error));
    }
    const std::function<void()> undo = bad.spoil(path);
    // Taken after spoiling, so it shows that the refused open wrote nothing.
    const std::string before = bytesOf(path);
    std::string error;
    // The 50 ms busy timeout keeps the locked case short.
    EXPECT_FALSE(CRecordStore::open(path, error, false, 50));
    EXPECT_NE(error.find(bad.says), std::string::npos) << error;
    EXPECT_TRUE(bytesOf(path) == before) << "left byte for byte";
    // Undone before counting, because the exclusive lock would also stop gamesIn from reading.
    undo();
    if (bad.hasOurGames) {
      EXPECT_EQ(gamesIn(path), 3) << "every game kept is still there";
    }
  }
}

TEST(RecordStore, AMissingFolderIsRefusedAndNotMade) {
  const std::string folder = freshFolder("store-missing") + "/not-there";
  std::string error;
  EXPECT_FALSE(CRecordStore::open(folder + "/records.sqlite", error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
  // The refused open must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(folder));
  // A read-only open is refused too.
  EXPECT_FALSE(CRecordStore::open(folder + "/records.sqlite", error, /*readOnly=*/true));
}
