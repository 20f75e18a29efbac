// Message boxes: the installed handler, a box in the window from the main
// thread (the scene runs on beneath it, only its input is held) and from
// another thread (the main loop goes on while the caller waits).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/engine.h"
#include "engine/headless.h"

namespace {

using namespace std::chrono_literals;

TEST(MessageBoxTest, InstalledHandlerGetsTextAndTitleFromAnyThread) {
  engine::HeadlessApp app;  // captures boxes
  engine::MessageBox("出牌不符合规则.", "提示");
  std::thread other([] { engine::MessageBox("connect failed", "error"); });
  other.join();
  auto boxes = app.takeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "出牌不符合规则.");
  EXPECT_EQ(boxes[0].title, "提示");
  EXPECT_EQ(boxes[1].title, "error");
  EXPECT_TRUE(app.boxes().empty());
}

engine::HeadlessApp::Options windowBoxes() {
  engine::HeadlessApp::Options options;
  options.captureMessageBoxes = false;
  return options;
}

// A table-like layer: a tick every 0.1 s and a listener that counts touches.
struct Table {
  engine::Layer* layer = engine::Layer::create();
  int ticks = 0;
  int touches = 0;
  Table() {
    layer->schedule([this](float) { ++ticks; }, 0.1f, "tick");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++touches;
      return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, layer);
  }
};

TEST(MessageBoxTest, OnTheMainThreadTheSceneRunsOnBeneathTheBox) {
  engine::HeadlessApp app(windowBoxes());
  Table table;
  app.runLayer(table.layer);
  int answer = -2;
  int box = engine::showMessageBox("游戏还未结束，真的要退出吗？", "提醒", {"确定", "取消"},
                                   [&](int button) { answer = button; });
  EXPECT_NE(box, 0);
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  const unsigned long frames = app.director()->getTotalFrames();
  app.advance(1.0);
  EXPECT_EQ(table.ticks, 10);  // the timers run on
  EXPECT_GT(app.director()->getTotalFrames(), frames);
  app.tap(100, 100);
  EXPECT_EQ(table.touches, 0);  // input is held from the scene
  app.pressKey(engine::Key::kEscape);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  app.tap(100, 100);
  EXPECT_EQ(table.touches, 1);
}

// Where each way of closing a box answers it.
TEST(MessageBoxTest, EachButtonAndKeyGivesItsAnswer) {
  engine::HeadlessApp app(windowBoxes());
  app.runLayer(engine::Layer::create());
  // Finds the buttons: the row of the panel in the box colour, lowest first.
  auto buttonRow = [&]() {
    app.director()->drawScene();
    for (float y = 200; y < 384; y += 1) {
      if (app.pixelAt(512 - 75, y) == engine::Color4B(52, 86, 140, 255)) return y + 3;
    }
    return -1.0f;
  };
  struct Case {
    const char* how;
    std::function<void(float row)> close;
    int answer;
  };
  const Case cases[] = {
      {"Enter", [&](float) { app.pressKey(engine::Key::kEnter); }, 0},
      {"Space", [&](float) { app.pressKey(engine::Key::kSpace); }, 0},
      {"Escape", [&](float) { app.pressKey(engine::Key::kEscape); }, 1},
      {"the left button", [&](float row) { app.tap(512 - 75, row); }, 0},
      {"the right button", [&](float row) { app.tap(512 + 75, row); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int answer = -2;
    engine::showMessageBox("text", "title", {"确定", "取消"}, [&](int button) { answer = button; });
    const float row = buttonRow();
    ASSERT_GT(row, 0);
    app.tap(512, 600);  // outside the buttons: nothing
    EXPECT_EQ(answer, -2);
    c.close(row);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  }

  // Taken down by the program: no answer.
  int answer = -2;
  int box = engine::showMessageBox("text", "title", {}, [&](int button) { answer = button; });
  engine::closeMessageBox(box);
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  app.pressKey(engine::Key::kEnter);
  EXPECT_EQ(answer, -2);
}

TEST(MessageBoxTest, FromAnotherThreadTheCallerWaitsAndTheMainLoopGoesOn) {
  engine::HeadlessApp app(windowBoxes());
  Table table;
  app.runLayer(table.layer);
  std::atomic<bool> returned{false};
  std::thread receiver([&] {
    engine::MessageBox("与服务器的连接已断开", "error");
    returned = true;
  });
  for (int i = 0; i < 400 && engine::visibleMessageBoxCount() == 0; ++i) {
    app.step();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  app.advance(1.0);
  EXPECT_EQ(table.ticks, 10);
  EXPECT_FALSE(returned);

  // The box is drawn over the scene and takes the touches meant for it.
  engine::Color4B centre = app.pixelAt(512, 384);
  EXPECT_NE(centre, engine::Color4B(0, 0, 0, 255));
  app.tap(512, 384);
  EXPECT_EQ(table.touches, 0);

  app.pressKey(engine::Key::kEscape);
  receiver.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  app.tap(100, 100);
  EXPECT_EQ(table.touches, 1);
}

TEST(MessageBoxTest, OkButtonClosesTheBox) {
  engine::HeadlessApp app(windowBoxes());
  app.runLayer(engine::Layer::create());
  std::atomic<bool> returned{false};
  std::thread receiver([&] {
    engine::MessageBox("short", "title");
    returned = true;
  });
  for (int i = 0; i < 400 && engine::visibleMessageBoxCount() == 0; ++i) {
    app.step();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  // Find the OK button: the lowest row of the panel in its box colour.
  app.director()->drawScene();
  float buttonY = -1;
  for (float y = 200; y < 384 && buttonY < 0; y += 1) {
    if (app.pixelAt(512, y) == engine::Color4B(52, 86, 140, 255)) buttonY = y + 3;
  }
  ASSERT_GT(buttonY, 0);
  app.tap(100, 100);  // outside: nothing
  EXPECT_FALSE(returned);
  app.tap(512 - 40, buttonY);
  receiver.join();
  EXPECT_TRUE(returned);
}

TEST(MessageBoxTest, ResetReleasesAWaitingCaller) {
  std::atomic<bool> returned{false};
  std::thread receiver;
  {
    engine::HeadlessApp app(windowBoxes());
    app.runLayer(engine::Layer::create());
    receiver = std::thread([&] {
      engine::MessageBox("bye", "error");
      returned = true;
    });
    for (int i = 0; i < 400 && engine::visibleMessageBoxCount() == 0; ++i) {
      app.step();
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  }
  receiver.join();
  EXPECT_TRUE(returned);
}

}  // namespace
