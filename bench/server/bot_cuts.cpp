// The share of computer players' decisions cut short under load: N tables,
// each a player with three computer players of one level at the default bot
// delay, on one network loop as the server runs them, their searches on the
// decision pool. The player's seat plays its automatic play after a think
// time drawn at random, so the tables keep no common rhythm.
//   server_bot_cuts [--tables N] [--workers N] [--seconds S] [--level L]
//                   [--bot-delay S] [--think S] [--seed N]
#include <time.h>

#include <algorithm>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cards/card.h"
#include "game/bot.h"
#include "server/bot_pool.h"
#include "server/table.h"

namespace {

using namespace server;

struct stSettings {
  int tables = 4;
  std::size_t workers = defaultBotWorkers();
  double seconds = 60;
  BotLevel level = BotLevel::kExpert;
  double think = 1.0;              // the player's longest think, in seconds
  std::optional<double> botDelay;  // seconds; the server's default when absent
  std::uint64_t seed = 1;
};

double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The searches of `level` as the server makes them, with the CPU time each
// took on its worker, so that the machine's other load shows apart.
stBotPoolOptions poolOptions(const stSettings& settings, std::mutex& mutex,
                             std::vector<double>& cpu) {
  stBotPoolOptions pool;
  pool.workers = settings.workers;
  pool.search = [&mutex, &cpu, level = settings.level](BotLevel asked, const game::stBotView& view,
                                                       const game::stBotOptions& o) {
    const double began = threadCpuSeconds();
    cards::CardList play = game::choosePlay(asked, view, o);
    if (asked == level) {
      std::lock_guard lock(mutex);
      cpu.push_back(threadCpuSeconds() - began);
    }
    return play;
  };
  return pool;
}

// The millisecond figure at quantile `q` of `seconds`, sorted.
double percentile(const std::vector<double>& seconds, double q) {
  return seconds.empty() ? 0.0 : 1000 * seconds[std::size_t(q * double(seconds.size() - 1))];
}

class CQuietSink : public ITableSink {
 public:
  void send(int, const std::string&) override {}
  void released(int) override {}
  void log(const std::string&) override {}
};

// One table and its timer on the loop; the player sits at `site`.
struct stBenchTable {
  stBenchTable(asio::io_context& io, int desk, const stTableOptions& options, std::uint64_t seed)
      : table(desk, options, seed, sink), timer(io), rng(seed) {}
  CQuietSink sink;
  CTable table;
  asio::steady_timer timer;
  std::mt19937_64 rng;
  int site = -1;
  std::optional<TimePoint> playerDue;
};

class CBench {
 public:
  explicit CBench(const stSettings& settings)
      : settings_(settings),
        pool_(
            io_, [this](stBotDecision d) { decided(std::move(d)); },
            poolOptions(settings, cpuMutex_, cpu_)) {
    stTableOptions options;  // the server's defaults: the bot delay among them
    options.botLevel = settings.level;
    options.decider = &pool_;
    options.readyTimeout.reset();
    if (settings.botDelay)
      options.botDelay =
          std::chrono::duration_cast<Duration>(std::chrono::duration<double>(*settings.botDelay));
    botDelay_ = std::chrono::duration<double>(options.botDelay).count();
    const TimePoint now = Clock::now();
    for (int desk = 0; desk < settings.tables; ++desk) {
      tables_.push_back(std::make_unique<stBenchTable>(io_, desk, options, settings.seed + desk));
      stBenchTable& t = *tables_.back();
      t.site = t.table.seatPlayer(desk + 1, "player", true, now);
      t.table.ready(t.site, now);
      step(t);
    }
  }

  void run() {
    asio::steady_timer end(io_);
    end.expires_after(
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(settings_.seconds)));
    end.async_wait([this](const asio::error_code&) { io_.stop(); });
    io_.run();
    pool_.stop();
  }

  void report() const {
    std::uint64_t decisions = 0, searching = 0, fewer = 0, cheaper = 0;
    std::vector<double> took;
    for (const stBotDecision& d : decisions_) {
      ++decisions;
      if (d.level != settings_.level) continue;
      ++searching;
      fewer += d.cut == BotCut::kFewerPlayouts;
      cheaper += d.cut == BotCut::kCheaperLevel;
      if (d.cut == BotCut::kNone) took.push_back(std::chrono::duration<double>(d.took).count());
    }
    std::sort(took.begin(), took.end());
    std::vector<double> cpu;
    {
      std::lock_guard lock(cpuMutex_);
      cpu = cpu_;
    }
    std::sort(cpu.begin(), cpu.end());
    int games = 0;
    for (const auto& t : tables_) games += t->table.gamesPlayed();
    const double share = searching ? double(fewer + cheaper) / double(searching) : 0;
    std::printf(
        "tables: %d, each a player and three %s computer players, bot delay %g s, "
        "think 0 to %g s\n",
        settings_.tables, game::botLevelName(settings_.level), botDelay_, settings_.think);
    std::printf("workers: %zu, %.0f s, games begun: %d\n", settings_.workers, settings_.seconds,
                games);
    std::printf(
        "%s decisions: %llu, cut: %llu (%.1f%%): %llu with fewer playouts, %llu at the "
        "normal level\n",
        game::botLevelName(settings_.level), (unsigned long long)searching,
        (unsigned long long)(fewer + cheaper), 100 * share, (unsigned long long)fewer,
        (unsigned long long)cheaper);
    std::printf(
        "uncut decision time (wall): median %.1f ms, 90th percentile %.1f ms, worst "
        "%.1f ms\n",
        percentile(took, 0.5), percentile(took, 0.9), percentile(took, 1));
    std::printf(
        "decision CPU time (full and cut): median %.1f ms, 90th percentile %.1f ms, "
        "worst %.1f ms\n",
        percentile(cpu, 0.5), percentile(cpu, 0.9), percentile(cpu, 1));
  }

 private:
  stSettings settings_;
  asio::io_context io_{1};
  mutable std::mutex cpuMutex_;
  std::vector<double> cpu_;  // filled on the workers
  CBotPool pool_;
  std::vector<std::unique_ptr<stBenchTable>> tables_;
  std::vector<stBotDecision> decisions_;
  double botDelay_ = 0;

  void decided(stBotDecision d) {
    stBenchTable& t = *tables_[std::size_t(d.desk)];
    t.table.botDecisionReady(d.ticket, d.play);
    d.play.clear();
    decisions_.push_back(std::move(d));
    step(t);
  }

  // Runs what is due at `t` and sets its timer for what comes next.
  void step(stBenchTable& t) {
    const TimePoint now = Clock::now();
    if (t.playerDue && *t.playerDue <= now) {
      t.playerDue.reset();
      const cards::CardList play = game::automaticPlay(t.table.hand(t.site), t.table.mustLead());
      t.table.humanPlay(t.site, cards::formatCardList(play), now);
    }
    t.table.advance(now);
    if (!t.table.playing()) t.table.ready(t.site, now);
    if (t.table.turn() == t.site && !t.playerDue) {
      std::uniform_real_distribution<double> think(0, settings_.think);
      t.playerDue =
          now + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(think(t.rng)));
    }
    std::optional<TimePoint> next = t.table.nextDeadline();
    if (t.playerDue && (!next || *t.playerDue < *next)) next = t.playerDue;
    if (!next) return;  // waiting for a decision
    t.timer.expires_at(*next);
    t.timer.async_wait([this, &t](const asio::error_code& error) {
      if (!error) step(t);
    });
  }
};

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  stSettings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    const char* value = argv[i + 1];
    if (!std::strcmp(argv[i], "--tables")) {
      settings.tables = std::max(1, std::atoi(value));
    } else if (!std::strcmp(argv[i], "--workers")) {
      settings.workers = std::size_t(std::max(1, std::atoi(value)));
    } else if (!std::strcmp(argv[i], "--seconds")) {
      settings.seconds = std::atof(value);
    } else if (!std::strcmp(argv[i], "--think")) {
      settings.think = std::atof(value);
    } else if (!std::strcmp(argv[i], "--bot-delay")) {
      settings.botDelay = std::atof(value);
    } else if (!std::strcmp(argv[i], "--seed")) {
      settings.seed = std::strtoull(value, nullptr, 10);
    } else if (!std::strcmp(argv[i], "--level") && game::parseBotLevel(value)) {
      settings.level = *game::parseBotLevel(value);
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::printf("load before: %s\n", loadAverage().c_str());
  CBench bench(settings);
  bench.run();
  bench.report();
  std::printf("load after: %s\n", loadAverage().c_str());
  return 0;
}
