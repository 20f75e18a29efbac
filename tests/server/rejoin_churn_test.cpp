// A player that drops and takes its seat back as fast as it can reconnect,
// from several addresses, against the quartet-server process: the other
// seats must hear of it at most about once a second, and an honest seat
// that reads slowly must not be dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Reads at most `bytesPerSecond`, counting the "change" messages it gets.
class CSlowReader {
 public:
  CSlowReader(CTestClient& client, int bytesPerSecond) : client_(client) {
    thread_ = std::thread([this, bytesPerSecond] { read(bytesPerSecond); });
  }
  ~CSlowReader() { stop(); }
  void stop() {
    reading_ = false;
    if (thread_.joinable()) thread_.join();
  }
  int changes() const { return changes_; }
  int answers() const { return answers_; }  // to the online query
  bool dropped() const { return dropped_; }

 private:
  void read(int bytesPerSecond) {
    const auto tick = 50ms;
    const std::size_t perTick = std::size_t(bytesPerSecond / 20);
    std::vector<char> chunk(perTick);
    std::string text;
    while (reading_) {
      const auto next = SteadyClock::now() + tick;
      const ssize_t n = ::recv(client_.fd(), chunk.data(), perTick, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN)) {
        dropped_ = true;
        return;
      }
      if (n > 0) decoder_.feed(chunk.data(), std::size_t(n));
      while (decoder_.next(text) == protocol::CFrameDecoder::Result::kFrame) {
        const std::string opt = readMessage(text).opt;
        changes_ += opt == "change";
        answers_ += opt == "query";
      }
      std::this_thread::sleep_until(next);
    }
  }

  CTestClient& client_;
  protocol::CFrameDecoder decoder_{1 << 20};
  std::atomic<bool> reading_{true};
  std::atomic<int> changes_{0};
  std::atomic<int> answers_{0};
  std::atomic<bool> dropped_{false};
  std::thread thread_;
};

// The seats taken back so far, from the metrics port; -1 when unreadable.
int rejoinsAccepted(std::uint16_t metricsPort) {
  CTestClient http(metricsPort);
  http.sendRaw("GET /metrics HTTP/1.1\r\nHost: localhost\r\n\r\n");
  std::string response;
  char chunk[4096];
  for (ssize_t n; (n = ::recv(http.fd(), chunk, sizeof chunk, 0)) > 0;)
    response.append(chunk, std::size_t(n));
  const std::string key = "\nquartet_rejoins_total{result=\"accepted\"} ";
  const auto at = response.find(key);
  return at == std::string::npos ? -1 : std::atoi(response.c_str() + at + key.size());
}

}  // namespace

TEST(RejoinChurn, ASeatThatComesAndGoesDoesNotFloodTheOthers) {
  const auto churn = 5s;
  const int cyclesPerSecond = 500;
  // Nobody plays: the game waits at its first turn while the seat churns.
  CServerProcess server({"--port", "0", "--quiet", "--seed", "5", "--turn-timeout", "600",
                         "--bot-delay", "600", "--unread-timeout", "5", "--metrics", "0"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  const std::string metricsLine = server.errLine();
  const std::string prefix = "metrics on http://127.0.0.1:";
  ASSERT_EQ(metricsLine.rfind(prefix, 0), 0u) << metricsLine;
  const auto metricsPort = std::uint16_t(std::atoi(metricsLine.c_str() + prefix.size()));
  server.drainErr();

  // The churner from 127.0.0.3, the others from 127.0.0.2; the honest seat
  // has a small receive buffer and reads 20 kB a second.
  std::vector<std::unique_ptr<CTestClient>> seats;
  std::string token;
  for (int site = 0; site < 4; ++site) {
    seats.push_back(std::make_unique<CTestClient>(port, site == 1 ? 4096 : 0,
                                                  site == 0 ? "127.0.0.3" : "127.0.0.2"));
    seats.back()->send(R"({"opt":"add"})");
    const auto add = seats.back()->receiveKind("add");
    ASSERT_TRUE(add);
    if (site == 0) token = readMessage(*add).str("token");
  }
  for (int site = 0; site < 4; ++site)
    seats[std::size_t(site)]->send(changeRequest("ready", 1, site));
  for (auto& seat : seats) ASSERT_TRUE(seat->receiveKind("start"));
  CSlowReader honest(*seats[1], 20000);
  std::atomic<bool> quiet{true};
  std::vector<std::thread> others;
  for (int site : {2, 3})
    others.emplace_back([&, site] {
      while (quiet) seats[std::size_t(site)]->receive(50ms);
    });

  // Drop and take the seat back, from four addresses in turn.
  seats[0].reset();
  long cycles = 0;
  const std::string rejoin = protocol::encodeFrame(R"({"opt":"add","token":")" + token + R"("})");
  const auto start = SteadyClock::now();
  while (SteadyClock::now() - start < churn) {
    const std::string from = "127.0.0." + std::to_string(3 + cycles % 4);
    CTestClient churner(port, 0, from.c_str());
    churner.sendRaw(rejoin);
    ++cycles;
    std::this_thread::sleep_until(start + cycles * 1s / cyclesPerSecond);
  }
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  // What was held back arrives, then the answer to a query behind it all.
  std::this_thread::sleep_for(1500ms);
  seats[1]->send(R"({"opt":"query"})");
  for (int wait = 0; wait < 200 && honest.answers() == 0 && !honest.dropped(); ++wait)
    std::this_thread::sleep_for(50ms);
  honest.stop();
  quiet = false;
  for (auto& t : others) t.join();

  // Each address takes a seat back 2 times a second after a burst of 4.
  const int rejoins = rejoinsAccepted(metricsPort);
  EXPECT_GE(rejoins, 1);
  EXPECT_LE(rejoins, 4 * (4 + 2 * int(seconds + 2)));
  EXPECT_FALSE(honest.dropped());
  // One "change" a second at most, and one more for the last held back.
  EXPECT_EQ(honest.answers(), 1);
  // About one "change" a second: the drop at once, then one a second.
  EXPECT_LE(honest.changes(), int(seconds) + 3) << cycles << " cycles";
  EXPECT_TRUE(server.alive());
  std::printf(
      "figure: %ld rejoin cycles in %.1f s (%.0f a second) from 4 addresses, %d seats taken "
      "back: the honest seat reading 20 kB/s got %d \"change\" messages (%.2f a second), %s\n",
      cycles, seconds, double(cycles) / seconds, rejoins, honest.changes(),
      double(honest.changes()) / seconds,
      honest.dropped() ? "and was dropped" : "and was not dropped");
}
