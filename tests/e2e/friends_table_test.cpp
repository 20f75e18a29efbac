// Friends' tables from end to end: the real client's scenes, headless,
// against a quartet-server --bots process over loopback, and a friend who
// follows docs/protocol.md on a socket of its own. The client opens a private
// table and shows its code; the friend joins by it; the host puts computer
// players in the two empty seats and starts; the game runs to its result.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/sprite_frames.h"
#include "cards/card.h"
#include "engine/configuration.h"
#include "engine/headless.h"
#include "net/engine_services.h"
#include "net/message_queue.h"
#include "protocol/framing.h"
#include "protocol/message_decoder.h"
#include "protocol/requests.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"
#include "scenes/friends_greeting.h"
#include "scenes/friends_lobby.h"
#include "scenes/friends_table.h"
#include "scenes/hall_scene.h"
#include "test_support/server_process.h"

namespace {

using namespace std::chrono_literals;

// A friend's client: greets, joins by the code, gets ready and, at each of
// its turns, leads its lowest card or passes. Runs on a thread of its own.
class CFriend {
 public:
  explicit CFriend(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~CFriend() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }

  bool connected() const { return connected_; }
  void start(const std::string& code) {
    thread_ = std::thread([this, code] { run(code); });
  }
  int site() const { return site_; }
  bool sawOver() const { return over_; }

 private:
  void send(const std::string& text) {
    const std::string frame = protocol::encodeFrame(text);
    (void)::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  std::optional<protocol::stMsg> receive() {
    std::string text;
    while (decoder_.next(text) != protocol::CFrameDecoder::Result::kFrame) {
      pollfd p{fd_, POLLIN, 0};
      if (stop_ || ::poll(&p, 1, 100) < 0) return std::nullopt;
      if (p.revents == 0) continue;
      char buffer[8192];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      decoder_.feed(buffer, static_cast<std::size_t>(n));
    }
    return protocol::decodeMessage(text);
  }

  void run(const std::string& code) {
    send(protocol::helloRequest());
    send(protocol::joinByCodeRequest(code));
    int desk = -1;
    cards::CardList hand;
    while (!stop_) {
      std::optional<protocol::stMsg> message = receive();
      if (!message) {
        if (stop_) return;
        continue;
      }
      if (message->opt == "add") {
        desk = message->desk;
        site_ = message->site;
        send(protocol::readyRequest(desk, site_));
      } else if (message->opt == "start") {
        hand = cards::parseCardList(message->cards);
        std::sort(hand.begin(), hand.end());
      } else if (message->opt == "game" && message->now == site_ && !hand.empty()) {
        if (message->must != 0 || message->per == site_ || message->per == -1) {
          const cards::CardCode lowest = hand.front();
          hand.erase(hand.begin());
          send(protocol::autoLeadRequest(desk, site_, lowest));
        } else {
          send(protocol::passRequest(desk, site_));
        }
      } else if (message->opt == "over") {
        over_ = true;
      }
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  protocol::CFrameDecoder decoder_{1 << 24};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> site_{-1};
  std::atomic<bool> over_{false};
};

class FriendsTableEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists("quartet-server")) << "build quartet-server first";
    ASSERT_NE(port, 0);
    ASSERT_EQ(app::registerSpriteFrames(), "");
    auto* config = engine::Configuration::getInstance();
    config->setValue("host", engine::Value("127.0.0.1"));
    config->setValue("port", engine::Value(std::to_string(port)));
    config->setValue("assist", engine::Value("1"));
    net::installEngineLinkServices();
    scenes::hallTickCount = 1;
    scenes::forgetGreeting();
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
  }
  void TearDown() override { net::CMessageQueue::getInstance()->disconnect(); }

  // Runs the window's loop in steps of virtual time until `done`, or false
  // after `seconds` of it.
  template <typename Done>
  bool runUntil(Done done, double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
      if (done()) return true;
      app.advance(0.05);
      // The server and the friend run in real time.
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
  scenes::CDeskScene* runningTable() {
    engine::Scene* scene = app.director()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<scenes::CDeskScene*>(scene->getChildren().front());
  }

  engine::HeadlessApp app;
  test_support::ServerProcess server{test_support::ServerProcess::botArgs(11)};
  std::uint16_t port = server.readPort();
};

TEST_F(FriendsTableEndToEnd, AFriendJoinsByTheCodeAndTheHostsComputersFillTheTable) {
  server.drainErr();
  auto* lobby = scenes::CHallScene::create(scenes::serverLink());
  app.runLayer(lobby);
  ASSERT_TRUE(runUntil([&] { return lobby->friends != nullptr; }, 10)) << "no greeting";
  app.tap(lobby->friends->openButton->getPositionX(), lobby->friends->openButton->getPositionY());
  ASSERT_TRUE(runUntil([&] { return runningTable() != nullptr; }, 10)) << "no table opened";
  scenes::CDeskScene* table = runningTable();
  scenes::CFriendsTable* friends = table->friends();
  ASSERT_NE(friends, nullptr);
  ASSERT_TRUE(runUntil([&] { return friends->code().size() == 6; }, 10)) << "no code";
  EXPECT_EQ(friends->codeLabel->getString(), "代码 " + friends->code());
  EXPECT_TRUE(friends->isHost());

  CFriend guest(port);
  ASSERT_TRUE(guest.connected());
  guest.start(friends->code());
  ASSERT_TRUE(runUntil(
      [&] {
        const int seat = guest.site();
        return seat >= 0 && !table->model().table().seat(seat).name.empty();
      },
      10))
      << "the friend did not sit";

  // Computer players into the two seats left empty, then the start.
  for (int seat = 0; seat < 4; ++seat) {
    if (!table->model().table().seat(seat).name.empty()) continue;
    ASSERT_TRUE(friends->seatControls[seat].bot->isVisible()) << engine::dumpTree(table);
    app.tap(friends->seatControls[seat].bot->getPositionX(),
            friends->seatControls[seat].bot->getPositionY());
    ASSERT_TRUE(runUntil([&] { return !table->model().table().seat(seat).name.empty(); }, 10))
        << "no computer player in seat " << seat;
  }
  ASSERT_TRUE(runUntil([&] { return friends->startButton->isEnabled(); }, 10));
  ASSERT_TRUE(runUntil(
      [&] {
        if (table->model().playing()) return true;
        friends->start();
        return false;
      },
      10))
      << "the game did not start";
  EXPECT_FALSE(friends->startButton->isVisible());

  // The computer plays the host's turns; the game runs to its result.
  table->model().toggleTakeover();
  ASSERT_TRUE(runUntil([&] { return table->model().box().kind == scenes::DeskBox::kResult; }, 600))
      << "no result";
  EXPECT_TRUE(guest.sawOver());
  // The table stays together: back to the waiting table, the host's start offered.
  EXPECT_FALSE(table->model().playing());
  EXPECT_EQ(runningTable(), table);
  EXPECT_TRUE(friends->startButton->isVisible());
  EXPECT_TRUE(server.alive());
}

}  // namespace
