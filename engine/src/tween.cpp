// Tweens on the director's scheduler, keyed by the set that runs them.
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/node.h"

namespace engine {

namespace {

// One timer per set, with the set's address as the target.
constexpr const char* kTimerKey = "engine.tweens";

Scheduler* scheduler() {
  return Director::getInstance()->getScheduler();
}

double clockNow() {
  return scheduler()->currentTime();
}

float mix(float from, float to, float progress) {
  // Linear: progress 0 gives from, and 1 gives to.
  return from + (to - from) * progress;
}

}  // namespace

float easeOut(float progress) {
  const float left = 1 - std::clamp(progress, 0.0f, 1.0f);
  // Cubic ease-out on a clamped progress. For example, 0.5 gives 1 - 0.5^3 = 0.875.
  return 1 - left * left * left;
}

TweenSet::TweenSet() = default;

TweenSet::~TweenSet() {
  // The timer stops before the nodes are released, so step never runs on a destroyed set. Tweens
  // are not finished, so nodes stay where they are.
  stopTimer();
  for (const Entry& entry : running_) entry.tween.node->release();
}

void TweenSet::start(const Tween& tween) {
  if (tween.node == nullptr) return;
  tween.node->retain();
  running_.push_back({tween, clockNow()});
  // Applied at once, so the node shows its starting values before the next update. A zero-duration
  // tween stays listed until the next step.
  apply(running_.back(), running_.back().start);
  if (!timerOn_) {
    // One interval-0, unpaused timer drives every tween in the set, once per update. The lambda
    // captures this, which is why the destructor calls stopTimer.
    scheduler()->schedule([this](float) { step(); }, this, 0, false, kTimerKey);
    timerOn_ = true;
  }
}

void TweenSet::finishAll() {
  std::vector<Entry> ending;
  // running_ is empty while finish runs, so tweens started from there stay running.
  ending.swap(running_);
  stopTimer();
  for (const Entry& entry : ending) {
    finish(entry);
    entry.tween.node->release();
  }
}

void TweenSet::reapply() {
  const double now = clockNow();
  for (const Entry& entry : running_) apply(entry, now);
}

double TweenSet::endTime() const {
  double end = clockNow();
  for (const Entry& entry : running_) {
    // At least now; otherwise the latest end among running tweens.
    end = std::max(end, entry.start + entry.tween.delay + entry.tween.duration);
  }
  return end;
}

void TweenSet::step() {
  const double now = clockNow();
  std::vector<Entry> ended;
  // apply runs as the predicate, so updating and sorting happen in one pass. Unfinished tweens
  // move to the front, and their relative order may change.
  auto still = std::partition(running_.begin(), running_.end(),
                              [now](const Entry& entry) { return !apply(entry, now); });
  ended.assign(still, running_.end());
  running_.erase(still, running_.end());
  // Stopped before the finish calls, so a tween started inside finish schedules the timer again.
  if (running_.empty()) stopTimer();
  for (const Entry& entry : ended) {
    finish(entry);
    entry.tween.node->release();
  }
}

bool TweenSet::apply(const Entry& entry, double now) {
  const Tween& tween = entry.tween;
  // Negative during the delay; it is clamped to 0 below, which holds the node at from.
  const double moving = now - entry.start - tween.delay;
  // For example, with start 10, delay 0.5, duration 1 and now 11, moving is 0.5 and progress is
  // easeOut(0.5) = 0.875. A zero duration ends at the first check.
  if (tween.duration <= 0 || moving >= tween.duration) return true;
  const float progress =
      easeOut(static_cast<float>(std::max(0.0, moving) / static_cast<double>(tween.duration)));
  Node* node = tween.node;
  const Vec2 at(mix(tween.from.x, tween.to.x, progress), mix(tween.from.y, tween.to.y, progress));
  // Each property is written only when it changes, avoiding extra markDirty calls.
  if (!(node->getPosition() == at)) node->setPosition(at);
  const float scale = mix(tween.scaleFrom, tween.scaleTo, progress);
  if (node->getScale() != scale) node->setScale(scale);
  // Rounded to nearest. For example, from 0 to 255 at 0.875 gives 223.125, which becomes 223.
  const auto opacity = static_cast<std::uint8_t>(std::lround(
      mix(static_cast<float>(tween.opacityFrom), static_cast<float>(tween.opacityTo), progress)));
  if (node->getOpacity() != opacity) node->setOpacity(opacity);
  return false;
}

void TweenSet::finish(const Entry& entry) {
  const Tween& tween = entry.tween;
  Node* node = tween.node;
  if (tween.removeAtEnd) {
    // Removal replaces the end values, and the node is not set to them.
    node->removeFromParent();
    return;
  }
  if (!(node->getPosition() == tween.to)) node->setPosition(tween.to);
  if (node->getScale() != tween.scaleTo) node->setScale(tween.scaleTo);
  if (node->getOpacity() != tween.opacityTo) node->setOpacity(tween.opacityTo);
}

void TweenSet::stopTimer() {
  if (!timerOn_) return;
  scheduler()->unschedule(kTimerKey, this);
  timerOn_ = false;
}

}  // namespace engine
