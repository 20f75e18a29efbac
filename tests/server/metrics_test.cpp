// quartet-server --metrics: the Prometheus text over HTTP, its figures moving
// as a game goes on, requests other than "GET /metrics" refused without harm,
// and a flood of the metrics port leaving the game port alone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server_process.h"
#include "test_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// `from`, a loopback address, stands in for another host.
int connectTo(std::uint16_t port, const char* from = nullptr) {
  // SOCK_CLOEXEC keeps the descriptor from being inherited by any process started later.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding to `from` before connecting makes the server see that loopback address as the peer, as
  // if from another client.
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On a failed connect the socket is closed and -1 returned, which callers check before use.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `request` and reads the response up to the server's close; "" when
// there is none within the wait.
std::string exchange(std::uint16_t port, const std::string& request,
                     std::chrono::milliseconds wait = 5s) {
  // Sends the whole request with a single send, then reads until the server closes, recv fails, or
  // the overall deadline passes.
  const int fd = connectTo(port);
  if (fd < 0) return "";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string response;
  const auto until = Clock::now() + wait;
  for (;;) {
    // Rounding up gives a short remainder a wait of at least 1 ms: 0.3 ms left becomes 1 rather
    // than 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // A return of 0 means the server closed the connection, which ends a complete response.
    if (n <= 0) break;
    response.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return response;
}

// The rfind at position 0 checks that the response begins with the 200 status line. The body is
// whatever follows the first blank line.
std::string scrape(std::uint16_t port) {
  const std::string response =
      exchange(port, "GET /metrics HTTP/1.1\r\nHost: localhost\r\nAccept: */*\r\n\r\n");
  EXPECT_EQ(response.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << response;
  const auto body = response.find("\r\n\r\n");
  return body == std::string::npos ? "" : response.substr(body + 4);
}

// The value of the sample `name` (with its labels, as written); -1 when absent.
double value(const std::string& text, const std::string& name) {
  // Putting "\n" before the text lets the first line match too. The trailing space in the key
  // keeps "x" from matching "x_total". Positions in "\n"+text are one ahead of those in `text`,
  // hence the -1. For example, with text "a 3\n" and name "a", at is 0 and key.size() is 3, so
  // atof reads from text[2], giving 3.
  const std::string key = "\n" + name + " ";
  const auto at = ("\n" + text).find(key);
  if (at == std::string::npos) return -1;
  return std::atof(text.c_str() + at + key.size() - 1);
}

// Starts the server with the game port and the metrics port both on 0. It takes the game port,
// then reads the metrics port from the first standard-error line after the expected prefix.
struct stServerWithMetrics {
  explicit stServerWithMetrics(std::vector<std::string> extra = {}) : process(args(extra)) {
    gamePort = listeningPort(process);
    const std::string line = process.errLine();
    const std::string prefix = "metrics on http://127.0.0.1:";
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    // atoi stops at the first non-digit, so anything after the port number is ignored.
    metricsPort = std::uint16_t(std::atoi(line.c_str() + prefix.size()));
    process.drainErr();
  }
  static std::vector<std::string> args(std::vector<std::string> extra) {
    // Bots, a fixed seed, a 0.01 s bot delay and a 0.05 s turn timeout make games finish quickly.
    // They also make an idle player's turns run out almost at once.
    std::vector<std::string> all = {"--port", "0", "--metrics",   "0",    "--bots",
                                    "--seed", "4", "--bot-delay", "0.01", "--turn-timeout",
                                    "0.05"};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
  CServerProcess process;
  std::uint16_t gamePort = 0;
  std::uint16_t metricsPort = 0;
};

// At idle the gauges and counters read 0. After one player's add and ready, one table is open and
// playing and bytes have moved both ways. After the game, the bot-decision count rose and matches
// the +Inf bucket, since that bucket counts every observation.
TEST(Metrics, FiguresMoveAsABotGameGoesOn) {
  stServerWithMetrics server;
  ASSERT_NE(server.metricsPort, 0);
  const std::string idle = scrape(server.metricsPort);
  EXPECT_NE(idle.find("# TYPE quartet_bot_decision_seconds histogram"), std::string::npos);
  EXPECT_EQ(value(idle, "quartet_players_online"), 0);
  EXPECT_EQ(value(idle, "quartet_tables_open"), 0);
  EXPECT_EQ(value(idle, "quartet_games_started_total"), 0);
  EXPECT_EQ(value(idle, "quartet_bot_decision_seconds_count"), 0);

  CTestClient player(server.gamePort);
  player.send(R"({"opt":"add"})");
  ASSERT_TRUE(player.receiveKind("add"));
  player.send(R"({"opt":"change","type":"ready","desk":1,"site":0})");
  ASSERT_TRUE(player.receiveKind("start"));
  const std::string playing = scrape(server.metricsPort);
  EXPECT_EQ(value(playing, "quartet_players_online"), 1);
  EXPECT_EQ(value(playing, "quartet_tables_open"), 1);
  EXPECT_EQ(value(playing, "quartet_tables_playing"), 1);
  EXPECT_EQ(value(playing, "quartet_games_started_total"), 1);
  EXPECT_EQ(value(playing, "quartet_games_finished_total"), 0);
  EXPECT_EQ(value(playing, "quartet_connections_accepted_total"), 1);
  EXPECT_GT(value(playing, "quartet_received_bytes_total"), 0);
  EXPECT_GT(value(playing, "quartet_sent_bytes_total"), 0);

  ASSERT_TRUE(player.receiveKind("over", 60s));
  const std::string over = scrape(server.metricsPort);
  EXPECT_EQ(value(over, "quartet_tables_playing"), 0);
  EXPECT_EQ(value(over, "quartet_games_finished_total"), 1);
  EXPECT_GT(value(over, "quartet_sent_bytes_total"), value(playing, "quartet_sent_bytes_total"));
  const double decisions = value(over, "quartet_bot_decision_seconds_count");
  EXPECT_GT(decisions, value(playing, "quartet_bot_decision_seconds_count"));
  EXPECT_EQ(value(over, "quartet_bot_decision_seconds_bucket{le=\"+Inf\"}"), decisions);
  EXPECT_GT(value(over, "quartet_bot_decision_seconds_sum"), 0);
  // Every decision is counted under the level asked for, the default one here.
  EXPECT_EQ(value(over, R"(quartet_bot_decisions_total{level="hard"})"), decisions);
  EXPECT_EQ(value(over, R"(quartet_bot_decisions_total{level="normal"})"), 0);

  player.close();
  // Scrapes again for up to 5 s, because the server may notice the client's close only after this
  // point.
  const auto until = Clock::now() + 5s;
  std::string closed;
  do closed = scrape(server.metricsPort);
  while (value(closed, "quartet_players_online") != 0 && Clock::now() < until);
  EXPECT_EQ(value(closed, "quartet_players_online"), 0);
  EXPECT_EQ(value(closed, "quartet_connections_closed_total{cause=\"peer_closed\"}"), 1);
}

// The player lets two turns run out, then drops, then comes back with its
// token; a stranger's token is refused.
TEST(Metrics, HandOversAndRejoinsAreCounted) {
  // The long rejoin grace keeps the seat open while the reconnect below is retried. The idle
  // player lets turns run out, and its seat is counted as handed over for missed turns.
  stServerWithMetrics server({"--rejoin-grace", "600"});
  auto player = std::make_unique<CTestClient>(server.gamePort);
  player->send(R"({"opt":"add"})");
  const auto add = player->receiveKind("add");
  ASSERT_TRUE(add);
  const std::string tokenKey = R"("token":")";
  const auto at = add->find(tokenKey);
  ASSERT_NE(at, std::string::npos) << *add;
  // The token is taken as the 32 characters after `"token":"` in the add reply.
  const std::string token = add->substr(at + tokenKey.size(), 32);
  player->send(R"({"opt":"change","type":"ready","desk":1,"site":0})");
  ASSERT_TRUE(player->receiveKind("over", 60s));
  const std::string missed = scrape(server.metricsPort);
  EXPECT_EQ(value(missed, R"(quartet_seats_handed_over_total{reason="missed_turns"})"), 1);
  EXPECT_EQ(value(missed, R"(quartet_seats_handed_over_total{reason="dropped"})"), 0);

  player->send(R"({"opt":"change","type":"ready","desk":1,"site":0})");
  ASSERT_TRUE(player->receiveKind("start"));
  // Destroying the client closes its connection mid-game, which should count one seat handed over
  // as "dropped".
  player.reset();
  CTestClient stranger(server.gamePort);
  // The made-up token still gets an "add" reply, but it should count as at least one refused
  // rejoin.
  stranger.send(R"({"opt":"add","token":")" + std::string(32, 'f') + R"("})");
  ASSERT_TRUE(stranger.receiveKind("add"));
  // Asked again while the server may not yet have seen the old connection end.
  std::string rejoined;
  // Up to 100 tries, 20 ms apart, cover the time before the server sees the old connection close.
  for (int attempt = 0; attempt < 100 && rejoined != "1"; ++attempt) {
    player = std::make_unique<CTestClient>(server.gamePort);
    player->send(R"({"opt":"add","token":")" + token + R"("})");
    const auto reply = player->receiveKind("add");
    ASSERT_TRUE(reply);
    rejoined = reply->find(R"("rejoined":"1")") != std::string::npos ? "1" : "0";
    if (rejoined != "1") std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(rejoined, "1");
  const std::string back = scrape(server.metricsPort);
  EXPECT_EQ(value(back, R"(quartet_seats_handed_over_total{reason="dropped"})"), 1);
  EXPECT_EQ(value(back, R"(quartet_seats_handed_over_total{reason="left"})"), 0);
  EXPECT_EQ(value(back, R"(quartet_rejoins_total{result="accepted"})"), 1);
  EXPECT_GE(value(back, R"(quartet_rejoins_total{result="refused"})"), 1);
}

// With one bot table allowed, the first player takes it. Each later add is answered with
// "timeout", and the refusal counter reads 1, then 2.
TEST(Metrics, CountJoinsRefusedAtTheBotTableLimit) {
  stServerWithMetrics server({"--max-bot-tables", "1"});
  const std::string idle = scrape(server.metricsPort);
  EXPECT_EQ(value(idle, "quartet_bot_tables_refused_total"), 0);
  EXPECT_EQ(value(idle, "quartet_bot_jobs_waiting"), 0);
  EXPECT_EQ(value(idle, "quartet_log_lines_dropped_total"), 0);
  EXPECT_EQ(
      value(idle, R"(quartet_bot_decisions_degraded_total{level="expert",how="cheaper_level"})"),
      0);

  CTestClient seated(server.gamePort);
  seated.send(R"({"opt":"add"})");
  ASSERT_TRUE(seated.receiveKind("add"));
  for (int refused = 1; refused <= 2; ++refused) {
    CTestClient late(server.gamePort);
    late.send(R"({"opt":"add"})");
    ASSERT_TRUE(late.receiveKind("timeout"));
    EXPECT_EQ(value(scrape(server.metricsPort), "quartet_bot_tables_refused_total"), refused);
  }
}

// A wrong path gets 404. A wrong method, an unknown version, a doubled space, a header line
// without a colon, a control byte in a header value, an empty request line or stray bytes get 400.
TEST(Metrics, AnythingButGetMetricsIsRefusedWithoutHarm) {
  stServerWithMetrics server;
  struct stCase {
    const char* request;
    const char* status;
  };
  const std::vector<stCase> cases = {
      {"GET / HTTP/1.1\r\n\r\n", "404"},
      {"GET /metrics/x HTTP/1.1\r\nHost: a\r\n\r\n", "404"},
      {"POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "400"},
      {"GET /metrics HTTP/2.0\r\n\r\n", "400"},
      {"GET  /metrics HTTP/1.1\r\n\r\n", "400"},
      {"GET /metrics HTTP/1.1\r\nno colon here\r\n\r\n", "400"},
      {"GET /metrics HTTP/1.1\r\nX: \x01\r\n\r\n", "400"},
      {"\r\n\r\n", "400"},
      {"\x16\x03\x01\x02\xff\x01\xfc\x03\x03\r\n\r\n", "400"},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.request)));
    const std::string response = exchange(server.metricsPort, c.request);
    EXPECT_EQ(response.rfind("HTTP/1.1 " + std::string(c.status) + " ", 0), 0u) << response;
  }
  // Headers that never end: refused once past the limit.
  const std::string endless = "GET /metrics HTTP/1.1\r\n" + std::string(5000, 'x');
  // 5000 bytes of a header with no end of line still draw a 400 and not a hang.
  EXPECT_EQ(exchange(server.metricsPort, endless).rfind("HTTP/1.1 400 ", 0), 0u);
  // Still serving, and the game port unharmed.
  EXPECT_GE(value(scrape(server.metricsPort), "quartet_players_online"), 0);
  CTestClient c(server.gamePort);
  c.send(R"({"opt":"query"})");
  EXPECT_TRUE(c.receiveKind("query"));
  EXPECT_TRUE(server.process.alive());
}

// 200 silent connections are held while three threads open connections, send a partial request and
// close them. Meanwhile 20 queries must each be answered within 2 s, and a whole game must end on
// the game port.
TEST(Metrics, AFloodOfTheMetricsPortLeavesTheGamePortAlone) {
  stServerWithMetrics server;
  std::atomic<bool> flooding{true};
  std::atomic<long> attempts{0};
  std::vector<std::thread> flood;
  // Connections that send nothing and hold on, and connections made and
  // dropped as fast as they go.
  std::vector<int> held;
  // Connections that fail are not kept, so fewer than 200 may be held.
  for (int i = 0; i < 200; ++i)
    if (const int fd = connectTo(server.metricsPort); fd >= 0) held.push_back(fd);
  for (int t = 0; t < 3; ++t)
    flood.emplace_back([&] {
      while (flooding) {
        const int fd = connectTo(server.metricsPort);
        if (fd >= 0) {
          ::send(fd, "GET /", 5, MSG_NOSIGNAL);
          ::close(fd);
        }
        // Every attempt is counted, failed connects included.
        ++attempts;
      }
    });

  // A whole game and the online query go on meanwhile.
  CTestClient player(server.gamePort);
  int answered = 0;
  for (int i = 0; i < 20; ++i) {
    player.send(R"({"opt":"query"})");
    if (player.receiveKind("query", 2s)) ++answered;
  }
  player.send(R"({"opt":"add"})");
  ASSERT_TRUE(player.receiveKind("add"));
  player.send(R"({"opt":"change","type":"ready","desk":1,"site":0})");
  const bool over = player.receiveKind("over", 60s).has_value();
  // The flood is stopped and its threads are joined before the held descriptors are closed.
  flooding = false;
  for (auto& t : flood) t.join();
  for (int fd : held) ::close(fd);
  EXPECT_EQ(answered, 20);
  EXPECT_TRUE(over);
  // More than 100 attempts shows that the flood really ran while the game went on.
  EXPECT_GT(attempts.load(), 100);
  std::printf("metrics flood: %ld connections while a game was played\n", attempts.load());
  EXPECT_EQ(value(scrape(server.metricsPort), "quartet_games_finished_total"), 1);
}

// A stranger holds `count` connections to the metrics port, half of them
// silent and half with a request begun, and opens each again as soon as the
// server closes it.
class CHeldConnections {
 public:
  // Every slot starts at -1. The holding thread starts in the constructor and reads the atomic
  // flag, while the test's thread reads the atomic counter.
  CHeldConnections(std::uint16_t port, int count) : port_(port), fds_(std::size_t(count), -1) {
    thread_ = std::thread([this] { hold(); });
  }
  // The thread is joined before the descriptors are closed, so only one thread ever touches fds_.
  ~CHeldConnections() {
    holding_ = false;
    thread_.join();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  long opened() const { return opened_; }

 private:
  // Odd slots send a request line with no end of headers, even slots send nothing. A failed
  // connect leaves -1 in the slot but still counts as opened.
  void open(std::size_t i) {
    fds_[i] = connectTo(port_, "127.0.0.2");
    if (fds_[i] >= 0 && i % 2 == 1) ::send(fds_[i], "GET /metrics HTTP/1.1\r\n", 23, MSG_NOSIGNAL);
    ++opened_;
  }
  void hold() {
    for (std::size_t i = 0; i < fds_.size(); ++i) open(i);
    while (holding_) {
      std::vector<pollfd> polls;
      for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
      // A 20 ms poll per pass. When nothing is ready the pass skips the loop below, so slots that
      // hold -1 are retried only on a pass where some descriptor is ready.
      if (::poll(polls.data(), polls.size(), 20) <= 0) continue;
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        char byte;
        // An open slot with no event is left alone, while a -1 slot falls through to be opened
        // again.
        if (polls[i].revents == 0 && fds_[i] >= 0) continue;
        // A byte read means the server is still sending, so the connection is kept. Zero, an error
        // or no data yet all lead to closing it and opening it again.
        if (fds_[i] >= 0 && ::recv(fds_[i], &byte, 1, MSG_DONTWAIT) > 0) continue;
        if (fds_[i] >= 0) ::close(fds_[i]);
        open(i);
      }
    }
  }

  std::uint16_t port_;
  std::vector<int> fds_;
  std::atomic<bool> holding_{true};
  std::atomic<long> opened_{0};
  std::thread thread_;
};

// Ten scrapes 100 ms apart are made alone, then again while 64 connections are held. All ten must
// succeed alone, and at least 10*9/10 = 9 with the connections held.
TEST(Metrics, ScrapesGetThroughWhileConnectionsAreHeld) {
  stServerWithMetrics server;
  const int tries = 10;
  auto scrapes = [&] {
    int answered = 0;
    for (int i = 0; i < tries; ++i) {
      const std::string response =
          exchange(server.metricsPort, "GET /metrics HTTP/1.1\r\nHost: localhost\r\n\r\n", 3s);
      if (response.rfind("HTTP/1.1 200 OK\r\n", 0) == 0) ++answered;
      std::this_thread::sleep_for(100ms);
    }
    return answered;
  };
  const int alone = scrapes();
  int held = 0;
  long opened = 0;
  {
    CHeldConnections stranger(server.metricsPort, 64);
    // The pause lets the stranger open its connections before the scrapes begin.
    std::this_thread::sleep_for(500ms);
    held = scrapes();
    opened = stranger.opened();
  }
  EXPECT_EQ(alone, tries);
  EXPECT_GE(held, tries * 9 / 10) << "with 64 connections held";
  EXPECT_TRUE(server.process.alive());
  std::printf(
      "metrics: %d of %d scrapes answered alone, %d of %d with 64 connections held "
      "(%ld opened by the stranger)\n",
      alone, tries, held, tries, opened);
}

}  // namespace
