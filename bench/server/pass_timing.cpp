// server_pass_timing: whether the time a computer player takes to pass tells
// what it holds. Tables of two hard and two easy computer players play on
// real time with the server's decision workers; every pass is timed from the
// message that gave the seat its turn, and a guesser that learns a time
// threshold on half the passes tries to tell, on the other half, the seats
// that could have beaten from the ones that could not. A guesser no better
// than always naming the more common kind learns nothing from the time.
#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "cards/card.h"
#include "cards/legal_plays.h"
#include "protocol/message_decoder.h"
#include "server/bot_pool.h"
#include "server/table.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

struct stPass {
  double seconds;
  bool couldBeat;
};

// Times every pass the searching seats (0 and 2) make, when they could have
// followed or not. The seats before them decide at once, so that the time a
// searching seat's turn began is not itself blurred by a search.
class CTimingSink : public ITableSink {
 public:
  const CTable* table = nullptr;
  std::vector<stPass> passes;

  void send(int, const std::string&) override {}
  void released(int) override {}
  void log(const std::string&) override {}
  void observe(int, int site, const std::string& text) override {
    if (site != 0) return;  // every seat sees the same game messages
    const std::optional<protocol::stMsg> m = protocol::decodeMessage(text);
    if (!m || m->opt != "game") return;
    const auto now = Clock::now();
    if (m->per == waiting_ && waiting_ % 2 == 0 && m->cards.empty())
      passes.push_back({std::chrono::duration<double>(now - since_).count(), couldBeat_});
    if (!m->cards.empty()) toBeat_ = cards::parseCardList(m->cards);
    if (m->must == 1) toBeat_.clear();
    waiting_ = m->must == 1 ? -1 : m->now;
    if (waiting_ >= 0) {
      since_ = now;
      couldBeat_ = !cards::legalPlays(table->hand(waiting_), toBeat_).empty();
    }
  }

 private:
  cards::CardList toBeat_;
  int waiting_ = -1;
  bool couldBeat_ = false;
  TimePoint since_;
};

// Right guesses, on `test`, of the best rule "could beat when slower (or
// faster) than t" learnt on `learn`.
double guessAccuracy(const std::vector<stPass>& learn, const std::vector<stPass>& test) {
  auto accuracy = [](const std::vector<stPass>& passes, double t, bool slowerBeats) {
    int right = 0;
    for (const stPass& p : passes) right += ((p.seconds > t) == slowerBeats) == p.couldBeat;
    return double(right) / double(passes.size());
  };
  double bestT = 0, best = -1;
  bool bestSlower = true;
  for (const stPass& p : learn)
    for (bool slower : {true, false})
      if (const double a = accuracy(learn, p.seconds, slower); a > best)
        best = a, bestT = p.seconds, bestSlower = slower;
  return accuracy(test, bestT, bestSlower);
}

// One table with its own loop, as the server's network thread runs it.
struct stTimedTable {
  CTimingSink sink;
  std::unique_ptr<CTable> table;
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, cards::CardList>> decided;

  // Plays games until `passes` passes are timed.
  void run(std::size_t passes) {
    const auto until = Clock::now() + 60s;
    while (Clock::now() < until && sink.passes.size() < passes) {
      {
        std::lock_guard lock(mutex);
        for (auto& [ticket, play] : decided) table->botDecisionReady(ticket, std::move(play));
        decided.clear();
      }
      table->advance(Clock::now());
      if (!table->playing()) table->readyBots(Clock::now());
      TimePoint next = Clock::now() + 1ms;
      if (auto d = table->nextDeadline()) next = std::min(next, *d);
      std::this_thread::sleep_until(next);
    }
  }
};

}  // namespace

int main() {
  constexpr int kTables = 4;
  constexpr std::size_t kPasses = 38;  // a table
  std::vector<std::unique_ptr<stTimedTable>> tables;
  asio::io_context io;
  auto working = asio::make_work_guard(io);
  std::thread answers([&io] { io.run(); });
  CBotPool pool(io, [&](stBotDecision d) {
    stTimedTable& t = *tables[std::size_t(d.desk)];
    std::lock_guard lock(t.mutex);
    t.decided.emplace_back(d.ticket, std::move(d.play));
  });
  stTableOptions options;
  options.botDelay = 60ms;
  options.botLevel = BotLevel::kHard;
  options.decider = &pool;
  for (int desk = 0; desk < kTables; ++desk) {
    auto t = std::make_unique<stTimedTable>();
    t->table = std::make_unique<CTable>(desk, options, 11 + desk, t->sink);
    t->sink.table = t->table.get();
    tables.push_back(std::move(t));
  }
  for (auto& t : tables)
    for (int i = 0; i < 4; ++i)
      t->table->seatBot("bot" + std::to_string(i), Clock::now(),
                        i % 2 ? BotLevel::kEasy : BotLevel::kHard);
  std::vector<std::thread> loops;
  for (auto& t : tables) loops.emplace_back([&t] { t->run(kPasses); });
  for (auto& l : loops) l.join();
  working.reset();
  io.stop();
  answers.join();

  std::vector<stPass> learn, test;
  for (auto& t : tables)
    for (std::size_t i = 0; i < t->sink.passes.size(); ++i)
      (i % 2 ? test : learn).push_back(t->sink.passes[i]);
  if (test.empty()) {
    std::cerr << "no passes timed\n";
    return 1;
  }
  const double beat =
      double(std::count_if(test.begin(), test.end(), [](const stPass& p) { return p.couldBeat; })) /
      double(test.size());
  const double majority = std::max(beat, 1 - beat);
  const double guessed = guessAccuracy(learn, test);
  std::cout << test.size() << " passes of a hard seat at a 60 ms delay: the time guesses "
            << guessed << " of them right, always naming the more common kind " << majority
            << " (the time leaks " << std::max(0.0, guessed - majority) << ")\n";
  return 0;
}
