// The end of the program meets a link failure: the receive thread shows its
// boxes through the engine's own box path in an offscreen window while the
// main loop ends, at many different moments. The program must always end at
// once, with no box left waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <thread>

#include "engine/engine.h"
#include "engine/headless.h"
#include "net/message_queue.h"
#include "test_support/client_config.h"
#include "test_support/server_peer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

engine::HeadlessApp::Options windowBoxes() {
  engine::HeadlessApp::Options options;
  options.captureMessageBoxes = false;
  return options;
}

// When the main loop ends, relative to the link failure.
enum class EndAt { kBeforeTheBox, kWhileTheFirstBoxIsShown, kAfterSomeDelay };

// Runs one client until the server goes away, then ends it as the program
// does: the loop stops, the director resets, the link is ended. Returns how
// long the ending took.
Clock::duration endAroundAFailure(EndAt when, std::chrono::microseconds delay) {
  test_support::ServerPeer peer;
  EXPECT_TRUE(peer.listening());
  auto app = std::make_unique<engine::HeadlessApp>(windowBoxes());
  app->runLayer(engine::Layer::create());
  test_support::configureClient(peer);
  net::CMessageQueue* queue = net::CMessageQueue::getInstance();
  EXPECT_TRUE(queue->connect());
  EXPECT_TRUE(peer.accept());

  peer.closeConnection();
  switch (when) {
    case EndAt::kBeforeTheBox:
      break;
    case EndAt::kWhileTheFirstBoxIsShown:
      for (int i = 0; i < 2000 && engine::visibleMessageBoxCount() == 0; ++i) {
        app->step();
        std::this_thread::sleep_for(1ms);
      }
      EXPECT_EQ(engine::visibleMessageBoxCount(), 1u);
      break;
    case EndAt::kAfterSomeDelay: {
      const auto until = Clock::now() + delay;
      while (Clock::now() < until) app->step();
      break;
    }
  }

  const auto started = Clock::now();
  app.reset();  // the director resets: every box is closed
  std::promise<void> joined;
  auto done = joined.get_future();
  std::thread watchdog([&] {
    if (done.wait_for(5s) != std::future_status::ready) {
      std::fputs("the receive thread was never released: the program would hang\n", stderr);
      std::_Exit(1);
    }
  });
  queue->disconnect();
  joined.set_value();
  watchdog.join();
  return Clock::now() - started;
}

TEST(ProgramEnd, EndsAtOnceWhateverTheReceiveThreadIsShowing) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> micros(0, 3000);
  const EndAt moments[] = {EndAt::kBeforeTheBox, EndAt::kWhileTheFirstBoxIsShown,
                           EndAt::kAfterSomeDelay};
  for (int round = 0; round < 60; ++round) {
    const EndAt when = moments[round % 3];
    const auto delay = std::chrono::microseconds(micros(random));
    SCOPED_TRACE("round " + std::to_string(round) + ", delay " + std::to_string(delay.count()) +
                 " us");
    const auto took = endAroundAFailure(when, delay);
    EXPECT_LT(took, 1s);
    EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  }
}

// A box handed over after the loop has gone is not waited for: its text goes
// to standard error and the caller returns.
TEST(ProgramEnd, ABoxAfterTheResetDoesNotWait) {
  { engine::HeadlessApp app(windowBoxes()); }
  std::promise<void> returned;
  auto done = returned.get_future();
  std::thread caller([&] {
    engine::MessageBox("late", "error");
    returned.set_value();
  });
  if (done.wait_for(2s) != std::future_status::ready) {
    std::fputs("a box after the reset waits for ever\n", stderr);
    std::_Exit(1);
  }
  caller.join();
}

}  // namespace
