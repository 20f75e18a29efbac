// The computer players' decision pool: every job answered once, on the
// network thread, by as many searches at once as it has workers, none lost
// when it stops; a decision that waited past its thresholds cut short and
// counted by level. The waits come from a clock the test sets, never from
// the test's own timing.
#include <gtest/gtest.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "metrics.h"
#include "server/bot_pool.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

// The network thread: an io_context run on a thread of its own until the
// fixture goes, and what reached it there.
class CNetworkThread {
 public:
  asio::io_context io;

  CNetworkThread() : thread_([this] { io.run(); }) {}
  ~CNetworkThread() {
    working_.reset();
    thread_.join();
  }

  std::thread::id id() const { return thread_.get_id(); }

  CBotPool::Done collect() {
    return [this](stBotDecision decision) {
      std::lock_guard lock(mutex_);
      decision.took = {};
      arrived_.push_back({std::this_thread::get_id(), std::move(decision)});
      changed_.notify_all();
    };
  }

  // Waits, bounded, until `count` answers have arrived, and returns them.
  std::vector<std::pair<std::thread::id, stBotDecision>> await(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 30s, [&] { return arrived_.size() >= count; });
    return arrived_;
  }

 private:
  asio::executor_work_guard<asio::io_context::executor_type> working_ = asio::make_work_guard(io);
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::thread::id, stBotDecision>> arrived_;
  std::thread thread_;
};

stBotJob job(int desk, std::uint64_t ticket, BotLevel level = BotLevel::kHard) {
  stBotJob j;
  j.desk = desk;
  j.ticket = ticket;
  j.level = level;
  j.options.playouts = 200;
  return j;
}

// A search whose answer names the job: the ticket as a card.
cards::CardList ticketCard(const game::stBotOptions& options) {
  return {cards::CardCode(options.seed % 54)};
}

// A gate the searches wait at until the test opens it.
class CGate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Counts the caller in, then waits (bounded) for the gate.
  void pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait_for(lock, 30s, [&] { return open_; });
  }
  // Waits, bounded, until `count` searches are at the gate together.
  bool reached(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiting_ = 0;
};

TEST(BotPool, AnswersEveryJobOnceOnTheNetworkThread) {
  constexpr int kDesks = 12, kTurns = 20;
  CNetworkThread network;
  std::mutex searchMutex;
  std::set<std::thread::id> searchThreads;
  stBotPoolOptions options;
  options.workers = 3;
  options.search = [&](BotLevel, const game::stBotView&, const game::stBotOptions& o) {
    std::lock_guard lock(searchMutex);
    searchThreads.insert(std::this_thread::get_id());
    return ticketCard(o);
  };
  {
    CBotPool pool(network.io, network.collect(), options);
    // Tables ask from the network thread; here from several at once.
    std::vector<std::thread> tables;
    for (int desk = 0; desk < kDesks; ++desk)
      tables.emplace_back([&pool, desk] {
        for (int turn = 0; turn < kTurns; ++turn) {
          stBotJob j = job(desk, std::uint64_t(turn));
          j.options.seed = std::uint64_t(desk * kTurns + turn);
          pool.decide(std::move(j));
        }
      });
    for (std::thread& t : tables) t.join();
    network.await(kDesks * kTurns);
  }
  const auto arrived = network.await(kDesks * kTurns);
  ASSERT_EQ(arrived.size(), std::size_t(kDesks * kTurns));
  std::map<std::pair<int, std::uint64_t>, int> answers;
  for (const auto& [thread, decision] : arrived) {
    EXPECT_EQ(thread, network.id());
    EXPECT_EQ(decision.play, (cards::CardList{cards::CardCode(
                                 (std::uint64_t(decision.desk) * kTurns + decision.ticket) % 54)}));
    ++answers[{decision.desk, decision.ticket}];
  }
  EXPECT_EQ(answers.size(), std::size_t(kDesks * kTurns));
  for (const auto& [key, count] : answers) EXPECT_EQ(count, 1);
  EXPECT_EQ(searchThreads.count(network.id()), 0u);
}

TEST(BotPool, SearchesAsManyAtOnceAsItHasWorkers) {
  CNetworkThread network;
  CGate gate;
  stBotPoolOptions options;
  options.workers = 4;
  options.search = [&](BotLevel, const game::stBotView&, const game::stBotOptions& o) {
    gate.pass();
    return ticketCard(o);
  };
  CBotPool pool(network.io, network.collect(), options);
  for (std::uint64_t ticket = 0; ticket < 6; ++ticket) pool.decide(job(int(ticket), ticket));
  // Four searches in progress together, the other two still queued.
  EXPECT_TRUE(gate.reached(4));
  EXPECT_EQ(pool.waiting(), 2u);
  gate.open();
  EXPECT_EQ(network.await(6).size(), 6u);
}

TEST(BotPool, StoppedAnswersWhatIsQueuedAtTheCheapLevel) {
  CNetworkThread network;
  CGate gate;
  std::mutex searchMutex;
  std::map<std::uint64_t, BotLevel> searchedAt;
  stBotPoolOptions options;
  options.workers = 1;
  options.search = [&](BotLevel level, const game::stBotView&, const game::stBotOptions& o) {
    if (o.seed == 0) gate.pass();  // the first job holds the only worker
    std::lock_guard lock(searchMutex);
    searchedAt[o.seed] = level;
    return ticketCard(o);
  };
  constexpr std::uint64_t kJobs = 10;
  {
    CBotPool pool(network.io, network.collect(), options);
    for (std::uint64_t ticket = 0; ticket < kJobs; ++ticket) {
      stBotJob j = job(7, ticket, ticket % 2 ? BotLevel::kExpert : BotLevel::kEasy);
      j.options.seed = ticket;
      pool.decide(std::move(j));
    }
    ASSERT_TRUE(gate.reached(1));
    pool.stop();
    gate.open();
  }
  const auto arrived = network.await(kJobs);
  ASSERT_EQ(arrived.size(), kJobs);
  std::set<std::uint64_t> tickets;
  for (const auto& [thread, decision] : arrived) {
    SCOPED_TRACE(decision.ticket);
    EXPECT_EQ(thread, network.id());
    tickets.insert(decision.ticket);
    if (decision.ticket == 0) continue;  // begun before the stop
    const bool searching = decision.level == BotLevel::kExpert;
    EXPECT_EQ(decision.cut, searching ? BotCut::kCheaperLevel : BotCut::kNone);
    EXPECT_EQ(searchedAt.at(decision.ticket), searching ? BotLevel::kNormal : BotLevel::kEasy);
  }
  EXPECT_EQ(tickets.size(), kJobs);
}

TEST(BotPool, CutsADecisionThatWaitedPastItsThresholds) {
  struct stCase {
    BotLevel level;
    std::chrono::milliseconds waited;
    BotCut cut;
    BotLevel searchedAt;
    int playouts;
  };
  const stCase cases[] = {
      {BotLevel::kHard, 0ms, BotCut::kNone, BotLevel::kHard, 200},
      {BotLevel::kHard, 50ms, BotCut::kNone, BotLevel::kHard, 200},
      {BotLevel::kHard, 51ms, BotCut::kFewerPlayouts, BotLevel::kHard, 50},
      {BotLevel::kExpert, 100ms, BotCut::kFewerPlayouts, BotLevel::kExpert, 50},
      {BotLevel::kExpert, 101ms, BotCut::kCheaperLevel, BotLevel::kNormal, 200},
      {BotLevel::kNormal, 500ms, BotCut::kNone, BotLevel::kNormal, 200},
      {BotLevel::kEasy, 500ms, BotCut::kNone, BotLevel::kEasy, 200},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(std::string(game::botLevelName(c.level)) + " after " +
                 std::to_string(c.waited.count()) + " ms");
    CNetworkThread network;
    // The first reading is the job's arrival, the next its start on a worker.
    const CBotPool::Clock::time_point arrival{1h};
    std::atomic<int> readings = 0;
    std::atomic<int> playouts = 0;
    std::atomic<BotLevel> searchedAt = BotLevel::kEasy;
    stBotPoolOptions options;
    options.now = [&] { return readings++ == 0 ? arrival : arrival + c.waited; };
    options.search = [&](BotLevel level, const game::stBotView&, const game::stBotOptions& o) {
      searchedAt = level;
      playouts = o.playouts;
      return cards::CardList{};
    };
    CBotPool pool(network.io, network.collect(), options);
    pool.decide(job(0, 1, c.level));
    const auto arrived = network.await(1);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].second.cut, c.cut);
    EXPECT_EQ(arrived[0].second.level, c.level);
    EXPECT_EQ(searchedAt.load(), c.searchedAt);
    EXPECT_EQ(playouts.load(), c.playouts);
  }
}

// The figures the metrics port shows for decisions, by level and by cut.
TEST(BotPool, CutDecisionsAreCountedByLevel) {
  CMetrics metrics;
  const std::pair<BotLevel, BotCut> decisions[] = {
      {BotLevel::kExpert, BotCut::kNone},          {BotLevel::kExpert, BotCut::kFewerPlayouts},
      {BotLevel::kExpert, BotCut::kFewerPlayouts}, {BotLevel::kExpert, BotCut::kCheaperLevel},
      {BotLevel::kHard, BotCut::kCheaperLevel},    {BotLevel::kHard, BotCut::kNone},
      {BotLevel::kNormal, BotCut::kNone},
  };
  for (const auto& [level, cut] : decisions) metrics.botDecision(level, cut, 0.01);
  const std::string text = metrics.format({});
  const std::string expected[] = {
      R"(quartet_bot_decisions_total{level="easy"} 0)",
      R"(quartet_bot_decisions_total{level="normal"} 1)",
      R"(quartet_bot_decisions_total{level="hard"} 2)",
      R"(quartet_bot_decisions_total{level="expert"} 4)",
      R"(quartet_bot_decisions_degraded_total{level="hard",how="fewer_playouts"} 0)",
      R"(quartet_bot_decisions_degraded_total{level="hard",how="cheaper_level"} 1)",
      R"(quartet_bot_decisions_degraded_total{level="expert",how="fewer_playouts"} 2)",
      R"(quartet_bot_decisions_degraded_total{level="expert",how="cheaper_level"} 1)",
      R"(quartet_bot_decision_seconds_count 7)",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos);
  }
}

}  // namespace
