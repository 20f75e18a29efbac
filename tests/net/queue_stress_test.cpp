// The inbound queue under load: order, the bound with the receive thread
// waiting for room, and shutdown while it waits. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "link_fixture.h"
#include "protocol/limits.h"
#include "protocol/requests.h"

namespace {

// `per` differs from frame to frame and serves as the sequence number the tests check.
std::string gameFrame(int per) {
  return test_support::ServerPeer::frameBytes(
      R"({"opt":"game","per":")" + std::to_string(per) +
      R"(","surplus":"12","now":"2","cards":"12,13,","score":"10","must":"0"})");
}

// Frames for per = from .. from + count - 1, joined into one byte string.
std::string gameFrames(int from, int count) {
  std::string bytes;
  for (int i = from; i < from + count; ++i) bytes += gameFrame(i);
  return bytes;
}

// Waits until the queue holds `count` records, never seeing more; false on time-out.
bool waitForSize(std::size_t count) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t size = net::CMessageQueue::getInstance()->size();
    // Every size seen while waiting must be within capacity, so the bound is checked throughout
    // the wait and not only at the end.
    EXPECT_LE(size, net::kQueueCapacity);
    // Only an exact match succeeds, so a size that passes `count` is not accepted.
    if (size == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Popping twice shows an empty pop leaves the queue empty and unchanged.
TEST(MessageQueue, PopOnAnEmptyQueueReturnsNull) {
  net::CMessageQueue* queue = net::CMessageQueue::getInstance();
  EXPECT_EQ(queue->popMessage(), nullptr);
  EXPECT_EQ(queue->size(), 0u);
  EXPECT_EQ(queue->popMessage(), nullptr);
}

// Records are shared pointers, so a, b and c stay readable after later frames have passed through
// the queue.
TEST_F(LinkTest, RecordsComeOutInArrivalOrderAndOutliveThePops) {
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"add","desk":"1","site":"0","name":"A"})"));
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"add","desk":"2","site":"1","name":"B"})"));
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"add","desk":"3","site":"2","name":"C"})"));
  ASSERT_TRUE(waitForSize(3));
  auto a = queue->popMessage();
  auto b = queue->popMessage();
  auto c = queue->popMessage();
  EXPECT_EQ(queue->popMessage(), nullptr);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->name + b->name + c->name, "ABC");
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"timeout"})"));
  ASSERT_TRUE(popWithin());
  EXPECT_EQ(a->desk, 1);
  EXPECT_EQ(c->site, 2);
}

TEST_F(LinkTest, AFullQueueMakesTheThreadWaitAndLosesNothing) {
  // 500 more frames than the queue holds force the receive thread to wait for room.
  const int total = static_cast<int>(net::kQueueCapacity) + 500;
  // The peer writes on another thread, because its send can block once the socket buffers fill
  // while the queue is full.
  std::thread writer([&] { EXPECT_TRUE(peer.sendRaw(gameFrames(0, total))); });
  ASSERT_TRUE(waitForSize(net::kQueueCapacity));
  // Room for one lets exactly one more in.
  auto first = queue->popMessage();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->per, 0);
  ASSERT_TRUE(waitForSize(net::kQueueCapacity));
  // Every remaining record must come out in `per` order; ASSERT stops at the first gap.
  for (int i = 1; i < total; ++i) {
    auto message = popWithin();
    ASSERT_TRUE(message) << "record " << i;
    ASSERT_EQ(message->per, i);
  }
  writer.join();
  EXPECT_EQ(queue->popMessage(), nullptr);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(LinkTest, DisconnectWakesAThreadWaitingForRoom) {
  // Ten frames more than the capacity leave the receive thread waiting for room.
  ASSERT_TRUE(peer.sendRaw(gameFrames(0, static_cast<int>(net::kQueueCapacity) + 10)));
  ASSERT_TRUE(waitForSize(net::kQueueCapacity));
  // disconnect must return while that thread waits, and it leaves the queue empty.
  queue->disconnect();
  EXPECT_EQ(queue->size(), 0u);
  EXPECT_TRUE(peer.waitForClose());
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(LinkTest, FloodWhileTheMainSideSendsAndPops) {
  // 30000 records in batches of 1000, while the reader thread takes the one request sent every 100
  // records: 300 in all.
  const int total = 30000;
  std::thread writer([&] {
    for (int from = 0; from < total; from += 1000) {
      if (!peer.sendRaw(gameFrames(from, 1000))) return;
    }
  });
  std::atomic<int> requestsRead{0};
  std::thread reader([&] {
    while (requestsRead < 300 && peer.readFrame()) ++requestsRead;
  });
  for (int i = 0; i < total; ++i) {
    if (i % 100 == 0) {
      // Requests are sent from this thread while the receive thread fills the queue, so sending
      // and popping run together.
      ASSERT_TRUE(queue->sendMessage(protocol::readyRequest(i, 1)));
    }
    auto message = popWithin();
    ASSERT_TRUE(message) << "record " << i;
    ASSERT_EQ(message->per, i);
    ASSERT_EQ(message->cards, "12,13,");
  }
  writer.join();
  reader.join();
  EXPECT_EQ(requestsRead, 300);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST(MessageQueue, ConnectAndDisconnectRepeatedlyUnderTraffic) {
  test_support::LinkRecorder boxes;
  net::CMessageQueue* queue = net::CMessageQueue::getInstance();
  // Rounds vary the traffic from 0 to 800 frames (200 × round % 5), and the number of pops before
  // each disconnect; a pop on an empty queue just returns null.
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::ServerPeer peer;
    boxes.pointAt(peer);
    ASSERT_TRUE(queue->connect());
    ASSERT_TRUE(peer.accept());
    // The write may fail once the client disconnects; its result is ignored.
    std::thread writer([&] { peer.sendRaw(gameFrames(0, 200 * (round % 5))); });
    for (int i = 0; i < round; ++i) queue->popMessage();
    queue->disconnect();
    writer.join();
  }
  // No record is left over from any round.
  EXPECT_EQ(queue->popMessage(), nullptr);
  EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
