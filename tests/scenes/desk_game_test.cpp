// A whole game against the reference server with its computer players, started
// as a process on 127.0.0.1 with a free port: the lobby joins, the table gets
// ready, and the player plays the lowest single that beats the table, passes,
// or lets the countdown lead, until the server ends the game; after every
// play the hand is as long as the server counts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cards/play.h"
#include "desk_fixture.h"
#include "engine/configuration.h"
#include "net/engine_services.h"
#include "net/message_queue.h"
#include "scenes/hall_scene.h"
#include "test_support/server_process.h"

namespace desk_test {
namespace {

TEST(DeskGameTest, AWholeGameAgainstTheReferenceServer) {
  ASSERT_TRUE(std::filesystem::exists("quartet-server")) << "build quartet-server first";
  engine::HeadlessApp app;
  registerTableFrames();
  std::vector<std::string> args = test_support::ServerProcess::botArgs(7);
  args.push_back("--quiet");
  test_support::ServerProcess server(args);
  const std::uint16_t port = server.readPort();
  ASSERT_NE(port, 0);
  auto* config = engine::Configuration::getInstance();
  config->setValue("host", engine::Value("127.0.0.1"));
  config->setValue("port", engine::Value(std::to_string(port)));
  net::installEngineLinkServices();
  ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());

  scenes::CHallScene* lobby = scenes::CHallScene::create(scenes::serverLink());
  ASSERT_NE(lobby, nullptr);
  app.runLayer(lobby);
  const engine::Vec2 join = lobby->quickJoinButton->getPosition();
  app.tap(join.x, join.y);

  // Runs the loop in virtual time while the server answers in real time.
  auto runFor = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      app.advance(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  auto runningTable = [&]() -> scenes::CDeskScene* {
    engine::Scene* scene = app.director()->getRunningScene();
    if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<scenes::CDeskScene*>(scene->getChildren()[0]);
  };
  scenes::CDeskScene* table = nullptr;
  for (int i = 0; i < 500 && table == nullptr; ++i) {
    runFor(1);
    table = runningTable();
  }
  ASSERT_NE(table, nullptr) << "no seat granted";
  ASSERT_TRUE(table->model().site() >= 0 && table->model().site() < 4);
  app.step();
  // After every "game" message the hand holds as many cards as the server
  // counts for the seat.
  // Shared, since the model outlives this test's body.
  auto checked = std::make_shared<int>(0);
  auto stepsSeen = std::make_shared<unsigned>(0);
  table->model().addObserver([table, checked, stepsSeen] {
    const scenes::TableState& state = table->model().table();
    if (state.steps() == *stepsSeen) return;
    *stepsSeen = state.steps();
    if (state.lastStep().event != scenes::TableEvent::kStep || !table->model().playing()) return;
    EXPECT_EQ(std::to_string(table->handCards.size()), state.seat(table->model().site()).countText)
        << "after a play by seat " << state.lastStep().seat;
    ++*checked;
  });
  const engine::Vec2 ready = table->readyButton->getPosition();
  app.tap(ready.x, ready.y);

  int ownTurns = 0;
  int plays = 0;
  bool dealt = false;
  for (int i = 0; i < 20000 && app.boxes().empty(); ++i) {
    runFor(1);
    ASSERT_EQ(runningTable(), table);
    if (table->model().playing()) dealt = true;
    if (table->model().turnSeat() != table->model().site() || !table->putButton->isVisible())
      continue;
    ++ownTurns;
    // The lowest single that beats the table, if any, through the touch and the
    // play button; otherwise the pass button, or time runs out for a lead.
    cards::CardSprite* single = nullptr;
    for (cards::CardSprite* card : table->handCards) {
      cards::CardList previous = table->model().lastCards();
      cards::CardList play = {card->cardCode};
      if (cards::canFollow(previous, play)) {
        single = card;
        break;
      }
    }
    const std::size_t before = table->handCards.size();
    if (single != nullptr) {
      app.tap(single->getPositionX() - 40, 45);
      ASSERT_EQ(table->collectSelected(), cards::CardList{single->cardCode});
      const engine::Vec2 put = table->putButton->getPosition();
      app.tap(put.x, put.y);
      EXPECT_EQ(table->handCards.size() + 1, before);
      ++plays;
    } else if (table->noputButton->isVisible()) {
      const engine::Vec2 pass = table->noputButton->getPosition();
      app.tap(pass.x, pass.y);
      EXPECT_FALSE(table->noputButton->isVisible());
    } else {
      for (int s = 0; s < 31 && table->model().turnSeat() == table->model().site(); ++s)
        app.advance(1.0);
    }
  }
  ASSERT_TRUE(dealt);
  EXPECT_GT(*checked, 0);
  EXPECT_GT(ownTurns, 0);
  EXPECT_GT(plays, 0);
  const auto shown = app.boxes();
  ASSERT_EQ(shown.size(), 1u);
  const std::set<std::string> titles = {"游戏结束，你赢了！", "游戏结束，你输了！",
                                        "游戏结束，平局！"};
  EXPECT_TRUE(titles.count(shown[0].title)) << shown[0].title;
  EXPECT_EQ(std::count(shown[0].text.begin(), shown[0].text.end(), '\n'), 4) << shown[0].text;
  EXPECT_FALSE(table->model().playing());
  EXPECT_TRUE(table->readyButton->isVisible());
  net::CMessageQueue::getInstance()->disconnect();
}

}  // namespace
}  // namespace desk_test
