// The computer players' decisions on a thread of their own. A table has at
// most one decision waiting at a time, so the queue, first come first
// served, gives every table its turn in order. A searching decision that
// waited long is made with fewer playouts, or at the cheap level, rather
// than let the queue grow: under overload the players get weaker, never
// later.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "server/bot_decider.h"

namespace server {

struct stBotWorkerStats {
  std::uint64_t decided = 0;
  std::uint64_t fewerPlayouts = 0;  // made with a quarter of the playouts
  std::uint64_t cheaper = 0;        // made at the normal level instead
  std::uint64_t waiting = 0;        // queued, not yet begun
};

class CBotWorker : public IBotDecider {
 public:
  using Clock = std::chrono::steady_clock;
  // `took`: the time the decision itself took, without its wait in the queue.
  using Done = std::function<void(int desk, std::uint64_t ticket, cards::CardList play,
                                  Clock::duration took)>;

  // `done` runs on the worker's thread. A hard or expert decision that
  // waited more than half of `budget` runs a quarter of the playouts; more
  // than `budget`, the normal level.
  CBotWorker(Done done, std::chrono::milliseconds budget = std::chrono::milliseconds(100));
  ~CBotWorker() override;
  CBotWorker(const CBotWorker&) = delete;
  CBotWorker& operator=(const CBotWorker&) = delete;

  void decide(stBotJob job) override;
  stBotWorkerStats stats() const;

 private:
  struct stQueued {
    stBotJob job;
    Clock::time_point at;
  };

  Done done_;
  std::chrono::milliseconds budget_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<stQueued> queue_;
  stBotWorkerStats stats_;
  bool stopping_ = false;
  std::thread thread_;

  void run();
};

}  // namespace server
