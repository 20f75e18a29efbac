// The link while the table takes its seat back: a loss told by no box, and a
// connection made on a worker thread that the link then takes, against a
// scripted peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "link_fixture.h"
#include "net/link_texts.h"
#include "protocol/requests.h"
#include "texts/catalogue.h"

namespace {

using namespace std::chrono_literals;
using test_support::RecordedBox;

// Polls as the table's tick does until the attempt is over.
net::ConnectProgress settle(net::CMessageQueue* queue) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  net::ConnectProgress progress = queue->pollConnect();
  while (progress == net::ConnectProgress::kPending &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    progress = queue->pollConnect();
  }
  return progress;
}

bool waitLost(net::CMessageQueue* queue) {
  for (int i = 0; i < 1000 && queue->connected(); ++i) std::this_thread::sleep_for(10ms);
  return !queue->connected();
}

TEST_F(LinkTest, AQuietLossShowsNoBoxThenTheConnectionMadeInTheBackgroundIsTheLinks) {
  queue->setQuietLoss(true);
  peer.closeConnection();
  ASSERT_TRUE(waitLost(queue));
  // The peer's reset turns a later send into a failure, which is quiet too.
  bool sendFailed = false;
  for (int i = 0; i < 100 && !sendFailed; ++i) {
    sendFailed = !queue->sendMessage(protocol::onlineQueryRequest());
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(sendFailed);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(boxes.count(), 0u) << testing::PrintToString(boxes.boxes());

  queue->connectInBackground();
  EXPECT_EQ(settle(queue), net::ConnectProgress::kConnected);
  EXPECT_EQ(queue->pollConnect(), net::ConnectProgress::kIdle);
  ASSERT_TRUE(peer.accept());
  EXPECT_TRUE(queue->connected());
  ASSERT_TRUE(queue->sendMessage(protocol::rejoinRequest("0123456789abcdef0123456789abcdef")));
  EXPECT_EQ(peer.readFrame(), R"({"opt":"add","token":"0123456789abcdef0123456789abcdef"})");
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"timeout"})"));
  auto record = popWithin();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->opt, "timeout");

  // Loud again: a loss is told as it always was.
  queue->setQuietLoss(false);
  peer.closeConnection();
  auto told = boxes.waitForCount(2);
  ASSERT_TRUE(told);
  EXPECT_EQ((*told)[0], (RecordedBox{std::string(texts::text(net::kReceiveErrorText)), "error"}));
  EXPECT_EQ((*told)[1], (RecordedBox{std::string(texts::text(net::kDisconnectedText)), "error"}));
}

TEST_F(LinkTest, ABackgroundAttemptThatFindsNoServerFailsWithoutABox) {
  queue->setQuietLoss(true);
  peer.closeConnection();
  ASSERT_TRUE(waitLost(queue));
  peer.closeListener();
  queue->connectInBackground();
  EXPECT_EQ(settle(queue), net::ConnectProgress::kFailed);
  EXPECT_NE(queue->connectError().find("refused"), std::string::npos) << queue->connectError();
  EXPECT_FALSE(queue->connected());
  EXPECT_EQ(boxes.count(), 0u) << testing::PrintToString(boxes.boxes());
  queue->setQuietLoss(false);
}

}  // namespace
