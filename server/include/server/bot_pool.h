// The computer players' decisions on a pool of worker threads, away from
// the network thread, and their answers posted back to it. A table has at
// most one decision waiting at a time, so the queue, first come first
// served, gives every table its turn in order. A searching decision that
// waited long for a free worker is made with fewer playouts, or at the
// cheap level, rather than let the queue grow: under overload the players
// get weaker, never later.
#pragma once

#include <asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/bot_decider.h"

namespace server {

struct stBotDecision {
  int desk = 0;
  std::uint64_t ticket = 0;
  cards::CardList play;
  game::BotLevel level = game::kDefaultBotLevel;  // as asked, before any cut
  BotCut cut = BotCut::kNone;
  std::chrono::steady_clock::duration took{};  // the search alone, without the wait
};

struct stBotPoolOptions {
  using Clock = std::chrono::steady_clock;
  using Search = std::function<cards::CardList(game::BotLevel, const game::stBotView&,
                                               const game::stBotOptions&)>;
  std::size_t workers = 1;
  // A hard or expert decision that waited more than half of this runs a
  // quarter of its playouts; more than all of it, the normal level.
  std::chrono::milliseconds budget{100};
  // What times the wait (the steady clock when empty) and what decides
  // (game::choosePlay when empty); tests put their own in.
  std::function<Clock::time_point()> now;
  Search search;
};

// Workers for hard and expert computer players: one per core, at least one.
std::size_t defaultBotWorkers();

class CBotPool : public IBotDecider {
 public:
  using Clock = stBotPoolOptions::Clock;
  using Done = std::function<void(stBotDecision)>;

  // `done` runs on the thread that runs `io`, once for every job taken.
  CBotPool(asio::io_context& io, Done done, stBotPoolOptions options = {});
  // Stops and joins the workers.
  ~CBotPool() override;
  CBotPool(const CBotPool&) = delete;
  CBotPool& operator=(const CBotPool&) = delete;

  void decide(stBotJob job) override;
  // From now on what is queued, and what comes until the pool goes, is
  // answered at the cheap level at once, so that stopping waits for no
  // search but the ones begun and no job taken goes unanswered.
  void stop();
  // Jobs queued, not yet begun.
  std::size_t waiting() const;

 private:
  struct stQueued {
    stBotJob job;
    Clock::time_point at;
  };

  asio::io_context& io_;
  Done done_;
  stBotPoolOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<stQueued> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;

  Clock::time_point now() const;
  void run();
  stBotDecision decideOne(stQueued queued, bool stopping);
};

}  // namespace server
