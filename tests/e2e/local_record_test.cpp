// A whole local game leaves one record in the client's database: the local
// server sends it after "over", the table keeps it, and it replays through
// the rules to the result the client was shown.
#include <gtest/gtest.h>

#include <cstdlib>

#include <sstream>
#include <string>

#include "app/local_game.h"
#include "app/sprite_frames.h"
#include "engine/configuration.h"
#include "game/record_json.h"
#include "net/engine_services.h"
#include "net/message_queue.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "scenes/game_records.h"
#include "scenes/hall_scene.h"
#include "scenes/replay_model.h"
#include "table_player.h"

namespace e2e {
namespace {

TEST(LocalGameEndToEnd, AWholeGameLeavesOneRecordThatReplays) {
  engine::HeadlessApp app;
  // An empty string means every sprite frame registered; any other text is reported as the
  // failure.
  ASSERT_EQ(app::registerSpriteFrames(), "");
  // The configuration starts empty, so the relay's port set below is the one the client connects
  // to.
  engine::Configuration::getInstance()->clear();
  std::ostringstream err;
  const std::string path = records::findRecordsPath();
  records::CRecordKeeper keeper(path, err);
  scenes::installGameRecords({&keeper, path, std::getenv("HOME")});
  app::stLocalServerOptions server;
  // With no bot delay, the game is not held up by the computer seats' pauses.
  server.botDelay = 0;
  app::CLocalGame game("", err, server);
  ASSERT_TRUE(game.start()) << err.str();
  auto* config = engine::Configuration::getInstance();
  // The client talks to the relay, which forwards to the local server's port and keeps both
  // directions' frames for playGame to inspect.
  RecordingRelay relay(game.port());
  config->setValue("port", engine::Value(std::to_string(relay.port())));
  scenes::hallTickCount = 1;
  net::installEngineLinkServices();
  ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
  TablePlayer player(app, relay);
  std::string failure;
  ASSERT_TRUE(player.joinTable(failure)) << failure;
  const int seat = player.table()->model().site();

  const stGameRecord played = player.playGame();
  ASSERT_EQ(played.failure, "");
  ASSERT_TRUE(played.over);
  // The record may be written after the game ends, so virtual time runs on in 0.05 s steps, at
  // most 600 of them (30 s), until the keeper reports a write.
  for (int guard = 0; keeper.written() < 1 && guard < 600; ++guard) app.advance(0.05);
  keeper.flush();
  EXPECT_EQ(keeper.written(), 1) << err.str();

  const records::CRecordStore store(path, {.readOnly = true});
  const auto games = store.list();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].ownSeat, seat);
  const game::stRecordReading reading =
      game::readRecordJson(store.recordText(games[0].id).value_or(""));
  ASSERT_TRUE(reading.record) << reading.message;
  // Stepping through it gives the result the server announced to the table.
  scenes::CReplayModel replay(*reading.record, seat);
  replay.toEnd();
  EXPECT_TRUE(replay.game().over);
  EXPECT_EQ(replay.game().result(seat), reading.record->result[static_cast<std::size_t>(seat)]);
  const std::string title = played.boxes.at(0);
  const int result = replay.game().result(seat);
  // The title must match the replayed result's sign: above zero a win, below zero a loss, zero a
  // draw; a result of -10 expects the loss wording.
  EXPECT_NE(title.find(result > 0   ? "你赢了"
                       : result < 0 ? "你输了"
                                    : "平局"),
            std::string::npos)
      << title << " for a result of " << result;

  net::CMessageQueue::getInstance()->disconnect();
  game.stop();
  // Uninstalling the records before the local keeper is destroyed leaves the scenes with no
  // pointer to it.
  scenes::installGameRecords({});
}

}  // namespace
}  // namespace e2e
