// A whole game of the local game: the real client scenes, headless on
// virtual time, against the table server that `quartet --local` starts
// inside the program, here inside this test's process on its own thread.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "app/local_game.h"
#include "app/sprite_frames.h"
#include "engine/configuration.h"
#include "net/engine_services.h"
#include "net/message_queue.h"
#include "scenes/hall_scene.h"
#include "table_player.h"

namespace e2e {
namespace {

TEST(LocalGameEndToEnd, AWholeGameAgainstTheComputer) {
  engine::HeadlessApp app;
  ASSERT_EQ(app::registerSpriteFrames(), "");
  engine::Configuration::getInstance()->clear();
  std::ostringstream err;
  app::stLocalServerOptions server;
  server.botDelay = 0;  // the computer players' pause only paces a player's eyes
  app::CLocalGame game("", err, server);
  ASSERT_TRUE(game.start()) << err.str();
  EXPECT_EQ(game.level(), app::kLocalBotLevel);

  // The relay records the wire between the client and the local server, in
  // place of the server the configuration now names.
  auto* config = engine::Configuration::getInstance();
  ASSERT_EQ(config->getValue("host").asString(), "127.0.0.1");
  ASSERT_EQ(config->getValue("port").asString(), std::to_string(game.port()));
  RecordingRelay relay(game.port());
  config->setValue("port", engine::Value(std::to_string(relay.port())));
  scenes::hallTickCount = 1;
  net::installEngineLinkServices();
  ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
  TablePlayer player(app, relay);
  std::string failure;
  ASSERT_TRUE(player.joinTable(failure)) << failure;

  const stGameRecord record = player.playGame();
  EXPECT_EQ(record.failure, "");
  EXPECT_TRUE(record.over) << "no \"over\" from the local server";
  ASSERT_EQ(record.boxes.size(), 1u) << testing::PrintToString(record.boxes);
  const std::string title = record.boxes[0].substr(1, record.boxes[0].find("] ") - 1);
  EXPECT_TRUE(
      (std::set<std::string>{"游戏结束，你赢了！", "游戏结束，你输了！", "游戏结束，平局！"}.count(
          title)))
      << record.boxes[0];
  EXPECT_GT(record.ownTurns, 0);
  EXPECT_EQ(record.relayedPlays, record.sentPlays);
  EXPECT_TRUE(record.seatedAfter);

  net::CMessageQueue::getInstance()->disconnect();
  game.stop();
  EXPECT_EQ(err.str(), "") << "the local server said something";
}

}  // namespace
}  // namespace e2e
