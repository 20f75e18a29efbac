// A server that stays silent without closing: the link asks the online query,
// then gives the connection up with one box; a server that speaks again in
// time keeps it. Against a scripted peer on 127.0.0.1, with the silences
// scaled down from the real 15 s and 45 s.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "link_fixture.h"
#include "net/link_texts.h"
#include "protocol/requests.h"
#include "test_support/tcp_timer.h"
#include "texts/catalogue.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::RecordedBox;

constexpr net::stLiveness kScaled{300ms, 900ms};

class LivenessTest : public LinkTest {
 protected:
  void SetUp() override {
    queue->setLiveness(kScaled);
    LinkTest::SetUp();
  }
  void TearDown() override {
    LinkTest::TearDown();
    queue->setLiveness(net::stLiveness{});
  }
};

TEST_F(LivenessTest, ASilentServerIsAskedThenGivenUpWithOneBox) {
  // Nothing is asked before the silence has lasted, nor given up when asked.
  EXPECT_EQ(peer.readFrame(150ms), std::nullopt);
  EXPECT_EQ(peer.readFrame(2s), protocol::onlineQueryRequest());
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_TRUE(queue->connected());
  const auto box = boxes.waitForBox(1, 5s);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (RecordedBox{std::string(texts::text(net::kDisconnectedText)), "error"}));
  EXPECT_FALSE(queue->connected());
  // Asked once in one silence, told once.
  EXPECT_EQ(peer.readFrame(300ms), std::nullopt);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(LivenessTest, AServerThatAnswersInTimeKeepsTheConnection) {
  // Three times the loss limit, answering each query as a server does; each
  // silence is asked about anew.
  const auto until = Clock::now() + 3 * kScaled.loseAfter;
  int queries = 0;
  while (Clock::now() < until) {
    if (auto request = peer.readFrame(100ms)) {
      EXPECT_EQ(*request, protocol::onlineQueryRequest());
      ++queries;
      ASSERT_TRUE(peer.sendFrame(R"({"opt":"query","online":"1","version":"26"})"));
    }
  }
  EXPECT_GE(queries, 3);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_TRUE(queue->connected());
}

TEST_F(LivenessTest, ASilenceShorterThanTheLimitIsNotALoss) {
  // Past the query, short of the loss: the next message keeps the link.
  ASSERT_EQ(peer.readFrame(2s), protocol::onlineQueryRequest());
  std::this_thread::sleep_for(kScaled.loseAfter / 3);
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"timeout"})"));
  auto record = popWithin(2s);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->opt, "timeout");
  std::this_thread::sleep_for(kScaled.loseAfter * 2 / 3);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_TRUE(queue->connected());
}

TEST_F(LinkTest, TheConnectionProbesAnIdlePeerWithKeepAlive) {
  const auto timer = test_support::tcpTimerOf(peer.clientPort(), peer.port());
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->kind, test_support::TcpTimer::kKeepAlive);
  EXPECT_LE(timer->secondsLeft, protocol::kKeepAliveIdleSeconds);
}

}  // namespace
