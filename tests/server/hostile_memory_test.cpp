// What silent connections cost the quartet-server process: after one request
// of the largest size each, and seated at a table where nothing happens.
//
// QUARTET_HOSTILE_SCALE (the `slow` run) takes the crowd to 4,064
// connections from 254 addresses; the lines starting "figure:" are the
// figures of the run.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/limits.h"
#include "server_process.h"
#include "test_client.h"
#include "test_support/sanitizer_scale.h"

using namespace std::chrono_literals;

namespace {

int scale() {
  const char* text = std::getenv("QUARTET_HOSTILE_SCALE");
  return text ? std::max(1, std::atoi(text)) : 1;
}

}  // namespace

// Each connection sends one query padded to the largest request, reads its
// answer and falls silent; what the server keeps of them is a few kB each,
// not the buffer of the largest request.
TEST(HostileMemory, ALargeRequestLeavesNoLargeBufferBehind) {
  const int addresses = scale() > 1 ? 254 : 16;
  const int perAddress = 16;
  const int connections = addresses * perAddress;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(connections) + 256);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  CServerProcess server({"--port", "0", "--quiet", "--max-clients", "4096"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  const long before = server.rssKiB();

  const std::string head = R"({"opt":"query","pad":")", tail = "\"}";
  const std::string large =
      head + std::string(protocol::kMaxRequestLength - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(large.size(), protocol::kMaxRequestLength);
  std::vector<std::unique_ptr<CTestClient>> crowd;
  for (int i = 0; i < connections; ++i) {
    const std::string from = "127.0.3." + std::to_string(1 + i / perAddress);
    crowd.push_back(std::make_unique<CTestClient>(port, 0, from.c_str()));
    ASSERT_TRUE(crowd.back()->connected()) << i;
    crowd.back()->send(large);
    ASSERT_TRUE(crowd.back()->receiveKind("query")) << i;
  }
  const long after = server.rssKiB();
  const long perConnection = (after - before) * 1024 / connections;
  std::cout << "figure: " << connections << " connections from " << addresses
            << " addresses, silent after one request of " << protocol::kMaxRequestLength
            << " bytes: server RSS " << before << " kB before, " << after << " kB with them, "
            << perConnection << " bytes a connection" << std::endl;
  // The buffer of one such request alone would be 64 kB a connection.
  if (test_support::kResidentMemoryMeaningful) {
    EXPECT_LT(perConnection, 16 * 1024);
  }
  EXPECT_TRUE(server.alive());
}

// A player seated at a table where no game runs and silent for the idle
// time-out is let go, as it would be in the lobby.
TEST(HostileMemory, SilenceAtATableWithoutAGameTimesOut) {
  CServerProcess server({"--port", "0", "--quiet", "--idle-timeout", "1"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  CTestClient seated(port);
  seated.send(R"({"opt":"add"})");
  ASSERT_TRUE(seated.receiveKind("add"));
  EXPECT_TRUE(seated.closedByPeer(5s));
}
