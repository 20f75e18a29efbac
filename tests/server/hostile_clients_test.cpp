// Hostile clients against the quartet-server process on 127.0.0.1: a
// leave/join flood at the victim's table, sockets that never finish a
// request, crowds from one address and clients that never read. Each attack
// runs while four players at another table play a game to its end.
//
// QUARTET_HOSTILE_SCALE (the `slow` run) makes every attack larger and
// longer; the lines starting "figure:" are the figures of the run.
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

void figure(const std::string& line) {
  std::cout << "figure: " << line << std::endl;
}

double secondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Room for every socket an attack opens, as far as the hard limit allows.
void raiseDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::string frames(const std::string& text, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += protocol::encodeFrame(text);
  return bytes;
}

// Sends `bytes` without ever blocking, over and over when `repeat`, until
// `until`, reading and dropping whatever comes back meanwhile.
void pushUntil(CTestClient& c, const std::string& bytes, SteadyClock::time_point until,
               bool repeat) {
  std::size_t at = 0;
  bool sending = true;
  char sink[65536];
  while (SteadyClock::now() < until) {
    pollfd p{c.fd(), short(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, 10) < 0 || (p.revents & (POLLERR | POLLHUP))) return;
    if ((p.revents & POLLIN) && ::recv(c.fd(), sink, sizeof sink, MSG_DONTWAIT) <= 0) return;
    if (p.revents & POLLOUT) {
      const ssize_t n =
          ::send(c.fd(), bytes.data() + at, bytes.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN) return;
      if (n > 0) at += std::size_t(n);
      if (at == bytes.size()) {
        at = 0;
        sending = repeat;
      }
    }
  }
}

// How many of the sockets the server has let go of (closed or reset),
// without reading what waits in them.
int dropped(const std::vector<std::unique_ptr<CTestClient>>& clients) {
  std::vector<pollfd> polls;
  for (const auto& c : clients) polls.push_back({c->fd(), POLLRDHUP, 0});
  ::poll(polls.data(), polls.size(), 0);
  return int(std::count_if(polls.begin(), polls.end(), [](const pollfd& p) {
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }));
}

// Four players who sit down at the first table, get ready and play a game
// to its end (every turn left to the server's time-out) on a thread of
// their own.
class CBystanderTable {
 public:
  explicit CBystanderTable(std::uint16_t port) {
    for (int i = 0; i < 4; ++i) {
      players_.push_back(std::make_unique<CTestClient>(port));
      const auto [desk, site] = quickJoin(*players_.back());
      EXPECT_EQ(desk, 1);
      players_.back()->send(changeRequest("ready", desk, site));
    }
    thread_ = std::thread([this] {
      for (auto& p : players_)
        if (p->receiveKind("over", 60s)) ++over_;
    });
  }
  ~CBystanderTable() { finish(); }

  // How many of the four saw their game end.
  int finish() {
    if (thread_.joinable()) thread_.join();
    return over_;
  }

 private:
  std::vector<std::unique_ptr<CTestClient>> players_;
  std::thread thread_;
  std::atomic<int> over_{0};
};

class HostileClients : public ::testing::Test {
 protected:
  std::unique_ptr<CServerProcess> server;
  std::uint16_t port = 0;

  void start(std::vector<std::string> args) {
    // Every turn is left to the time-out, and played for the seat, not
    // handed to a computer player.
    args.insert(args.end(),
                {"--port", "0", "--quiet", "--turn-timeout", "0.01", "--missed-turns", "0"});
    server = std::make_unique<CServerProcess>(args);
    port = listeningPort(*server);
    ASSERT_NE(port, 0);
  }
};

}  // namespace

// A seated client loops leave and join as fast as it can, reading all it is
// sent, while the player at its table reads at full speed. Metered, the loop
// makes a few broadcasts a second; unmetered, a burst of two thousand loops
// (about 800 kB for the player) goes out in gathered writes and the player
// keeps up.
TEST_F(HostileClients, ALeaveJoinFloodCostsTheAttackerNotItsTable) {
  const double flood = 2.0 * scale();
  const int burst = 2000;
  struct {
    const char* name;
    bool metered;
  } cases[] = {{"metered", true}, {"unmetered burst", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start({"--table-requests", c.metered ? "2" : "1000000"});
    CBystanderTable bystanders(port);
    CTestClient victim(port), attacker(port);
    ASSERT_EQ(quickJoin(victim), std::make_pair(2, 0));
    ASSERT_EQ(quickJoin(attacker), std::make_pair(2, 1));

    const auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                std::chrono::duration<double>(flood));
    std::string loops;
    for (int i = 0; i < (c.metered ? 100 : burst); ++i)
      loops += protocol::encodeFrame(changeRequest("leave", 2, 1)) +
               protocol::encodeFrame(R"({"opt":"add"})");
    std::thread attack([&] {
      pushUntil(attacker, loops, until, c.metered);
      attacker.close();
    });
    // Read at full speed until the flood, and what the server still had of
    // it, is over.
    long changes = 0;
    const std::string changeKind = R"({"opt":"change")";
    while (auto m = victim.receive(SteadyClock::now() < until ? 1000ms : 500ms))
      changes += m->starts_with(changeKind);
    attack.join();

    const bool survived = !victim.closedByPeer(10ms);
    EXPECT_TRUE(survived);
    victim.send(R"({"opt":"query"})");
    EXPECT_TRUE(victim.receiveKind("query"));
    EXPECT_EQ(bystanders.finish(), 4);
    // Two joins before the flood, then a broadcast for each request let
    // through (the allowance's burst and rate, with a second's grace for
    // the setting up, or every one of the burst), and the attacker's going.
    if (c.metered)
      EXPECT_LE(changes, 2 + 4 + 2 * (flood + 1) + 1);
    else
      EXPECT_GE(changes, 2 + 2 * burst);
    figure(std::string("leave/join flood, ") + c.name + ": " + std::to_string(flood) +
           " s, victim got " + std::to_string(changes) + " change messages, victim dropped: " +
           (survived ? "no" : "yes") + ", server RSS " + std::to_string(server->rssKiB()) + " kB");
    EXPECT_EQ(server->terminate(SIGTERM), 0);
  }
}

// Thirty thousand queries in one go, read at once: every answer arrives.
TEST_F(HostileClients, PipelinedQueriesAreAllAnswered) {
  start({});
  CTestClient c(port);
  const int count = 30000;
  std::thread writer([&] { c.sendRaw(frames(R"({"opt":"query"})", count)); });
  int answers = 0;
  while (answers < count && c.receive(5s)) ++answers;
  writer.join();
  EXPECT_EQ(answers, count);
}

// Sockets up to the cap that send nothing, half a header, a header alone or
// half a text keep a new player out only until their time-out.
TEST_F(HostileClients, SilentAndHalfSentSocketsLockNoOneOut) {
  const int sockets = scale() > 1 ? 4096 : 50;
  const double timeout = scale() > 1 ? 10 : 1;
  raiseDescriptorLimit(rlim_t(sockets) + 256);
  const std::string seconds = std::to_string(timeout);
  start({"--max-clients", std::to_string(sockets + 4), "--max-per-address", "100000",
         "--first-frame-timeout", seconds, "--frame-timeout", seconds});
  CBystanderTable bystanders(port);

  const std::string query = protocol::encodeFrame(R"({"opt":"query"})");
  const std::string kinds[] = {"", query.substr(0, 2), query.substr(0, 4), query.substr(0, 9),
                               query + query.substr(0, 6)};
  std::vector<std::unique_ptr<CTestClient>> hostile;
  for (int i = 0; i < sockets; ++i) {
    hostile.push_back(std::make_unique<CTestClient>(port));
    ASSERT_TRUE(hostile.back()->connected());
    hostile.back()->sendRaw(kinds[i % std::size(kinds)]);
  }
  const auto locked = SteadyClock::now();
  const long rss = server->rssKiB();

  double admitted = -1;
  while (secondsSince(locked) < timeout + 10) {
    CTestClient player(port);
    if (player.connected() && player.send(R"({"opt":"add"})") && player.receiveKind("add", 200ms)) {
      admitted = secondsSince(locked);
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(admitted, 0) << "no new player got a seat";
  EXPECT_LE(admitted, timeout + 5);
  std::this_thread::sleep_for(std::chrono::duration<double>(timeout));
  const int closed = dropped(hostile);
  EXPECT_EQ(closed, sockets);
  EXPECT_EQ(bystanders.finish(), 4);
  figure(std::to_string(sockets) + " silent and half-sent sockets, time-out " + seconds +
         " s: a new player seated after " + std::to_string(admitted) + " s; " +
         std::to_string(closed) + " sockets closed; server RSS with them " + std::to_string(rss) +
         " kB");
}

// No more connections from one address than the limit; other addresses are
// served as before.
TEST_F(HostileClients, OneAddressMayNotTakeEverySeat) {
  start({"--max-per-address", "3"});
  std::vector<std::unique_ptr<CTestClient>> crowd;
  for (int i = 0; i < 3; ++i) {
    crowd.push_back(std::make_unique<CTestClient>(port, 0, "127.0.0.2"));
    crowd.back()->send(R"({"opt":"query"})");
    EXPECT_TRUE(crowd.back()->receiveKind("query")) << i;
  }
  CTestClient fourth(port, 0, "127.0.0.2");
  EXPECT_TRUE(fourth.closedByPeer());
  CTestClient elsewhere(port, 0, "127.0.0.3");
  elsewhere.send(R"({"opt":"query"})");
  EXPECT_EQ(elsewhere.receiveKind("query"), R"({"opt":"query","online":"4","version":"26"})");
  // A place freed is a place to take.
  crowd.front()->close();
  std::this_thread::sleep_for(100ms);
  CTestClient again(port, 0, "127.0.0.2");
  again.send(R"({"opt":"query"})");
  EXPECT_TRUE(again.receiveKind("query"));
}

// A thousand clients send queries and never read. Their answers stay within
// the output budget: the ones holding the most unread are dropped, the
// players at the other table are not.
TEST_F(HostileClients, ClientsThatNeverReadStayWithinTheBudget) {
  const int clients = 1000;
  const int budgetMiB = 8;
  raiseDescriptorLimit(clients + 256);
  start({"--output-budget", std::to_string(budgetMiB), "--max-clients", "2000", "--max-per-address",
         "2000"});
  CBystanderTable bystanders(port);
  const long before = server->rssKiB();

  // Each asks for about 140 kB of answers, twice what it may queue.
  const std::string queries = frames(R"({"opt":"query"})", 3000);
  std::vector<std::unique_ptr<CTestClient>> deaf;
  for (int i = 0; i < clients; ++i) {
    deaf.push_back(std::make_unique<CTestClient>(port, 4096));
    ASSERT_TRUE(deaf.back()->connected());
    ::send(deaf.back()->fd(), queries.data(), queries.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  // Until the budget has been spent for a while, or long past the time the
  // server needs to answer them all.
  long peak = 0;
  int gone = 0;
  const auto flooded = SteadyClock::now();
  auto until = flooded + 60s;
  while (SteadyClock::now() < until) {
    peak = std::max(peak, server->rssKiB());
    const int earlier = gone;
    gone = dropped(deaf);
    if (earlier == 0 && gone > 0) until = std::min(until, SteadyClock::now() + 2s * scale());
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GT(gone, 0);
  EXPECT_EQ(bystanders.finish(), 4);
  figure(std::to_string(clients) + " clients that never read, output budget " +
         std::to_string(budgetMiB) + " MiB: server RSS " + std::to_string(before) + " kB before, " +
         std::to_string(peak) + " kB at most; " + std::to_string(gone) + " of them dropped");
#if !defined(__SANITIZE_ADDRESS__)
  // Without the budget their answers alone would take about 80 MB.
  EXPECT_LT(peak - before, (budgetMiB + 40) * 1024);
#endif
}
