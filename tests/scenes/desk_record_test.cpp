// The record the server sends after a game's end is kept for the player's
// seat; a text that is no record keeps nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <random>
#include <sstream>

#include "desk_fixture.h"
#include "game/playout.h"
#include "game/record_json.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "scenes/game_records.h"

namespace {

// Checks that records the server sends reach the record store. playedRecord deals from a fixed
// seed and plays the game to its end with quickPlay, adding each sorted play to the record, so
// every run yields the same record. recordMessage wraps a record's text in a record message. The
// fixture empties a folder under HOME, opens a keeper on a database there and installs it for the
// scenes. Each test serves a message, flushes the keeper and reads the store back in read-only
// mode.
game::stGameRecord playedRecord() {
  std::mt19937_64 rng(31);
  game::stGame course = game::stGame::deal(rng);
  game::stGameRecord record = game::stGameRecord::of(course);
  cards::CardList play;
  while (!course.over) {
    game::quickPlay(course, play);
    cards::sortCards(play);
    record.play(course, play, 100);
  }
  return record;
}

// {"opt":"record","record":"..."} with the record's text as a JSON string.
std::string recordMessage(const std::string& recordText) {
  std::string escaped;
  for (char c : recordText) {
    // Only quotes and backslashes get a backslash in front; every other character is copied as it
    // is.
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return R"({"opt":"record","record":")" + escaped + R"("})";
}

class DeskRecordTest : public desk_test::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / "desk-record";
    // The folder is removed first so that each test starts from an empty store.
    std::filesystem::remove_all(folder);
    path_ = (folder / "records.sqlite").string();
    keeper_.emplace(path_, err_);
    scenes::installGameRecords({&*keeper_, path_, folder.string()});
  }
  // Installing an empty set stops the scenes from using keeper_ once the fixture is gone.
  void TearDown() override { scenes::installGameRecords({}); }

  std::string path_;
  std::ostringstream err_;
  std::optional<records::CRecordKeeper> keeper_;
};

TEST_F(DeskRecordTest, TheServersRecordIsKeptForThePlayersSeat) {
  openTable(4, 3);
  const game::stGameRecord record = playedRecord();
  serve(recordMessage(game::writeRecordJson(record)));
  // Flushing first means the separately opened store sees what the keeper wrote.
  keeper_->flush();
  const records::CRecordStore store(path_, {.readOnly = true});
  const auto games = store.list();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].ownSeat, 3);
  // Seat 3 belongs to side 1, so its points are sideScore[1].
  EXPECT_EQ(games[0].ownPoints, record.sideScore[1]);
  const game::stRecordReading kept =
      game::readRecordJson(store.recordText(games[0].id).value_or(""));
  ASSERT_TRUE(kept.record);
  EXPECT_EQ(*kept.record, record);
}

TEST_F(DeskRecordTest, AWatchedGamesRecordIsKeptAsWatched) {
  table = scenes::CDeskScene::create(script.link());
  ASSERT_NE(table, nullptr);
  table->watchDesk(4);
  opened = app.now();
  app.runLayer(table);
  const game::stGameRecord record = playedRecord();
  serve(recordMessage(game::writeRecordJson(record)));
  keeper_->flush();
  const auto games = records::CRecordStore(path_, {.readOnly = true}).list();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_TRUE(games[0].watched());
}

TEST_F(DeskRecordTest, ATextThatIsNoRecordKeepsNothing) {
  openTable(4, 0);
  game::stGameRecord impossible = playedRecord();
  // A card code of 60 lies outside the deck's codes, so the record cannot have been played.
  impossible.turns[0].cards = {60};
  serve(recordMessage(game::writeRecordJson(impossible)));
  // The second text is cut off inside its JSON, so it is no record at all.
  serve(recordMessage("{\"format\":"));
  keeper_->flush();
  EXPECT_EQ(records::CRecordStore(path_, {.readOnly = true}).count(), 0);
}

}  // namespace
