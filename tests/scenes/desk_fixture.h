// The table on the headless engine with virtual time, its link scripted: the
// records are decoded from the server's texts by the client's own decoder and
// every request is kept, with no socket. Shared by the table's test files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sprite_frames.h"
#include "cards/card_sprite.h"
#include "engine/configuration.h"
#include "engine/headless.h"
#include "engine/sprite_frame.h"
#include "protocol/message_decoder.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"
#include "scenes/friends_greeting.h"
#include "scenes/scene_link.h"

namespace desk_test {

using engine::Vec2;

// Records served and requests sent, held in memory.
class CScriptedLink {
 public:
  scenes::stSceneLink link() {
    return {
        [this]() -> std::shared_ptr<protocol::stMsg> {
          if (records.empty()) return nullptr;
          std::shared_ptr<protocol::stMsg> next = records.front();
          records.pop_front();
          return next;
        },
        [this](const std::string& request) {
          if (up) requests.push_back(request);
        },
        [this] { return up; },
        [] { return true; },
        [this](bool quiet) { quietLoss = quiet; },
        [this] {
          ++attempts;
          attempting = true;
        },
        [this] {
          if (!attempting) return net::ConnectProgress::kIdle;
          if (outcome == net::ConnectProgress::kPending) return outcome;
          attempting = false;
          if (outcome == net::ConnectProgress::kConnected) up = true;
          return outcome;
        },
        [this] { attempting = false; },
    };
  }
  // False when the text is not a message the client can decode.
  bool serve(const std::string& text) {
    std::optional<protocol::stMsg> record = protocol::decodeMessage(text);
    if (!record) return false;
    records.push_back(std::make_shared<protocol::stMsg>(std::move(*record)));
    return true;
  }

  std::deque<std::shared_ptr<protocol::stMsg>> records;
  // Requests that reached the server: none while the connection is down.
  std::deque<std::string> requests;
  // The connection: held, and how a background attempt stands when polled
  // (kPending until the test decides, then kFailed or kConnected).
  bool up = true;
  net::ConnectProgress outcome = net::ConnectProgress::kPending;
  bool attempting = false;
  int attempts = 0;
  bool quietLoss = false;
};

// The frames the table and its cards draw, registered as start-up does.
inline void registerTableFrames() {
  ASSERT_EQ(app::registerSpriteFrames(), "");
}

// Server messages as the server writes them: every value a JSON string.
inline std::string gameMessage(int per, const std::string& surplus, int now,
                               const std::string& cards, int score = 0, int must = 0) {
  return R"({"opt":"game","per":")" + std::to_string(per) + R"(","surplus":")" + surplus +
         R"(","now":")" + std::to_string(now) + R"(","cards":")" + cards + R"(","score":")" +
         std::to_string(score) + R"(","must":")" + std::to_string(must) + R"("})";
}
inline std::string startMessage(const std::string& cards) {
  return R"({"opt":"start","cards":")" + cards + R"("})";
}
inline std::string changeMessage(const std::array<std::string, 4>& names,
                                 const std::array<int, 4>& ready) {
  std::string text = R"({"opt":"change","info":[)";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ",";
    text += R"({"name":")" + names[i] + R"(","ready":")" + std::to_string(ready[i]) + R"("})";
  }
  return text + "]}";
}
inline std::string overMessage(const std::array<int, 4>& results) {
  std::string text = R"({"opt":"over","info":[)";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ",";
    text += R"({"name":"p)" + std::to_string(i) + R"(","result":")" + std::to_string(results[i]) +
            R"("})";
  }
  return text + "]}";
}

class DeskTest : public testing::Test {
 protected:
  DeskTest() = default;
  // A window of another size or fitting rule than the plain 1024 x 768.
  explicit DeskTest(const engine::HeadlessApp::Options& options) : app(options) {}

  // The lobby that opened the table has greeted its server, which did not
  // answer: a server of the base protocol.
  // Cards stand where they land at once unless a test asks for motion.
  void SetUp() override {
    registerTableFrames();
    scenes::friendsGreeting() = {true, false, 0};
    engine::Configuration::getInstance()->setValue(scenes::kMotionKey, engine::Value("0"));
  }

  scenes::CDeskScene* openTable(int deskNumber, int seat, const std::string& name = "me") {
    table = scenes::CDeskScene::create(script.link());
    EXPECT_NE(table, nullptr);
    table->setDeskInfo(deskNumber, seat, name);
    opened = app.now();
    app.runLayer(table);
    return table;
  }

  // Every text is served as one record; the table then ticks until it has
  // taken them all, one per tick. A countdown second falling inside that run
  // is let pass first, so that a turn served here still reads "30".
  void serve(const std::vector<std::string>& texts) {
    const double needed = 0.1 * static_cast<double>(texts.size()) + 0.15;
    if (untilCountdown() < needed) app.advance(untilCountdown() + 0.001);
    for (const std::string& text : texts) ASSERT_TRUE(script.serve(text)) << text;
    for (int guard = 0; !script.records.empty() && guard < 10000; ++guard) app.advance(0.02);
    ASSERT_TRUE(script.records.empty());
  }
  void serve(const std::string& text) { serve(std::vector<std::string>{text}); }

  // Seconds until the one-second countdown next fires.
  double untilCountdown() const {
    const double since = app.now() - opened;
    return std::floor(since + 1e-6) + 1.0 - since;
  }
  // Runs exactly `count` countdown seconds.
  void countdowns(int count) {
    for (int i = 0; i < count; ++i) app.advance(untilCountdown() + 0.001);
  }

  // The next request the table sent, byte for byte.
  std::optional<std::string> sent() {
    if (script.requests.empty()) return std::nullopt;
    std::string next = script.requests.front();
    script.requests.pop_front();
    return next;
  }
  bool nothingSent() const { return script.requests.empty(); }

  void press(engine::ui::Button* button) {
    const Vec2 at = button->getPosition();
    app.tap(at.x, at.y);
  }

  // The usual way into a game: the player gets ready, then the server deals.
  void readyAndDeal(const std::string& cards) {
    press(table->readyButton);
    ASSERT_EQ(sent(), R"({"opt":"change","type":"ready","desk":)" +
                          std::to_string(table->model().desk()) + R"(,"site":)" +
                          std::to_string(table->model().site()) + "}");
    serve(startMessage(cards));
  }

  std::vector<int> handCodes() const {
    std::vector<int> codes;
    for (const cards::CardSprite* card : table->handCards) codes.push_back(card->cardCode);
    return codes;
  }
  std::vector<float> handX() const {
    std::vector<float> xs;
    for (const cards::CardSprite* card : table->handCards) xs.push_back(card->getPositionX());
    return xs;
  }
  scenes::st_player_info& seat(int serverSeat) { return *table->siteMap.at(serverSeat); }

  // Declared first: the scenes the app holds call it until the app is gone.
  CScriptedLink script;
  engine::HeadlessApp app;
  scenes::CDeskScene* table = nullptr;
  double opened = 0;
};

}  // namespace desk_test
