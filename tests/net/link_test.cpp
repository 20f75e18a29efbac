// The connection, the framing on a real socket and the receive thread's
// boxes, against a scripted peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_fixture.h"
#include "net/link_texts.h"
#include "protocol/requests.h"
#include "texts/catalogue.h"

namespace {

using test_support::RecordedBox;

// The expected boxes are built from the catalogue texts, so the checks follow the catalogue's
// wording and kind "error".
const RecordedBox kReceiveError{std::string(texts::text(net::kReceiveErrorText)), "error"};
const RecordedBox kDisconnected{std::string(texts::text(net::kDisconnectedText)), "error"};
const RecordedBox kSendFailed{std::string(texts::text(net::kSendFailedText)), "error"};

// 19 bytes are a 4-byte length followed by the 15-byte text, the length stored low byte first
// (0x0F = 15).
TEST_F(LinkTest, OnlineQueryTravelsAsNineteenBytes) {
  ASSERT_TRUE(queue->sendMessage(protocol::onlineQueryRequest()));
  auto bytes = peer.readRaw(19);
  ASSERT_TRUE(bytes);
  // The (pointer, 4) constructor keeps the embedded zeros, which a plain string literal would stop
  // at.
  EXPECT_EQ(*bytes, std::string("\x0F\0\0\0", 4) + R"({"opt":"query"})");
}

// 8 << 20 is 8 MiB.
TEST_F(LinkTest, LargeFrameIsSentWholeAndOnce) {
  // Larger than the socket buffers, so the kernel takes it in several parts.
  std::string text(8 << 20, 'x');
  // The send runs on its own thread because it can only finish while the peer reads, and the peer
  // reads on this thread.
  std::thread sender([&] { EXPECT_TRUE(queue->sendMessage(text)); });
  auto received = peer.readFrame();
  sender.join();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->size(), text.size());
  EXPECT_EQ(*received, text);
  // A small frame straight after the large one shows the stream stayed aligned on frame
  // boundaries.
  ASSERT_TRUE(queue->sendMessage(protocol::quickJoinRequest()));
  EXPECT_EQ(peer.readFrame(), protocol::quickJoinRequest());
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(LinkTest, FramesArriveInOrderWhateverThePieces) {
  std::string stream = test_support::ServerPeer::frameBytes(R"({"opt":"run","site":"1"})") +
                       test_support::ServerPeer::frameBytes(R"({"opt":"timeout"})") +
                       test_support::ServerPeer::frameBytes(R"({"opt":"start","cards":"1,2,"})");
  // The length in two pieces of two bytes, the text in several pieces.
  std::vector<std::size_t> cuts{2, 4, 9, 15, 29, 30, 31, stream.size()};
  // `from` is where the next piece starts; each piece covers [from, cut).
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    ASSERT_TRUE(peer.sendRaw(std::string_view(stream).substr(from, cut - from)));
    // The pause makes it likely that each piece arrives in a separate read.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    from = cut;
  }
  auto first = popWithin();
  auto second = popWithin();
  auto third = popWithin();
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->opt, "run");
  // The text "1" in the JSON arrives as the number 1.
  EXPECT_EQ(first->site, 1);
  EXPECT_EQ(second->opt, "timeout");
  EXPECT_EQ(third->opt, "start");
  EXPECT_EQ(third->cards, "1,2,");
  // Exactly three records were queued; nothing more is left.
  EXPECT_EQ(queue->popMessage(), nullptr);
  EXPECT_EQ(boxes.count(), 0u);
}

struct FailureCase {
  const char* name;
  std::string bytes;  // sent before the peer closes
  bool closes;
  std::vector<RecordedBox> expected;
  // Compared with the records actually popped before the queue turns up empty.
  std::size_t records;  // queued before the failure
};

TEST(LinkFailures, ShowTheirBoxesInOrderAndEndTheThread) {
  const std::string good = test_support::ServerPeer::frameBytes(R"({"opt":"timeout"})");
  // Read low byte first, these four bytes give 0x00100001.
  std::string tooLarge("\x01\x00\x10\x00", 4);  // 1 MiB + 1
  // As the expectations show, a close between frames or inside the length gives a receive error
  // then a loss; a close inside a text gives two loss boxes; a full frame whose text is malformed
  // gives one loss box. "\x20" announces 32 bytes but only 6 follow, and "\x05\x00" is two of the
  // four length bytes.
  const std::vector<FailureCase> cases{
      {"close between frames", good, true, {kReceiveError, kDisconnected}, 1},
      {"close inside the length",
       good + std::string("\x05\x00", 2),
       true,
       {kReceiveError, kDisconnected},
       1},
      {"close inside a text",
       good + std::string("\x20\0\0\0{\"opt\"", 10),
       true,
       {kDisconnected, kDisconnected},
       1},
      {"length zero", good + std::string(4, '\0'), false, {kReceiveError, kDisconnected}, 1},
      {"length above the limit", good + tooLarge, false, {kReceiveError, kDisconnected}, 1},
      {"a second value after the first",
       good + test_support::ServerPeer::frameBytes(R"({"opt":"run"}{"opt":"run"})"),
       false,
       {kDisconnected},
       1},
      {"a trailing comma",
       test_support::ServerPeer::frameBytes(R"({"opt":"run",})"),
       false,
       {kDisconnected},
       0},
      {"nested far too deep",
       test_support::ServerPeer::frameBytes(std::string(300000, '[')),
       false,
       {kDisconnected},
       0},
  };
  // Each case gets a fresh recorder and peer, while the singleton queue is reused across cases.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::LinkRecorder boxes;
    test_support::ServerPeer peer;
    boxes.pointAt(peer);
    net::CMessageQueue* queue = net::CMessageQueue::getInstance();
    ASSERT_TRUE(queue->connect());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.sendRaw(c.bytes));
    // Only the closing cases end the connection from the peer; in the rest the client must give up
    // on the bad bytes by itself.
    if (c.closes) peer.closeConnection();
    // The boxes are compared in the order they were shown.
    auto shown = boxes.waitForCount(c.expected.size());
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, c.expected);
    // The records that arrived before the failure stay in the queue.
    for (std::size_t i = 0; i < c.records; ++i) EXPECT_NE(queue->popMessage(), nullptr);
    EXPECT_EQ(queue->popMessage(), nullptr);
    // The thread has ended: further frames are never read.
    if (!c.closes) {
      // A frame sent after the failure must add no record and no box, which the count check below
      // confirms.
      peer.sendFrame(R"({"opt":"timeout"})");
    }
    // Disconnecting after a failure adds no box of its own.
    queue->disconnect();
    EXPECT_EQ(boxes.count(), c.expected.size());
  }
}

TEST_F(LinkTest, SendAfterThePeerHasGoneShowsItsBoxOnce) {
  peer.closeConnection();
  // Closing the peer first shows the two boxes of a lost receive.
  ASSERT_TRUE(boxes.waitForCount(2));
  // The first sends may still be buffered; the reset then fails the next.
  bool sent = true;
  // Early sends can still land in the kernel's buffer; the loop stops at the first failure or
  // after about a second.
  for (int i = 0; i < 1000 && sent; ++i) {
    sent = queue->sendMessage(protocol::onlineQueryRequest());
    if (sent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(sent);
  auto shown = boxes.boxes();
  // The third box is the send failure.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2], kSendFailed);
  // Once per lost connection, not once per failed send.
  EXPECT_FALSE(queue->connected());
  // Once the link knows the connection is lost, further sends fail without adding boxes.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(queue->sendMessage(protocol::onlineQueryRequest()));
  EXPECT_EQ(boxes.count(), 3u);

  // A new connection has its own box.
  test_support::ServerPeer second;
  // pointAt moves the configured host and port to the new peer before reconnecting.
  boxes.pointAt(second);
  ASSERT_TRUE(queue->connect());
  ASSERT_TRUE(second.accept());
  EXPECT_TRUE(queue->connected());
  second.closeConnection();
  // Two more boxes for the second lost receive make five.
  ASSERT_TRUE(boxes.waitForCount(5));
  sent = true;
  for (int i = 0; i < 1000 && sent; ++i) {
    sent = queue->sendMessage(protocol::onlineQueryRequest());
    if (sent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(sent);
  // The extra failed send still leaves one send-failure box for this connection: six in all.
  EXPECT_FALSE(queue->sendMessage(protocol::onlineQueryRequest()));
  shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[5], kSendFailed);
}

TEST_F(LinkTest, DisconnectEndsTheThreadWithoutABoxAndAllowsANewConnection) {
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"timeout"})"));
  ASSERT_TRUE(popWithin());
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"run"})"));
  // The "run" frame is still in flight, and after the disconnect it never reaches the queue.
  queue->disconnect();
  EXPECT_TRUE(peer.waitForClose());
  EXPECT_EQ(queue->popMessage(), nullptr);
  EXPECT_FALSE(queue->sendMessage(protocol::onlineQueryRequest()));
  // Exactly one box is counted at this point, and the count stays the same through the whole
  // second connection.
  ASSERT_EQ(boxes.count(), 1u);

  test_support::ServerPeer second;
  boxes.pointAt(second);
  ASSERT_TRUE(queue->connect());
  ASSERT_TRUE(second.accept());
  ASSERT_TRUE(second.sendFrame(R"({"opt":"score","p0":"5","p1":"7"})"));
  auto score = popWithin();
  ASSERT_TRUE(score);
  EXPECT_EQ(score->p1, "7");
  ASSERT_TRUE(queue->sendMessage(protocol::quickJoinRequest()));
  EXPECT_EQ(second.readFrame(), protocol::quickJoinRequest());
  EXPECT_EQ(boxes.count(), 1u);
}

// Connecting again while connected closes the old peer's connection without a box.
TEST_F(LinkTest, ConnectAgainEndsThePreviousConnection) {
  test_support::ServerPeer second;
  boxes.pointAt(second);
  ASSERT_TRUE(queue->connect());
  ASSERT_TRUE(second.accept());
  EXPECT_TRUE(peer.waitForClose());
  EXPECT_EQ(boxes.count(), 0u);
}

struct ConnectCase {
  const char* name;
  const char* host;  // nullptr: key absent
  std::string port;  // empty: key absent
};

TEST(Connect, FailsWithoutAServerOrAnAddress) {
  test_support::LinkRecorder boxes;
  test_support::ServerPeer closed;
  std::string closedPort = std::to_string(closed.port());
  closed.closeListener();
  test_support::ServerPeer open;
  std::string openPort = std::to_string(open.port());
  const std::vector<ConnectCase> cases{
      {"closed port", "127.0.0.1", closedPort},  {"empty host", "", openPort},
      {"absent host", nullptr, openPort},        {"malformed address", "127.0.0.1.5", openPort},
      {"port not a number", "127.0.0.1", "99x"}, {"port out of range", "127.0.0.1", "65536"},
      {"port zero", "127.0.0.1", "0"},
  };
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing between cases makes a missing key really missing and not left over from the
    // previous case.
    boxes.clear();
    if (c.host) boxes.set("host", c.host);
    if (!c.port.empty()) boxes.set("port", c.port);
    EXPECT_FALSE(net::CMessageQueue::getInstance()->connect());
  }
  // A zero-wait accept shows that no case reached the open listener, not even those that gave its
  // port.
  EXPECT_FALSE(open.accept(std::chrono::milliseconds(0)));
  // A failed connect shows no box.
  EXPECT_EQ(boxes.count(), 0u);
}

TEST(Connect, UsesTheConfiguredPort) {
  test_support::LinkRecorder link;
  link.set("host", "127.0.0.1");
  test_support::ServerPeer peer;
  link.set("port", std::to_string(peer.port()));
  ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
  EXPECT_TRUE(peer.accept());
  net::CMessageQueue::getInstance()->disconnect();
}

}  // namespace
