// Strangers from many addresses each hold tables of computer players that
// play on and on, against the quartet-server process; an honest player's
// own game with computer players must go on at its pace, and a newcomer must
// get a seat at once.
//
// QUARTET_HOSTILE_SCALE (the `slow` run) takes the crowd to 256 tables from
// 64 addresses; the lines starting "figure:" are the figures of the run.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server_messages.h"
#include "server_process.h"
#include "test_client.h"

using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

int scale() {
  const char* text = std::getenv("QUARTET_HOSTILE_SCALE");
  return text ? std::max(1, std::atoi(text)) : 1;
}

std::string ready(int desk, int site) {
  return R"({"opt":"change","type":"ready","desk":)" + std::to_string(desk) + R"(,"site":)" +
         std::to_string(site) + "}";
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// A stranger's seat at a table of computer players: ready again after every
// game, so its table never rests.
struct stStranger {
  std::unique_ptr<CTestClient> client;
  protocol::CFrameDecoder decoder{1 << 20};
  int desk = -1, site = -1;
};

// Keeps every stranger's table playing until `stop`, reading all they get.
void keepPlaying(std::vector<stStranger>& crowd, const std::atomic<bool>& stop) {
  std::vector<pollfd> polls;
  for (auto& s : crowd) polls.push_back({s.client->fd(), POLLIN, 0});
  char chunk[65536];
  std::string text;
  while (!stop) {
    if (::poll(polls.data(), polls.size(), 50) <= 0) continue;
    for (std::size_t i = 0; i < crowd.size(); ++i) {
      if (!(polls[i].revents & POLLIN)) continue;
      stStranger& s = crowd[i];
      const ssize_t n = ::recv(polls[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n <= 0) {
        polls[i].fd = -1;
        continue;
      }
      s.decoder.feed(chunk, std::size_t(n));
      while (s.decoder.next(text) == protocol::CFrameDecoder::Result::kFrame) {
        const stSeen m = readMessage(text);
        if (m.opt == "add") {
          s.desk = m.num("desk"), s.site = m.num("site");
          s.client->send(ready(s.desk, s.site));
        } else if (m.opt == "over") {
          s.client->send(ready(s.desk, s.site));
        }
      }
    }
  }
}

}  // namespace

TEST(HostileBots, StrangersTablesOfComputerPlayersDoNotSlowAnHonestGame) {
  const int addresses = scale() > 1 ? 64 : 8;
  const int perAddress = 4;
  const double botDelay = 0.5;
  const auto watch = scale() > 1 ? 20s : 6s;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
  ::setrlimit(RLIMIT_NOFILE, &limit);

  // Every human turn is played for the seat at once, so the tables run on
  // their computer players' pace alone.
  CServerProcess server(
      {"--port", "0", "--quiet", "--bots", "--turn-timeout", "0.01", "--missed-turns", "0"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);

  std::vector<stStranger> crowd(std::size_t(addresses * perAddress));
  for (std::size_t i = 0; i < crowd.size(); ++i) {
    const std::string from = "127.0.1." + std::to_string(1 + i / perAddress);
    crowd[i].client = std::make_unique<CTestClient>(port, 0, from.c_str());
    ASSERT_TRUE(crowd[i].client->connected());
    crowd[i].client->send(R"({"opt":"add"})");
  }
  std::atomic<bool> stop{false};
  std::thread strangers([&] { keepPlaying(crowd, stop); });
  std::this_thread::sleep_for(1s);  // every stranger's table under way

  // The honest player's game: how late each computer player's move is
  // beyond the delay, from the message that gave it the turn.
  CTestClient honest(port, 0, "127.0.2.1");
  honest.send(R"({"opt":"add"})");
  const auto add = honest.receiveKind("add");
  ASSERT_TRUE(add);
  const stSeen seat = readMessage(*add);
  honest.send(ready(seat.num("desk"), seat.num("site")));
  std::vector<double> late;
  auto turnGiven = SteadyClock::now();
  int turn = -1;
  const auto until = SteadyClock::now() + watch;
  while (SteadyClock::now() < until) {
    const auto m = honest.receive(2s);
    if (!m) break;
    const stSeen g = readMessage(*m);
    const auto now = SteadyClock::now();
    if (g.opt == "over") honest.send(ready(seat.num("desk"), seat.num("site")));
    if (g.opt != "game") continue;
    if (g.num("per") >= 0 && g.num("per") == turn && turn != seat.num("site"))
      late.push_back(std::chrono::duration<double>(now - turnGiven).count() - botDelay);
    turn = g.num("now");
    turnGiven = now;
  }

  // A newcomer from yet another address.
  const auto knocked = SteadyClock::now();
  CTestClient newcomer(port, 0, "127.0.2.2");
  newcomer.send(R"({"opt":"add"})");
  const bool seated = newcomer.receiveKind("add", 5s).has_value();
  const double seatedAfter = std::chrono::duration<double>(SteadyClock::now() - knocked).count();

  stop = true;
  strangers.join();
  EXPECT_TRUE(server.alive());
  ASSERT_GE(late.size(), 5u);
  const double p50 = percentile(late, 0.5), p90 = percentile(late, 0.9);
  EXPECT_LE(p90, 0.2) << late.size() << " moves, median " << p50;
  EXPECT_TRUE(seated);
  EXPECT_LE(seatedAfter, 1.0);
  std::cout << "figure: " << crowd.size() << " strangers' tables of computer players from "
            << addresses << " addresses: " << late.size() << " computer players' moves in "
            << std::chrono::duration<double>(watch).count() << " s at the honest table, late by "
            << p50 * 1000 << " ms at the median and " << p90 * 1000
            << " ms at the 90th percentile; a newcomer seated after " << seatedAfter * 1000
            << " ms; server RSS " << server.rssKiB() << " kB" << std::endl;
}
