// Tweens under virtual time: a node eased from its start to its end within
// the tween's time, delays, fading and scaling, finishing at once, nodes that
// leave at the end, and no timer left once nothing moves.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/tween.h"

namespace {

// Each test gets a running layer with one child node. timers() reads the scheduler's count so a
// test can check that a running TweenSet holds one timer and leaves none behind.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layer = engine::Layer::create();
    app.runLayer(layer);
    node = engine::Node::create();
    layer->addChild(node);
  }
  std::size_t timers() { return app.director()->getScheduler()->timerCount(); }

  engine::HeadlessApp app;
  engine::Layer* layer = nullptr;
  engine::Node* node = nullptr;
};

TEST_F(TweenTest, ANodeIsEasedFromItsStartToItsEndWithinTheTweensTime) {
  // The baseline is taken before start because the scheduler may already hold timers that are not
  // the tween's.
  const std::size_t idle = timers();
  engine::TweenSet tweens;
  engine::Tween tween;
  tween.node = node;
  tween.from = {0, 0};
  tween.to = {100, 50};
  tween.scaleFrom = 2;
  tween.opacityFrom = 0;
  tween.duration = 0.2f;
  // start applies the from values at once: position (0, 0) and opacity 0 before any time passes.
  // The unset end values give scale 1 and opacity 255 at the finish.
  tweens.start(tween);
  EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_TRUE(tweens.running());
  EXPECT_EQ(timers(), idle + 1);

  app.advance(0.1);
  // Eased out: past the middle at half the time, short of the end.
  EXPECT_GT(node->getPositionX(), 50.0f);
  EXPECT_LT(node->getPositionX(), 100.0f);
  EXPECT_GT(node->getScale(), 1.0f);
  EXPECT_LT(node->getScale(), 1.5f);

  // 0.1 + 0.12 = 0.22 s passes the 0.2 s duration, so every value lands exactly on its end and the
  // timer is gone.
  app.advance(0.12);
  EXPECT_EQ(node->getPosition(), engine::Vec2(100, 50));
  EXPECT_EQ(node->getScale(), 1.0f);
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_FALSE(tweens.running());
  EXPECT_EQ(timers(), idle);
}

TEST_F(TweenTest, ADelayedTweenWaitsAtItsStart) {
  engine::TweenSet tweens;
  engine::Tween tween;
  tween.node = node;
  tween.from = {10, 10};
  tween.to = {20, 10};
  tween.delay = 0.1f;
  tween.duration = 0.1f;
  tweens.start(tween);
  // At 0.09 s the tween is still inside its 0.1 s delay. At 0.14 s it is 0.04 s into its motion,
  // and at 0.24 s it is complete.
  app.advance(0.09);
  EXPECT_EQ(node->getPosition(), engine::Vec2(10, 10));
  app.advance(0.05);
  EXPECT_GT(node->getPositionX(), 10.0f);
  app.advance(0.1);
  EXPECT_EQ(node->getPosition(), engine::Vec2(20, 10));
}

TEST_F(TweenTest, FinishingSetsEveryNodeAtItsEndAtOnce) {
  const std::size_t idle = timers();
  engine::Node* shown = engine::Node::create();
  layer->addChild(shown);
  engine::TweenSet tweens;
  engine::Tween move;
  move.node = node;
  move.to = {300, 200};
  move.duration = 0.2f;
  tweens.start(move);
  engine::Tween leave;
  leave.node = shown;
  leave.opacityTo = 0;
  leave.duration = 0.2f;
  leave.removeAtEnd = true;
  tweens.start(leave);
  // A short advance leaves both tweens midway. The child count confirms the leaving node has not
  // been removed early.
  app.advance(0.02);
  ASSERT_EQ(layer->getChildrenCount(), 2u);

  // finishAll jumps every tween to its end without more time passing. The removeAtEnd node leaves
  // the layer, one child stays, and no timer is left.
  tweens.finishAll();
  EXPECT_EQ(node->getPosition(), engine::Vec2(300, 200));
  EXPECT_EQ(layer->getChildrenCount(), 1u);
  EXPECT_FALSE(tweens.running());
  EXPECT_EQ(timers(), idle);
}

TEST_F(TweenTest, ReapplyingPutsANodeBackWhereItsTweenStands) {
  engine::TweenSet tweens;
  engine::Tween tween;
  tween.node = node;
  tween.to = {100, 0};
  tween.duration = 0.2f;
  tweens.start(tween);
  app.advance(0.05);
  node->setPosition(100, 0);
  // reapply overwrites a position set from outside with the tween's current value: 0.05 of 0.2 s
  // puts x strictly between 0 and 100.
  tweens.reapply();
  EXPECT_GT(node->getPositionX(), 0.0f);
  EXPECT_LT(node->getPositionX(), 100.0f);
}

}  // namespace
