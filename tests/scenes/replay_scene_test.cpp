// The replay, the list of kept games and the figures, drawn on the headless
// engine: four hands face up that follow the keys, the export, a list that
// opens its rows, a damaged record that does not replay, and the chart.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "app/sprite_frames.h"
#include "cards/card_sprite.h"
#include "engine/headless.h"
#include "game/playout.h"
#include "game/record_json.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "scenes/game_records.h"
#include "scenes/hall_scene.h"
#include "scenes/history_scene.h"
#include "scenes/record_list_scene.h"
#include "scenes/replay_scene.h"

namespace {

namespace fs = std::filesystem;
using engine::Key;

// Works as in the model tests, but every record ends at 1'800'000'000 plus the seed and every turn
// is stamped 100. The list test relies on the same seed rebuilding an equal record.
game::stGameRecord playedRecord(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  game::stGame course = game::stGame::deal(rng);
  game::stGameRecord record = game::stGameRecord::of(course);
  for (int s = 0; s < cards::kSeats; ++s)
    record.seats[static_cast<std::size_t>(s)].name = "P" + std::to_string(s);
  record.ended = 1'800'000'000 + static_cast<std::int64_t>(seed);
  cards::CardList play;
  while (!course.over) {
    game::quickPlay(course, play);
    cards::sortCards(play);
    record.play(course, play, 100);
  }
  return record;
}

cards::CardList codesOf(const std::vector<cards::CardSprite*>& sprites) {
  cards::CardList codes;
  for (const cards::CardSprite* sprite : sprites) codes.push_back(sprite->cardCode);
  return codes;
}

class ReplaySceneTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app::registerSpriteFrames(), "");
    // Each test starts from an empty folder under HOME, because remove_all clears whatever earlier
    // runs left there.
    folder_ = fs::path(std::getenv("HOME")) / "replay-scene";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "records.sqlite").string();
    // Installs the records with no keeper, the store path and the export folder. TearDown installs
    // an empty set, so later tests do not see this folder.
    scenes::installGameRecords({nullptr, path_, folder_.string()});
  }
  void TearDown() override { scenes::installGameRecords({}); }

  // Returns the first child of the running scene, or null when there is no scene or the scene has
  // no children. The layers here run as that child.
  engine::Node* running() const {
    engine::Scene* scene = app_.director()->getRunningScene();
    return scene != nullptr && !scene->getChildren().empty() ? scene->getChildren().front()
                                                             : nullptr;
  }

  engine::HeadlessApp app_;
  fs::path folder_;
  std::string path_;
};

TEST_F(ReplaySceneTest, AllFourHandsAreShownAndFollowTheKeys) {
  const game::stGameRecord record = playedRecord(21);
  int left = 0;
  auto* replay = scenes::CReplayScene::create(
      record, 1, [&left] { ++left; }, folder_.string());
  ASSERT_NE(replay, nullptr);
  app_.runLayer(replay);
  // Each seat's sprites must list the same codes, in the same order, as the model's hand for that
  // seat.
  auto handsMatch = [&] {
    for (int s = 0; s < cards::kSeats; ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(codesOf(replay->handSprites(s)), replay->model().hand(s));
    }
  };
  handsMatch();
  // All four hands are shown face up, so at position 0 seat 0 has one sprite for each card of its
  // dealt hand.
  EXPECT_EQ(replay->handSprites(0).size(), record.seats[0].hand.size()) << "face up, every card";

  const game::stTurnRecord& first = record.turns[0];
  app_.pressKey(Key::kRight);
  EXPECT_EQ(replay->model().position(), 1u);
  handsMatch();
  // After one step, the first turn's cards show in front of its seat, and stepping back clears
  // them.
  EXPECT_EQ(codesOf(replay->playSprites(first.seat)), first.cards) << "the play before its seat";
  app_.pressKey(Key::kLeft);
  EXPECT_EQ(replay->model().position(), 0u);
  EXPECT_TRUE(replay->playSprites(first.seat).empty());
  app_.pressKey(Key::kDown);
  // Down jumps to the end of the first round.
  EXPECT_EQ(replay->model().position(), record.rounds[0].turns);
  app_.pressKey(Key::kEnd);
  EXPECT_EQ(replay->model().position(), record.turns.size());
  for (int s = 0; s < cards::kSeats; ++s) {
    EXPECT_EQ(replay->handSprites(s).size(), replay->model().hand(s).size());
  }
  app_.pressKey(Key::kHome);
  EXPECT_EQ(replay->model().position(), 0u);

  app_.pressKey(Key::kSpace);
  // Space starts play at two turns a second. The 2.05 s gives four turns, and the extra 0.05 s is
  // a margin past the fourth step.
  app_.advance(2.05);
  EXPECT_EQ(replay->model().position(), 4u) << "two plays a second";
  app_.pressKey(Key::kSpace);
  // A second Space pauses play, so two more seconds change nothing.
  app_.advance(2);
  EXPECT_EQ(replay->model().position(), 4u) << "paused";
  handsMatch();

  app_.pressKey(Key::kEscape);
  // Escape leaves by calling the callback once.
  EXPECT_EQ(left, 1);
}

TEST_F(ReplaySceneTest, TheExportReadsBackAsTheSameGame) {
  const game::stGameRecord record = playedRecord(22);
  auto* replay = scenes::CReplayScene::create(record, 0, nullptr, (folder_ / "out").string());
  app_.runLayer(replay);
  // exportRecord returns the written path. The file is read back as JSON and must give a record
  // equal to the original.
  const std::string written = replay->exportRecord();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(fs::path(written).filename(), "quartet-20270115-080022.json");
  std::ifstream in(written, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const game::stRecordReading reading = game::readRecordJson(text);
  ASSERT_TRUE(reading.record) << reading.message;
  EXPECT_EQ(*reading.record, record);

  // A folder that can not be made: nothing written, and the notice says so.
  std::ofstream(folder_ / "blocked") << "a file";
  auto* blocked = scenes::CReplayScene::create(record, 0, nullptr, (folder_ / "blocked").string());
  app_.runLayer(blocked);
  EXPECT_EQ(blocked->exportRecord(), "");
}

TEST_F(ReplaySceneTest, TheListShowsPagesAndOpensARowsReplay) {
  {
    records::CRecordStore store(path_);
    // Fourteen readable records, each ending at 1'800'000'000 plus its seed.
    for (std::uint64_t seed = 1; seed <= 14; ++seed) {
      const game::stGameRecord record = playedRecord(seed);
      ASSERT_TRUE(
          store.add(records::summaryOf(record, 0, record.ended), game::writeRecordJson(record)));
    }
    // The damaged record ends at 1'900'000'000, later than all the others, so it sorts as the
    // newest and lands in row 0.
    records::stRecordSummary damaged = records::summaryOf(playedRecord(15), 0, 1'900'000'000);
    // Its JSON is cut off after the first field, so it can be listed but not read.
    ASSERT_TRUE(store.add(damaged, "{\"format\":\"quartet-record\""));
  }
  int left = 0;
  auto* list = scenes::CRecordListScene::create([&left] { ++left; }, folder_.string());
  app_.runLayer(list);
  // Fifteen games fill two pages, so Right moves to page 1 and a second Right stays there.
  ASSERT_EQ(list->games().size(), 15u);
  EXPECT_EQ(list->page(), 0u);
  app_.pressKey(Key::kRight);
  EXPECT_EQ(list->page(), 1u);
  app_.pressKey(Key::kRight);
  EXPECT_EQ(list->page(), 1u) << "no page past the last";
  app_.pressKey(Key::kLeft);

  EXPECT_FALSE(list->openRow(0)) << "the newest is damaged";
  EXPECT_EQ(running(), list);
  // Row 1 is the newest readable game, seed 14. Opening it switches scenes on the next step.
  EXPECT_TRUE(list->openRow(1));
  app_.step();
  auto* replay = dynamic_cast<scenes::CReplayScene*>(running());
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(replay->model().record(), playedRecord(14));
  // Escape from the replay goes back to the list. Escape from the list then calls its callback.
  app_.pressKey(Key::kEscape);
  app_.step();
  EXPECT_NE(dynamic_cast<scenes::CRecordListScene*>(running()), nullptr) << "back to the list";
  app_.pressKey(Key::kEscape);
  EXPECT_EQ(left, 1);
}

TEST_F(ReplaySceneTest, TheChartHasABarForEachOfTheLatestGames) {
  std::vector<records::stRecordSummary> newestFirst;
  // i is 0 for the newest game, and own points fall from 60 by one per older game. Every third
  // game from the newest has 0 points against it and so a positive result; the others lose, e.g. i
  // = 1 gives 59 - 200 = -141.
  for (int i = 0; i < 60; ++i) {
    records::stRecordSummary game = records::summaryOf(playedRecord(1), 0, i);
    game.ownPoints = 60 - i;
    game.otherPoints = i % 3 == 0 ? 0 : 200;
    game.result = game.ownPoints - game.otherPoints;
    newestFirst.push_back(game);
  }
  auto* history = scenes::CHistoryScene::create(newestFirst, nullptr);
  app_.runLayer(history);
  ASSERT_EQ(history->bars.size(), records::kChartGames);
  // Bar heights are expected to scale with own points, so the newest game's 60, the highest, fills
  // kChartHeight.
  EXPECT_FLOAT_EQ(history->bars.back()->getContentSize().height, scenes::kChartHeight)
      << "the newest game scored the most";
  EXPECT_NEAR(history->bars.front()->getContentSize().height, scenes::kChartHeight * 11 / 60, 0.01);
  EXPECT_EQ(history->history().all.played, 60);
  const std::vector<scenes::stChartBar> bars = scenes::chartBars(history->history());
  // The newest game, i = 0, is won, and the one before it, i = 1, is lost.
  EXPECT_TRUE(bars.back().won);
  EXPECT_TRUE(bars[bars.size() - 2].lost);
  // A won bar is drawn green, a lost one red, in real pixels.
  const engine::Vec2 wonAt = history->bars.back()->getPosition() + engine::Vec2(2, 2);
  const engine::Color4B won = app_.pixelAt(wonAt.x, wonAt.y);
  EXPECT_GT(won.g, won.r);
  const engine::Vec2 lostAt =
      history->bars[history->bars.size() - 2]->getPosition() + engine::Vec2(2, 2);
  const engine::Color4B lost = app_.pixelAt(lostAt.x, lostAt.y);
  EXPECT_GT(lost.r, lost.g);
}

// Records that can not be kept are told quietly in the lobby, and the
// lobby's button opens the list.
TEST_F(ReplaySceneTest, TheLobbySaysWhenRecordsAreOffAndOpensTheList) {
  // 2048 bytes of 'z' do not make a readable store, so the lobby is expected to show the
  // corrupt-store notice.
  std::ofstream(path_, std::ios::binary) << std::string(2048, 'z');
  std::ostringstream err;
  records::CRecordKeeper keeper(path_, err);
  keeper.flush();
  scenes::installGameRecords({&keeper, path_, folder_.string()});
  auto* lobby = scenes::CHallScene::create();
  app_.runLayer(lobby);
  app_.advance(0.25);
  EXPECT_EQ(lobby->recordsNotice->getString(),
            records::problemChinese(records::StoreProblem::kCorrupt));
  // The file keeps its 2048 bytes, so the keeper left the unreadable store as it was.
  EXPECT_EQ(fs::file_size(path_), 2048u);
  // The lobby's records button still opens the list, which shows on the next step.
  lobby->openRecords();
  app_.step();
  EXPECT_NE(dynamic_cast<scenes::CRecordListScene*>(running()), nullptr);
}

}  // namespace
