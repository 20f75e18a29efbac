// The real client at the table, headless, against quartet-server --bots
// through a fault-injecting proxy. A server that falls silent (its process
// paused by SIGSTOP, or the proxy stalled) for long is noticed, asked about
// with the online query and given up with one box; a short silence is played
// through. The silences are scaled down from the real 15 s and 45 s;
// QUARTET_LIVENESS_SCALE=1 runs them at their real length (the slow label).
// A whole game over a slow, jittery link plays to its result.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include "app/sprite_frames.h"
#include "engine/configuration.h"
#include "net/engine_services.h"
#include "net/link_texts.h"
#include "net/message_queue.h"
#include "protocol/requests.h"
#include "scenes/hall_scene.h"
#include "table_player.h"
#include "test_support/fault_proxy.h"
#include "test_support/server_process.h"
#include "texts/catalogue.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// 1 for the real silences; the normal run takes one fifteenth of them.
double scale() {
  const char* text = std::getenv("QUARTET_LIVENESS_SCALE");
  return text != nullptr && std::atof(text) > 0 ? std::atof(text) : 1.0 / 15;
}

std::chrono::milliseconds scaled(double seconds) {
  return std::chrono::milliseconds(static_cast<long>(seconds * scale() * 1000));
}

// How the server falls silent.
enum class Silence { kProcessStopped, kProxyStalled };

const char* nameOf(Silence silence) {
  return silence == Silence::kProcessStopped ? "ProcessStopped" : "ProxyStalled";
}
void PrintTo(Silence silence, std::ostream* out) {
  *out << nameOf(silence);
}

class BadNetworkTest : public testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists("quartet-server")) << "build quartet-server first";
    ASSERT_NE(port, 0);
    server.drainErr();
    ASSERT_NE(relay.port(), 0);
    ASSERT_EQ(app::registerSpriteFrames(), "");
    auto* config = engine::Configuration::getInstance();
    config->setValue("host", engine::Value("127.0.0.1"));
    config->setValue("port", engine::Value(std::to_string(relay.port())));
    net::installEngineLinkServices();
    scenes::hallTickCount = 1;
    net::CMessageQueue::getInstance()->setLiveness(liveness);
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
    std::string failure;
    ASSERT_TRUE(player.joinTable(failure)) << failure;
  }
  void TearDown() override {
    proxy.stall(false);
    if (server.pid() > 0) ::kill(server.pid(), SIGCONT);
    net::CMessageQueue::getInstance()->disconnect();
    net::CMessageQueue::getInstance()->setLiveness(net::stLiveness{});
  }

  // The scene's loop as a player's machine runs it, for `wait` of real time.
  void runFor(Clock::duration wait) {
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      app.advance(0.02);
      std::this_thread::sleep_for(20ms);
    }
  }

  bool queried() const {
    for (const std::string& text : relay.fromClient())
      if (text == protocol::onlineQueryRequest()) return true;
    return false;
  }

  const net::stLiveness liveness{scaled(15), scaled(45)};
  engine::HeadlessApp app;
  test_support::ServerProcess server{test_support::ServerProcess::botArgs(11)};
  std::uint16_t port = server.readPort();
  test_support::FaultProxy proxy{port};
  RecordingRelay relay{proxy.port()};
  TablePlayer player{app, relay};
};

class SilentServerTest : public BadNetworkTest, public testing::WithParamInterface<Silence> {
 public:
  void silence(bool on) {
    if (GetParam() == Silence::kProxyStalled)
      proxy.stall(on);
    else
      ::kill(server.pid(), on ? SIGSTOP : SIGCONT);
  }
};

TEST_P(SilentServerTest, ALongSilenceIsAskedAboutThenGivenUpWithOneBox) {
  relay.clear();
  const std::size_t boxesBefore = app.boxes().size();
  const auto stopped = Clock::now();
  silence(true);
  std::optional<Clock::duration> queryAt, lostAt;
  while (Clock::now() - stopped < scaled(60) && !lostAt) {
    runFor(10ms);
    if (!queryAt && queried()) queryAt = Clock::now() - stopped;
    if (app.boxes().size() > boxesBefore) lostAt = Clock::now() - stopped;
  }
  silence(false);
  ASSERT_TRUE(queryAt) << "no online query during the pause"
                       << (lostAt ? ", but a box: " + app.boxes().back().text : "");
  ASSERT_TRUE(lostAt) << "the pause was never taken for a lost connection";
  EXPECT_LE(*queryAt, scaled(20));
  EXPECT_LT(*queryAt, *lostAt);
  // The silence began before the pause; a tick's slack on the loss.
  EXPECT_LE(*lostAt, scaled(45) + 200ms);
  std::printf("silent server: query after %.1f s, given up after %.1f s\n",
              Seconds(*queryAt).count(), Seconds(*lostAt).count());
  // Told once, however long the player stays.
  runFor(scaled(10));
  const auto boxes = app.boxes();
  ASSERT_EQ(boxes.size(), boxesBefore + 1);
  EXPECT_EQ(boxes.back().text, texts::text(net::kDisconnectedText));
  EXPECT_EQ(boxes.back().title, texts::text(net::kLinkBoxTitle));
  EXPECT_FALSE(net::CMessageQueue::getInstance()->connected());
}

TEST_P(SilentServerTest, ASilenceShortOfTheLimitInTheMiddleOfAGameIsPlayedThrough) {
  // Silent once the game is under way, past the query and short of the loss
  // (and so past the 10 s of a short pause), speaking again after it, while
  // the player goes on playing.
  auto pause = std::async(std::launch::async, [this] {
    const auto until = Clock::now() + 60s;
    while (relay.fromServerCount() < 20 && Clock::now() < until) std::this_thread::sleep_for(5ms);
    silence(true);
    std::this_thread::sleep_for(scaled(30));
    silence(false);
  });
  const stGameRecord game = player.playGame();
  pause.get();
  EXPECT_EQ(game.failure, "");
  EXPECT_TRUE(game.over);
  ASSERT_EQ(game.boxes.size(), 1u) << testing::PrintToString(game.boxes);
  EXPECT_EQ(game.boxes[0].find("[游戏结束"), 0u) << game.boxes[0];
  EXPECT_TRUE(net::CMessageQueue::getInstance()->connected());
}

INSTANTIATE_TEST_SUITE_P(Silences, SilentServerTest,
                         testing::Values(Silence::kProcessStopped, Silence::kProxyStalled),
                         [](const testing::TestParamInfo<Silence>& param) {
                           return std::string(nameOf(param.param));
                         });

// 300 ms ± 100 ms of round trip: every play the player makes reaches the
// server and comes back as made, so none was made for the player by the
// server's turn time-out, and the game ends with its result.
TEST_F(BadNetworkTest, AWholeGameOverASlowJitteryLinkPlaysToItsResult) {
  proxy.shapeBoth({150ms, 50ms, 0});
  const auto start = Clock::now();
  const stGameRecord game = player.playGame();
  EXPECT_EQ(game.failure, "");
  EXPECT_TRUE(game.over);
  ASSERT_EQ(game.boxes.size(), 1u) << testing::PrintToString(game.boxes);
  EXPECT_EQ(game.boxes[0].find("[游戏结束"), 0u) << game.boxes[0];
  EXPECT_GT(game.ownTurns, 0);
  EXPECT_FALSE(game.sentPlays.empty());
  EXPECT_EQ(game.relayedPlays, game.sentPlays) << "plays relayed otherwise than made";
  EXPECT_EQ(game.relayedPasses, game.sentPasses);
  EXPECT_TRUE(net::CMessageQueue::getInstance()->connected());
  std::printf("slow link: a game of %d own turns in %.1f s\n", game.ownTurns,
              Seconds(Clock::now() - start).count());
}

}  // namespace
}  // namespace e2e
