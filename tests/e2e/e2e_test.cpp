// The real client, headless on virtual time, against quartet-server --bots
// over loopback: one whole game, and a soak of whole games in a row on one
// connection. Every play the client sends must come back relayed as sent,
// every game must reach "over" and leave the table Seated, and the client's
// memory must stay flat from game to game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/sprite_frames.h"
#include "cards/card_sprite.h"
#include "engine/configuration.h"
#include "net/engine_services.h"
#include "net/message_queue.h"
#include "protocol/message_decoder.h"
#include "scenes/card_tracker.h"
#include "scenes/desk_assist.h"
#include "scenes/hall_scene.h"
#include "scenes/hand_order.h"
#include "scenes/tracker_panel.h"
#include "table_player.h"
#include "test_support/sanitizer_scale.h"
#include "test_support/server_process.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds back 256 MB of freed memory by default, which would
// hide whether the client's own memory stays flat.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}
#endif

namespace e2e {
namespace {

int fromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

const std::set<std::string> kResultTitles = {"游戏结束，你赢了！", "游戏结束，你输了！",
                                             "游戏结束，平局！"};

// The reference server with computer players: its port read, then its log
// drained for the rest of the run.
struct stBotServer {
  explicit stBotServer(unsigned seed)
      : process(test_support::ServerProcess::botArgs(seed)), port(process.readPort()) {
    process.drainErr();
  }
  test_support::ServerProcess process;
  std::uint16_t port;
};

class EndToEndTest : public testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists("quartet-server")) << "build quartet-server first";
    ASSERT_NE(server.port, 0);
    ASSERT_NE(relay.port(), 0);
    ASSERT_EQ(app::registerSpriteFrames(), "");
    auto* config = engine::Configuration::getInstance();
    config->setValue("host", engine::Value("127.0.0.1"));
    config->setValue("port", engine::Value(std::to_string(relay.port())));
    net::installEngineLinkServices();
    scenes::hallTickCount = 1;
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
    std::string failure;
    ASSERT_TRUE(player.joinTable(failure)) << failure;
  }
  void TearDown() override { net::CMessageQueue::getInstance()->disconnect(); }

  // The checks of one game; false when it failed.
  bool checkGame(const stGameRecord& game) {
    EXPECT_EQ(game.failure, "");
    EXPECT_TRUE(game.over) << "no \"over\" from the server";
    EXPECT_EQ(game.boxes.size(), 1u) << testing::PrintToString(game.boxes);
    if (!game.boxes.empty()) {
      const std::string& box = game.boxes[0];
      const std::string title = box.substr(1, box.find("] ") - 1);
      EXPECT_TRUE(kResultTitles.count(title)) << box;
      EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 4) << box;
    }
    EXPECT_GT(game.ownTurns, 0);
    EXPECT_EQ(game.relayedPlays, game.sentPlays) << "plays relayed otherwise than sent";
    EXPECT_EQ(game.relayedPasses, game.sentPasses);
    EXPECT_TRUE(game.seatedAfter) << "not back to Seated";
    EXPECT_TRUE(server.process.alive());
    return !testing::Test::HasFailure();
  }

  engine::HeadlessApp app;
  stBotServer server{static_cast<unsigned>(fromEnvironment("QUARTET_E2E_SEED", 7))};
  RecordingRelay relay{server.port};
  TablePlayer player{app, relay};
};

// From the frames the server sent, for the player in server seat `site`:
// the cards of each code not yet seen (two of each code, less the deal, less
// every card another seat played), and the hand (the deal less the player's
// own plays).
struct stWireView {
  std::array<int, 54> unseen{};
  std::array<int, 54> hand{};
};
stWireView viewOnTheWire(const std::vector<std::string>& frames, int site) {
  stWireView view;
  for (const std::string& text : frames) {
    std::optional<protocol::stMsg> message = protocol::decodeMessage(text);
    if (!message) continue;
    if (message->opt == "start") {
      view.unseen.fill(2);
      view.hand.fill(0);
      for (cards::CardCode code : cards::parseCardList(message->cards)) {
        --view.unseen.at(code);
        ++view.hand.at(code);
      }
    } else if (message->opt == "game" && message->per >= 0) {
      for (cards::CardCode code : cards::parseCardList(message->cards)) {
        --(message->per == site ? view.hand : view.unseen).at(code);
      }
    }
  }
  return view;
}

// With the tracker shown and the hand switched between its two orders now
// and then, every turn of a whole game is checked against the wire.
TEST_F(EndToEndTest, TheTrackerMatchesThePlaysOnTheWireAtEveryTurn) {
  engine::Configuration::getInstance()->setValue(scenes::kTrackerKey, engine::Value("1"));
  scenes::CDeskScene* table = player.table();
  scenes::CDeskAssist* assist = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  int checkedTurns = 0;
  player.beforeOwnTurn = [&] {
    SCOPED_TRACE("turn " + std::to_string(checkedTurns));
    if (checkedTurns % 3 == 1) app.pressKey(engine::Key::kS);
    const stWireView wire = viewOnTheWire(relay.fromServer(), table->model().site());
    const std::array<int, 54>& unseen = wire.unseen;
    std::array<int, 54> hand{};
    for (const cards::CardSprite* card : table->handCards) ++hand.at(card->cardCode);
    EXPECT_EQ(hand, wire.hand) << "the hand holds other cards than dealt and not played";
    std::array<int, scenes::CardTracker::kRows> expected{};
    for (cards::CardCode code = 0; code < 54; ++code)
      expected[scenes::CardTracker::rowOf(code)] += unseen[code];
    int othersHold = 0;
    for (int seat = 0; seat < 4; ++seat) {
      if (seat != table->model().site())
        othersHold += std::atoi(table->siteMap.at(seat)->countLabel->getString().c_str());
    }
    int out = 0;
    for (std::size_t row = 0; row < scenes::CardTracker::kRows; ++row) {
      EXPECT_EQ(assist->tracker().out(row), expected[row]) << scenes::CardTracker::rowName(row);
      EXPECT_EQ(assist->trackerPanel()->countText(row), std::to_string(expected[row]));
      out += expected[row];
    }
    // What is out is exactly what the other seats still hold.
    EXPECT_EQ(out, othersHold);
    ++checkedTurns;
  };
  const stGameRecord game = player.playGame();
  player.beforeOwnTurn = nullptr;
  checkGame(game);
  EXPECT_GT(checkedTurns, 3);
  engine::Configuration::getInstance()->setValue(scenes::kTrackerKey, engine::Value("0"));
  engine::Configuration::getInstance()->setValue(scenes::kHandOrderKey, engine::Value(""));
}

TEST_F(EndToEndTest, AWholeGameOverLoopback) {
  const stGameRecord game = player.playGame();
  checkGame(game);
  EXPECT_FALSE(game.sentPlays.empty());
  RecordProperty("plays", static_cast<int>(game.sentPlays.size()));
  RecordProperty("passes", game.sentPasses);
}

// QUARTET_SOAK_GAMES sets the number of games (the long soak plays 200).
TEST_F(EndToEndTest, SoakOfWholeGamesInARow) {
  const int games = fromEnvironment("QUARTET_SOAK_GAMES", test_support::sanitizerScaled(20));
  const int warmUp = std::max(2, games / 10);
  int completed = 0;
  int boxes = 0;
  int plays = 0;
  long afterWarmUp = 0;
  long highest = 0;
  std::vector<long> resident;
  for (int g = 1; g <= games; ++g) {
    SCOPED_TRACE("game " + std::to_string(g));
    const stGameRecord game = player.playGame();
    boxes += static_cast<int>(game.boxes.size());
    plays += static_cast<int>(game.sentPlays.size());
    if (!checkGame(game)) break;
    ++completed;
    const long now = residentKb();
    resident.push_back(now);
    if (g % 20 == 0) std::printf("soak: after game %d: %ld kB\n", g, now);
    if (g == warmUp) afterWarmUp = now;
    if (g >= warmUp) highest = std::max(highest, now);
  }
  EXPECT_EQ(completed, games);
  // Flat: after the first games have filled the caches, no game adds memory
  // that the next one keeps.
  if (completed == games) {
    EXPECT_LT(highest - afterWarmUp, 24 * 1024) << "kB of growth after " << warmUp << " games";
  }
  const long peak = residentKb("VmHWM:");
  std::printf(
      "soak: %d of %d games completed, %d boxes, %d plays sent and relayed, 0 crashes, "
      "client memory after game %d: %ld kB, highest after: %ld kB, last: %ld kB, "
      "peak: %ld kB\n",
      completed, games, boxes, plays, warmUp, afterWarmUp, highest,
      resident.empty() ? 0 : resident.back(), peak);
  RecordProperty("games", completed);
  RecordProperty("boxes", boxes);
  RecordProperty("peak_kb", static_cast<int>(peak));
  RecordProperty("growth_kb", static_cast<int>(highest - afterWarmUp));
}

}  // namespace
}  // namespace e2e
