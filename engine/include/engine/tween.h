// Short motions of nodes: each tween moves, scales and fades one node from
// where it starts to where it ends, eased, on the engine's clock. A set of
// tweens runs one timer every frame while any of them runs and none at all
// otherwise, so an idle table stays idle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;

struct Tween {
  Node* node = nullptr;
  Vec2 from;
  Vec2 to;
  float scaleFrom = 1;
  float scaleTo = 1;
  std::uint8_t opacityFrom = 255;
  std::uint8_t opacityTo = 255;
  // Seconds standing at the start before it moves, then seconds to the end.
  float delay = 0;
  float duration = 0;
  // A node that only shows the motion leaves its parent at the end.
  bool removeAtEnd = false;
};

class TweenSet {
 public:
  TweenSet();
  ~TweenSet();
  TweenSet(const TweenSet&) = delete;
  TweenSet& operator=(const TweenSet&) = delete;

  // Places the node at its start at once; the set holds the node until the
  // tween ends.
  void start(const Tween& tween);
  // Every node at once where its tween ends.
  void finishAll();
  // Sets every node again where its tween stands now (after someone else
  // placed it).
  void reapply();
  bool running() const { return !running_.empty(); }
  std::size_t count() const { return running_.size(); }
  // When the last running tween ends, in seconds of the engine's clock.
  double endTime() const;

 private:
  struct Entry {
    Tween tween;
    double start = 0;
  };
  void step();
  // Applies progress up to `now`; true when the tween has ended.
  static bool apply(const Entry& entry, double now);
  static void finish(const Entry& entry);
  void stopTimer();

  std::vector<Entry> running_;
  bool timerOn_ = false;
};

// The ease of every tween: quick at first, settling at the end.
float easeOut(float progress);

}  // namespace engine
