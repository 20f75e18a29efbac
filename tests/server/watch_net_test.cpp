// Watchers over loopback, written from the protocol's description alone: a
// watcher follows a showcase table game after game and is never told a card
// before it is played, a slow one gets every message whole, answers keep
// their order across watching and leaving, and a watcher that stops reading
// is let go while the table plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "game_referee.h"
#include "server/server.h"
#include "server_messages.h"
#include "test_client.h"

using namespace std::chrono_literals;

namespace {

const std::string kHello = R"({"opt":"hello","ext":1})";

class WatchNetTest : public ::testing::Test {
 protected:
  server::stServerOptions options;
  std::mutex logMutex;
  std::vector<std::string> logLines;
  std::unique_ptr<server::CServer> srv;

  // The server's thread logs into this fixture: it goes first.
  ~WatchNetTest() override { srv.reset(); }

  WatchNetTest() {
    options.port = 0;
    options.seed = 4321;
    options.quiet = true;
    options.botDelay = 0;
    options.botLevel = game::BotLevel::kEasy;
    options.showcases = 1;
    options.showcasePause = 0.01;
  }

  void start() {
    srv = std::make_unique<server::CServer>(options);
    srv->setLog([this](const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
    });
    std::string error;
    ASSERT_TRUE(srv->listen(error)) << error;
    srv->start();
  }

  // A connection that said hello and watches table 1.
  std::unique_ptr<CTestClient> watcher(int receiveBuffer = 0) {
    auto c = std::make_unique<CTestClient>(srv->port(), receiveBuffer);
    EXPECT_TRUE(c->connected());
    c->send(kHello);
    EXPECT_TRUE(c->receiveKind("hello"));
    c->send(R"({"opt":"watch","desk":1})");
    return c;
  }
};

// Follows `games` whole games on `w`, whose "watch" answer was read, with
// an independent referee that knows no hand: whose turn, each play against
// the rules and the play before it, each seat's count, the points, the
// scores and the results. Card texts appear only in "game", each card as it
// is played and no code more often than the two decks hold it. `pause`:
// the reader stops this long after every 200 messages.
void followGames(CTestClient& w, int games, std::chrono::milliseconds pause = 0ms) {
  std::optional<CGameReferee> referee;
  int over = 0;
  long messages = 0;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (over < games && messages < 200000 && std::chrono::steady_clock::now() < until) {
    const auto text = w.receive();
    ASSERT_TRUE(text) << "the stream stopped after " << over << " games";
    if (++messages % 200 == 0) std::this_thread::sleep_for(pause);
    const stSeen m = readMessage(*text);
    SCOPED_TRACE(*text);
    ASSERT_NE(m.opt, "add");
    ASSERT_EQ(m.fields.count("token"), 0u);
    if (m.opt == "resume" || m.opt == "start") {
      EXPECT_EQ(m.str("cards"), "");
    }
    if (m.opt == "start") {
      EXPECT_EQ(m.str("counts"), "27,27,27,27");
      EXPECT_TRUE(!referee || referee->ended()) << "a deal in the middle of a game";
      referee.emplace();
      referee->setObserver(0);
      continue;
    }
    if (!referee) continue;  // the game running when it came to watch
    if (m.opt == "game" || m.opt == "score" || m.opt == "over") referee->feed(0, m);
    if (m.opt == "over") {
      ASSERT_TRUE(referee->ended());
      for (const auto& [code, times] : referee->played()) EXPECT_LE(times, 2) << code;
      ++over;
    }
  }
  EXPECT_EQ(over, games);
}

TEST_F(WatchNetTest, AWatcherFollowsTwentyGamesAndSeesNoCardBeforeItIsPlayed) {
  start();
  auto w = watcher();
  const stSeen answer = readMessage(*w->receive());
  ASSERT_EQ(answer.opt, "watch");
  EXPECT_EQ(answer.str("desk"), "1");
  followGames(*w, 20);
}

// A watcher whose small buffer fills while it pauses gets its messages in
// parts: each still whole and in order. The table plays slowly enough for it
// to catch up, within its budget, after each pause.
TEST_F(WatchNetTest, AWatcherThatReadsSlowlyStillGetsEveryMessageWhole) {
  options.botDelay = 0.002;
  start();
  auto w = watcher(4096);
  ASSERT_EQ(readMessage(*w->receive()).opt, "watch");
  followGames(*w, 3, 1s);
}

// Watching, going back to the lobby and asking for the table list, asked
// for all at once, many times: each answer comes after everything the one
// before it brought, so the list's answer (a list, or a refusal for asking
// too often) is never followed by the table's stream before the next
// "watch".
TEST_F(WatchNetTest, WatchingAndLeavingOverAndOverKeepsEveryAnswerInOrder) {
  start();
  auto c = std::make_unique<CTestClient>(srv->port());
  c->send(kHello);
  ASSERT_TRUE(c->receiveKind("hello"));
  constexpr int kRounds = 100;
  std::string requests;
  for (int i = 0; i < kRounds; ++i)
    requests += protocol::encodeFrame(R"({"opt":"watch","desk":1})") +
                protocol::encodeFrame(R"({"opt":"unwatch"})") +
                protocol::encodeFrame(R"({"opt":"tables"})");
  ASSERT_TRUE(c->sendRaw(requests));
  int lists = 0;
  bool watching = false;
  for (int i = 0; i < 100000 && lists < kRounds; ++i) {
    const auto text = c->receive();
    ASSERT_TRUE(text) << "after " << lists << " table lists";
    // The list's nested objects are beyond readMessage: the kind is enough.
    const std::size_t from = text->find(":\"") + 2;
    const std::string opt = text->substr(from, text->find('"', from) - from);
    SCOPED_TRACE(*text);
    if (opt == "watch") {
      ASSERT_FALSE(watching);
      watching = true;
    } else if (opt == "tables" || opt == "refused") {  // lists are metered
      ASSERT_TRUE(watching) << "a list without its watch before it";
      watching = false;
      ++lists;
    } else {
      ASSERT_TRUE(watching) << "the table's stream after the list";
    }
  }
  EXPECT_EQ(lists, kRounds);
}

// A watcher that never reads is let go at its own budget, far below a
// player's, while another watcher sees the games go on.
TEST_F(WatchNetTest, AWatcherThatNeverReadsIsDroppedAndTheTablePlaysOn) {
  options.unreadTimeout = 600;  // the budget, not the time, lets it go
  options.quiet = false;
  start();
  auto stalled = watcher(4096);
  auto reader = watcher();
  const auto droppedForNotReading = [&] {
    std::lock_guard lock(logMutex);
    return std::any_of(logLines.begin(), logLines.end(), [](const std::string& line) {
      return line.find("not reading its messages") != std::string::npos;
    });
  };
  // The next "over", within a bounded wait however many messages come first.
  const auto nextOver = [&reader] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (int i = 0; i < 10000 && std::chrono::steady_clock::now() < until; ++i) {
      const auto m = reader->receive(1s);
      if (m && readMessage(*m).opt == "over") return true;
    }
    return false;
  };
  int overs = 0;
  while (overs < 200 && !droppedForNotReading()) {
    ASSERT_TRUE(nextOver()) << "the table stopped after " << overs;
    ++overs;
  }
  ASSERT_TRUE(droppedForNotReading());
  // Its budget is a quarter of a player's: it went within the games whose
  // messages fill a player's megabyte.
  EXPECT_LT(overs, 60);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(nextOver());
  // What was queued for it before it was let go ends in the end of the stream.
  EXPECT_TRUE(stalled->closedByPeer(10s));
}

}  // namespace
