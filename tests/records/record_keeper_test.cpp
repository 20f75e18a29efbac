// The keeper writes on its own thread and tells once why records are off.
#include "records/record_keeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "store_fixture.h"

namespace {

using records_test::freshFolder;
using records_test::gamesIn;
using records_test::sampleGame;

TEST(RecordKeeperTest, GamesQueuedAreAllWritten) {
  const std::string path = freshFolder("keeper-write") + "/records.sqlite";
  std::ostringstream err;
  {
    records::CRecordKeeper keeper(path, err);
    // The fourth argument gives each game its own playedAt. Right after flush all twenty are
    // expected written, so flush returns only once the queue has been written.
    for (int i = 0; i < 20; ++i) keeper.keep(sampleGame(0, i, 0, i), "{}");
    keeper.flush();
    EXPECT_EQ(keeper.written(), 20);
    EXPECT_EQ(keeper.problem(), records::StoreProblem::kNone);
    // This game is queued after the flush and never flushed. The count of 21 below holds only if
    // destroying the keeper at the block's end writes it first.
    keeper.keep(sampleGame(0, 1, 0), "{}");
  }
  EXPECT_EQ(gamesIn(path), 21) << "what was queued is written before the keeper goes";
  EXPECT_EQ(err.str(), "");
}

TEST(RecordKeeperTest, ADamagedDatabaseIsToldOnceAndLeftAlone) {
  const std::string path = freshFolder("keeper-damaged") + "/records.sqlite";
  // Fills the file with 4096 bytes that are not a SQLite header before the keeper opens it.
  std::ofstream(path) << std::string(4096, 'z');
  std::ostringstream err;
  records::CRecordKeeper keeper(path, err);
  keeper.keep(sampleGame(0, 1, 0), "{}");
  keeper.keep(sampleGame(0, 2, 0), "{}");
  keeper.flush();
  EXPECT_EQ(keeper.problem(), records::StoreProblem::kCorrupt);
  EXPECT_EQ(keeper.written(), 0);
  const std::string said = err.str();
  EXPECT_NE(said.find("damaged"), std::string::npos) << said;
  // Two games fail, yet err must hold exactly one line, mentioning the damage. The file keeps its
  // size, so the keeper does not rewrite it.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(std::filesystem::file_size(path), 4096u);
}

}  // namespace

namespace {

// A run that keeps no game leaves no file behind.
TEST(RecordKeeperTest, TheDatabaseIsMadeWithTheFirstGame) {
  const std::string folder = freshFolder("keeper-lazy");
  const std::string path = folder + "/quartet/records.sqlite";
  std::ostringstream err;
  {
    records::CRecordKeeper keeper(path, err);
    keeper.flush();
  }
  // A keeper that only flushed an empty queue must not have made even the quartet folder.
  EXPECT_FALSE(std::filesystem::exists(folder + "/quartet"));
  {
    records::CRecordKeeper keeper(path, err);
    // There is no flush here: destroying the keeper alone must create the folder and the database
    // and write the game.
    keeper.keep(sampleGame(0, 3, 1), "{}");
  }
  EXPECT_EQ(gamesIn(path), 1);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
