// The director: scene replacement and what it releases, and drawing only
// when something visible changed.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/headless.h"
#include "test_images.h"

namespace {

// A layer that counts its ticks and touches and reports its destruction.
class ProbeLayer : public engine::Layer {
 public:
  // Follows the engine's create pattern: init runs before autorelease, so the caller gets an
  // initialised layer owned by the pool. The flag must outlive the layer, because the destructor
  // writes through it.
  static ProbeLayer* create(bool* destroyed) {
    auto* layer = new ProbeLayer(destroyed);
    layer->init();
    layer->autorelease();
    return layer;
  }
  // Setting the caller's flag on destruction lets a test see the exact moment the last reference
  // to the layer is dropped.
  ~ProbeLayer() override { *destroyed_ = true; }

  // Each probe registers one 0.1 s timer and one touch listener tied to itself. The tests below
  // count timers and listeners to prove that a replaced scene gives both up.
  bool init() override {
    if (!Layer::init()) return false;
    schedule([this](float) { onTick(); }, 0.1f, "tick");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so every tap that reaches this listener is counted.
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++touches;
      return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
    return true;
  }

  // The hook runs after ticks is incremented, so inside it ticks already includes the current
  // tick.
  std::function<void()> onTickHook;
  int ticks = 0;
  int touches = 0;

 private:
  explicit ProbeLayer(bool* destroyed) : destroyed_(destroyed) {}
  void onTick() {
    ++ticks;
    if (onTickHook) onTickHook();
  }
  bool* destroyed_;
};

engine::Scene* sceneWith(engine::Node* layer) {
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer);
  return scene;
}

// 0.3 s at a 0.1 s interval gives three ticks. After the swap and one step, exactly one timer and
// one listener remain, both the new layer's; the old one's were removed with it. Then 0.2 s gives
// the new layer two ticks.
TEST(DirectorTest, ReplaceSceneReleasesTheOldSceneWithItsTimersAndListeners) {
  engine::HeadlessApp app;
  bool oldGone = false;
  bool newGone = false;
  ProbeLayer* oldLayer = ProbeLayer::create(&oldGone);
  app.run(sceneWith(oldLayer));
  app.advance(0.3);
  EXPECT_EQ(oldLayer->ticks, 3);
  auto* dispatcher = app.director()->getEventDispatcher();
  EXPECT_EQ(dispatcher->listenerCount(), 1u);

  ProbeLayer* newLayer = ProbeLayer::create(&newGone);
  app.director()->replaceScene(sceneWith(newLayer));
  app.step();
  EXPECT_TRUE(oldGone);
  EXPECT_FALSE(newGone);
  EXPECT_EQ(dispatcher->listenerCount(), 1u);
  EXPECT_EQ(app.director()->getScheduler()->timerCount(), 1u);
  app.advance(0.2);
  EXPECT_EQ(newLayer->ticks, 2);
  app.tap(10, 10);
  EXPECT_EQ(newLayer->touches, 1);
}

TEST(DirectorTest, ReplaceSceneFromInsideTheOldScenesTimer) {
  engine::HeadlessApp app;
  bool oldGone = false;
  bool newGone = false;
  ProbeLayer* oldLayer = ProbeLayer::create(&oldGone);
  ProbeLayer* newLayer = nullptr;
  int ticksAtSwitch = -1;
  // The switch is made on the second tick. Advancing 0.25 s reaches the ticks at 0.1 and 0.2 s
  // only, so ticksAtSwitch is 2. The old layer must still exist inside its own callback, and it is
  // destroyed only after the callback returns.
  oldLayer->onTickHook = [&] {
    if (oldLayer->ticks != 2) return;
    newLayer = ProbeLayer::create(&newGone);
    app.director()->replaceScene(sceneWith(newLayer));
    // The old layer lives until its callback returns.
    ticksAtSwitch = oldLayer->ticks;
    EXPECT_FALSE(oldGone);
  };
  app.run(sceneWith(oldLayer));
  app.advance(0.25);
  EXPECT_EQ(ticksAtSwitch, 2);
  EXPECT_TRUE(oldGone);
  ASSERT_NE(newLayer, nullptr);
  EXPECT_EQ(app.director()->getRunningScene(), newLayer->getParent());
  // One second at 0.1 s gives the new layer ten ticks, which shows its timer was registered after
  // the swap made mid-tick.
  app.advance(1.0);
  EXPECT_EQ(newLayer->ticks, 10);
  EXPECT_FALSE(newGone);
}

TEST(DirectorTest, ReplaceSceneFromInsideAButtonHandler) {
  engine::HeadlessApp app;
  bool oldGone = false;
  bool newGone = false;
  ProbeLayer* oldLayer = ProbeLayer::create(&oldGone);
  // The button is centred at (512, 384), the middle of the 1024x768 view, which is where the tap
  // lands.
  auto* button = engine::ui::Button::create(
      enginetest::solidPng("b.png", 100, 50, engine::Color4B(200, 0, 0, 255)));
  button->setPosition(512, 384);
  std::vector<engine::ui::Widget::TouchEventType> events;
  button->addTouchEventListener([&](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    events.push_back(type);
    if (type == engine::ui::Widget::TouchEventType::ENDED) {
      app.director()->replaceScene(sceneWith(ProbeLayer::create(&newGone)));
    }
  });
  oldLayer->addChild(button);
  app.run(sceneWith(oldLayer));
  // This extra reference keeps the old layer alive after the scene drops it. A count of 1
  // afterwards means the replaced scene released its own hold during the handler.
  oldLayer->retain();  // to look at after the switch
  app.tap(512, 384);
  EXPECT_FALSE(oldGone);
  EXPECT_EQ(oldLayer->getReferenceCount(), 1u);  // only ours: the scene let it go
  EXPECT_FALSE(newGone);
  using Type = engine::ui::Widget::TouchEventType;
  EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
  // The button consumed the touch, so the layer's own listener never saw it.
  EXPECT_EQ(oldLayer->touches, 0);  // the button took the touch
  // Dropping the test's reference, the last one left, runs the destructor.
  oldLayer->release();
  EXPECT_TRUE(oldGone);
}

TEST(DirectorTest, VisibleSizeIsTheDesignResolution) {
  engine::HeadlessApp app;
  EXPECT_EQ(app.director()->getVisibleSize(), engine::Size(1024, 768));
  EXPECT_EQ(app.director()->getOpenGLView()->getFrameSize(), engine::Size(1024, 768));
}

TEST(DirectorTest, DrawsOnlyWhenSomethingVisibleChanged) {
  engine::HeadlessApp app;
  engine::Layer* layer = engine::Layer::create();
  engine::Sprite* sprite = engine::Sprite::create(
      enginetest::solidPng("s.png", 10, 10, engine::Color4B(0, 0, 255, 255)));
  layer->addChild(sprite);
  int ticks = 0;
  layer->schedule([&](float) { ++ticks; }, 0.1f, "idle");
  app.runLayer(layer);
  app.advance(0.1);
  unsigned long frames = app.director()->getTotalFrames();
  // Ticks fall at 0.1 s and then every 0.1 s over ten more seconds: 1 + 100 = 101. The frame count
  // stays put because a timer that changes nothing visible does not cause a draw.
  app.advance(10);
  EXPECT_EQ(ticks, 101);
  EXPECT_EQ(app.director()->getTotalFrames(), frames);  // timers alone draw nothing

  sprite->setPosition(100, 100);
  app.advance(0.1);
  EXPECT_EQ(app.director()->getTotalFrames(), frames + 1);
  // Setting the same position again is not a change, so no frame is drawn.
  sprite->setPosition(100, 100);  // no change
  app.advance(0.1);
  EXPECT_EQ(app.director()->getTotalFrames(), frames + 1);
}

TEST(DirectorTest, AtMostOneFramePerAnimationInterval) {
  engine::HeadlessApp app;
  engine::Layer* layer = engine::Layer::create();
  int moves = 0;
  // Moves every 1/100 s: faster than the 60 frames per second.
  layer->schedule([&](float) { layer->setPositionX(static_cast<float>(++moves)); }, 0.01f, "m");
  app.runLayer(layer);
  unsigned long frames = app.director()->getTotalFrames();
  app.advance(1);
  EXPECT_EQ(moves, 100);
  unsigned long drawn = app.director()->getTotalFrames() - frames;
  EXPECT_LE(drawn, 61u);
  EXPECT_GE(drawn, 50u);
}

TEST(DirectorTest, RedrawEveryFrameDrawsAtTheAnimationInterval) {
  engine::HeadlessApp app;
  app.runLayer(engine::Layer::create());
  app.director()->setRedrawEveryFrame(true);
  unsigned long frames = app.director()->getTotalFrames();
  app.advance(1);
  EXPECT_NEAR(static_cast<double>(app.director()->getTotalFrames() - frames), 60, 1);
}

// The interval runs from the start of one frame to the start of the next, so
// the time a frame takes to draw does not lengthen the period.
TEST(DirectorTest, FramesKeepTheIntervalWhateverTheyTakeToDraw) {
  for (double drawSeconds : {0.0, 0.008, 0.015}) {
    SCOPED_TRACE(drawSeconds);
    engine::HeadlessApp app;
    app.runLayer(engine::Layer::create());
    auto& platform = app.platform();
    // The overlay moves the platform clock forward during every draw, which stands in for draw
    // time. Even 0.015 s stays under the 1/60 ≈ 0.0167 s interval, so 60 ± 1 frames must still fit
    // in one second.
    app.director()->addOverlay(
        [&](const engine::RenderContext&) { platform.setTime(platform.now() + drawSeconds); });
    app.director()->setRedrawEveryFrame(true);
    // A first 0.1 s lets the loop settle before frames are counted.
    app.advance(0.1);
    unsigned long frames = app.director()->getTotalFrames();
    app.advance(1);
    EXPECT_NEAR(static_cast<double>(app.director()->getTotalFrames() - frames), 60, 1);
  }
}

// A window's wait counts whole milliseconds. Waiting for a timer, the loop
// wakes once, on the millisecond at or after it, not just before it and again
// for the fraction; frames keep their own deadlines.
TEST(DirectorTest, AnIdleLoopWakesOncePerTimer) {
  engine::HeadlessApp app;
  bool destroyed = false;
  auto* probe = ProbeLayer::create(&destroyed);
  app.runLayer(probe);
  auto& platform = app.platform();
  // With this setting each wait moves the clock forward by its length, so the number of waits
  // shows how often an idle loop wakes.
  platform.setWaitsPassTime();
  // Off the millisecond grid, as a real clock is.
  platform.setTime(platform.now() + 0.0004);
  const double start = platform.now();
  int ticks = probe->ticks;
  while (platform.now() < start + 1.05) app.director()->mainLoop();
  // Over 1.05 s the 0.1 s timer fires ten times (0.1 to 1.0 s). At most eleven waits means about
  // one wake per tick, not two.
  EXPECT_EQ(probe->ticks - ticks, 10);
  EXPECT_LE(platform.waits(), 11u);

  app.director()->setRedrawEveryFrame(true);
  unsigned long frames = app.director()->getTotalFrames();
  const double redrawStart = platform.now();
  while (platform.now() < redrawStart + 1) app.director()->mainLoop();
  EXPECT_NEAR(static_cast<double>(app.director()->getTotalFrames() - frames), 60, 1);
}

TEST(DirectorTest, ResetReleasesTheRunningSceneAndTheFrames) {
  bool gone = false;
  {
    engine::HeadlessApp app;
    // The checks after the block run once the app has been destroyed: the layer is gone, the
    // sprite frame cache is empty and no scene is running.
    app.run(sceneWith(ProbeLayer::create(&gone)));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::create("x.png", engine::Rect(0, 0, 1, 1)), "x");
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(engine::SpriteFrameCache::getInstance()->size(), 0u);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
}

}  // namespace
