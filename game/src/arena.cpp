// Each game is refereed by the course of a game the table server keeps too;
// every play a level chooses is checked against the rules and the hand before
// it is applied.
#include "game/arena.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "game/playout.h"
#include "game/points.h"
#include "game/seat_view.h"
#include "seed_mix.h"

namespace game {
namespace {

// Measures CPU time used by the calling thread alone, in microseconds, so a decision's time leaves
// out the time other arena threads run while it waits.
double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The first level (`who` 0) always plays `levels[0]`. The second plays `levels[1]` unless
// `against` lists levels; then the index 2*deal + site/2 rotates them by deal and by seat pair.
// Seats 0 and 1 share one index and seats 2 and 3 the next. Example: deal 3, seat 2, three levels
// in `against`: (6 + 1) % 3 = 1.
BotLevel seatLevel(const stArenaOptions& options, int deal, int site, int who) {
  if (who == 0 || options.against.empty()) return options.levels[std::size_t(who)];
  return options.against[std::size_t(2 * deal + site / 2) % options.against.size()];
}

// The first level's points; `firstSide` is the side (0 or 1) it plays.
int playGame(const stArenaOptions& options, int deal, stGame game, int firstSide,
             std::uint64_t seed, int& illegal, std::array<std::vector<double>, 2>* times) {
  // `choice` and `history` live for the whole game; `history` gains one record per turn.
  cards::CardList choice;
  std::vector<stBotTurn> history;
  while (!game.over) {
    const int site = game.turn;
    // 0 when this seat sits on the side the first level plays, else 1.
    const int who = cards::sideOf(site) == firstSide ? 0 : 1;
    stBotView view = botViewOf(game);
    // The turns recorded so far in this game go into the view the level decides from.
    view.history = history;
    stBotOptions bot;
    bot.playouts = options.playouts;
    // Each seat gets a seed of its own, worked out from the game's seed and the seat.
    bot.seed = mixSeed(seed, std::uint64_t(site));
    // The clock is read only when timings are wanted.
    const double start = times ? threadMicros() : 0;
    choice = choosePlay(seatLevel(options, deal, site, who), view, bot);
    if (times) (*times)[who].push_back(threadMicros() - start);
    // `allows` takes any order, but `apply` and the turn record need the cards ascending.
    cards::sortCards(choice);
    // A play the rules or the hand refuse is counted, and `automaticPlay` makes one from the
    // seat's hand instead, so the game still goes on to its end.
    if (!game.allows(choice)) {
      ++illegal;
      choice = automaticPlay(view.hand, game.leading());
    }
    // The record is made before `apply`, while `game` still shows the situation the seat faced.
    history.push_back(turnRecord(game, choice));
    game.apply(choice);
  }
  return game.sideScore[firstSide];
}

// Takes `v` by value because it sorts it. The index is floor(p * n), clamped to the last element.
// With n = 10: p = 0.5 gives index 5, p = 0.9 gives index 9, and p = 1.0 is clamped to 9, the
// maximum.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Gives the mean and the half-width of a normal 95% interval, 1.96 * sqrt(sample variance / n).
// The mean is summed as x/n term by term. With fewer than two samples `half` keeps its default.
// Example: {0, 1} gives mean 0.5, variance 0.5, half 1.96 * 0.5 = 0.98.
stEstimate estimate(const std::vector<double>& samples) {
  stEstimate e;
  if (samples.empty()) return e;
  const double n = double(samples.size());
  for (double x : samples) e.mean += x / n;
  if (samples.size() < 2) return e;
  double var = 0;
  for (double x : samples) var += (x - e.mean) * (x - e.mean) / (n - 1);
  e.half = 1.96 * std::sqrt(var / n);
  return e;
}

}  // namespace

// One deal played twice from the same start: the first level holds side 0's hands, then side 1's.
// The shoe's seed is worked out only from `options.seed` and the deal number, so it does not
// depend on which thread plays the deal or in what order.
stArenaDeal playDuplicate(const stArenaOptions& options, int number,
                          std::array<std::vector<double>, 2>* times) {
  const std::uint64_t seed = mixSeed(options.seed, std::uint64_t(number));
  std::mt19937_64 rng(seed);
  const stGame start = stGame::deal(rng);
  stArenaDeal result;
  result.number = number;
  // Each of the two games gets its own seed (side + 1 mixed in). Both games add their illegal
  // plays to the same count.
  for (int side = 0; side < 2; ++side)
    result.firstPoints[side] =
        playGame(options, number, start, side, mixSeed(seed, std::uint64_t(side) + 1),
                 result.illegalPlays, times);
  return result;
}

// Workers take deal indices from an atomic counter. Each writes only its own slot of
// `result.deals`, so that needs no lock. The mutex guards the callbacks, `sofar` and the merge of
// timings.
stArenaResult runArena(const stArenaOptions& options, const stArenaWatch& watch) {
  stArenaResult result;
  result.deals.resize(std::size_t(std::max(0, options.deals)));
  // `hardware_concurrency` may report 0, so at least one job runs. There are never more jobs than
  // deals.
  int jobs =
      options.jobs > 0 ? options.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::min(jobs, std::max(1, options.deals));
  std::atomic<int> next{0};
  std::mutex merge;
  stArenaResult sofar;
  const auto start = std::chrono::steady_clock::now();
  // A `stopAfterSeconds` of zero or less never stops the run early.
  auto timeUp = [&] {
    return options.stopAfterSeconds > 0 &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
               options.stopAfterSeconds;
  };
  auto work = [&] {
    std::array<std::vector<double>, 2> times;
    // Once time is up, `d` jumps to `deals` without taking a new index, so no deal is started
    // after the deadline.
    for (int d = timeUp() ? options.deals : next++; d < options.deals;
         d = timeUp() ? options.deals : next++) {
      const stArenaDeal played = playDuplicate(options, options.firstDeal + d, &times);
      result.deals[std::size_t(d)] = played;
      // With no watcher set, the lock is skipped altogether.
      if (!watch.dealPlayed && !watch.progress) continue;
      std::lock_guard lock(merge);
      if (watch.dealPlayed) watch.dealPlayed(played);
      if (!watch.progress) continue;
      sofar.deals.push_back(played);
      // `sofar` holds deals in the order they finished, not in deal order. A `progressEvery` of
      // zero or less reports after every deal.
      if (int(sofar.deals.size()) % std::max(1, watch.progressEvery) == 0) watch.progress(sofar);
    }
    // Each worker hands in its timings once it has no deal left to take.
    std::lock_guard lock(merge);
    for (int k = 0; k < 2; ++k)
      result.decisionMicros[k].insert(result.decisionMicros[k].end(), times[k].begin(),
                                      times[k].end());
  };
  std::vector<std::thread> threads;
  // The calling thread is one of the workers, so only jobs - 1 threads are started.
  for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  // Deals are taken in order and every one taken is finished.
  result.deals.resize(std::size_t(std::min(options.deals, next.load())));
  return result;
}

// Each deal holds two games. A game is a win for level 0 when its points exceed half the deal's,
// and for level 1 when they fall below. Exactly half wins for neither.
int stArenaResult::wins(int level) const {
  int n = 0;
  for (const stArenaDeal& d : deals)
    for (int p : d.firstPoints) n += level == 0 ? p > kDealPoints / 2 : p < kDealPoints / 2;
  return n;
}

// The games at exactly half the deal's points.
int stArenaResult::ties() const {
  return games() - wins(0) - wins(1);
}

int stArenaResult::illegalPlays() const {
  int n = 0;
  for (const stArenaDeal& d : deals) n += d.illegalPlays;
  return n;
}

// One sample per deal: the first level's points averaged over its two games. The other level gets
// the rest of the deal's points. The interval is therefore over deals, not games.
stEstimate stArenaResult::points(int level) const {
  std::vector<double> perDeal;
  for (const stArenaDeal& d : deals) {
    const double first = (d.firstPoints[0] + d.firstPoints[1]) / 2.0;
    perDeal.push_back(level == 0 ? first : kDealPoints - first);
  }
  return estimate(perDeal);
}

// The first level's mean minus the other's, a - (kDealPoints - a), which is the sum of both games
// less kDealPoints. Example: games of 120 and 90 give 210 - kDealPoints.
stEstimate stArenaResult::margin() const {
  std::vector<double> perDeal;
  for (const stArenaDeal& d : deals)
    perDeal.push_back(d.firstPoints[0] + d.firstPoints[1] - double(kDealPoints));
  return estimate(perDeal);
}

// Each deal counts 0, 0.5 or 1: half for each of its two games the level won.
stEstimate stArenaResult::winShare(int level) const {
  std::vector<double> perDeal;
  for (const stArenaDeal& d : deals) {
    double won = 0;
    for (int p : d.firstPoints)
      won += (level == 0 ? p > kDealPoints / 2 : p < kDealPoints / 2) ? 0.5 : 0;
    perDeal.push_back(won);
  }
  return estimate(perDeal);
}

// Several opponent levels are joined with "+" in the order `against` lists them.
std::string opponentName(const stArenaOptions& options) {
  if (options.against.empty()) return botLevelName(options.levels[1]);
  std::string name;
  for (BotLevel level : options.against)
    name += (name.empty() ? "" : "+") + std::string(botLevelName(level));
  return name;
}

std::string formatArenaReport(const stArenaOptions& options, const stArenaResult& r) {
  std::string out;
  char line[256];
  const std::string second = opponentName(options);
  const char* names[2] = {botLevelName(options.levels[0]), second.c_str()};
  // Every level that plays: the first, each of `against`, and `levels[1]` only when `against` is
  // empty.
  std::vector<BotLevel> playing = options.against;
  playing.push_back(options.levels[0]);
  if (options.against.empty()) playing.push_back(options.levels[1]);
  const bool searching = std::any_of(playing.begin(), playing.end(), [](BotLevel level) {
    return level == BotLevel::kHard || level == BotLevel::kExpert;
  });
  // `snprintf` cuts any line longer than the 256-byte buffer.
  std::snprintf(line, sizeof line, "%s against %s: %d duplicate deals (%d games), seed %llu",
                names[0], names[1], int(r.deals.size()), r.games(),
                (unsigned long long)options.seed);
  out += line;
  if (searching) {
    std::snprintf(line, sizeof line, ", %d playouts a decision", options.playouts);
    out += line;
  }
  out += "\n";
  out += "level    games won                 points per game (95% CI)\n";
  for (int k = 0; k < 2; ++k) {
    const stEstimate share = r.winShare(k), points = r.points(k);
    std::snprintf(line, sizeof line, "%-8s %5d  %5.1f%% +- %4.1f%%      %6.1f +- %.1f\n", names[k],
                  r.wins(k), 100 * share.mean, 100 * share.half, points.mean, points.half);
    out += line;
  }
  const stEstimate m = r.margin();
  std::snprintf(line, sizeof line, "ties %d; %s minus %s: %+.1f +- %.1f points per game\n",
                r.ties(), names[0], names[1], m.mean, m.half);
  out += line;
  // The illegal-play line appears only when some play was replaced.
  if (r.illegalPlays() > 0) {
    std::snprintf(line, sizeof line, "ILLEGAL PLAYS: %d\n", r.illegalPlays());
    out += line;
  }
  // Timings are printed in milliseconds, and only for a level that made decisions.
  for (int k = 0; k < 2; ++k) {
    const auto& t = r.decisionMicros[k];
    if (t.empty()) continue;
    std::snprintf(
        line, sizeof line,
        "%-8s CPU ms a decision: median %.2f, p90 %.2f, p99 %.2f, max %.2f (%zu decisions)\n",
        names[k], percentile(t, 0.5) / 1e3, percentile(t, 0.9) / 1e3, percentile(t, 0.99) / 1e3,
        percentile(t, 1.0) / 1e3, t.size());
    out += line;
  }
  return out;
}

// One JSON object on one line. Each two-element array holds the first level's value, then the
// opponent's.
std::string formatArenaJson(const stArenaOptions& options, const stArenaResult& r) {
  char text[768];
  const stEstimate p0 = r.points(0), p1 = r.points(1), m = r.margin();
  const stEstimate w0 = r.winShare(0), w1 = r.winShare(1);
  std::snprintf(text, sizeof text,
                "{\"levels\": [\"%s\", \"%s\"], \"deals\": %d, \"games\": %d, \"seed\": %llu, "
                "\"playouts\": %d, \"wins\": [%d, %d], \"ties\": %d, "
                "\"winShare\": [%.4f, %.4f], \"winShareCi\": [%.4f, %.4f], "
                "\"points\": [%.2f, %.2f], \"pointsCi\": [%.2f, %.2f], "
                "\"margin\": %.2f, \"marginCi\": %.2f, \"illegalPlays\": %d}\n",
                botLevelName(options.levels[0]), opponentName(options).c_str(), int(r.deals.size()),
                r.games(), (unsigned long long)options.seed, options.playouts, r.wins(0), r.wins(1),
                r.ties(), w0.mean, w1.mean, w0.half, w1.half, p0.mean, p1.mean, p0.half, p1.half,
                m.mean, m.half, r.illegalPlays());
  return text;
}

// This line is also the first line every deal log must carry; `readDealLogs` compares against it
// without its newline.
std::string dealLogHeader(const stArenaOptions& options) {
  return "quartet-arena deal log: " + std::string(botLevelName(options.levels[0])) + " against " +
         opponentName(options) + ", seed " + std::to_string(options.seed) + ", " +
         std::to_string(options.playouts) + " playouts a decision\n";
}

// Four numbers: the deal, the first level's points in each of its two games, and the illegal
// plays.
std::string dealLogLine(const stArenaDeal& deal) {
  return std::to_string(deal.number) + " " + std::to_string(deal.firstPoints[0]) + " " +
         std::to_string(deal.firstPoints[1]) + " " + std::to_string(deal.illegalPlays) + "\n";
}

namespace {

// Accepts exactly four non-negative decimal integers, separated by single spaces, with nothing
// after them. Points above kDealPoints are refused. `from_chars` accepts a leading '-', hence the
// check below zero. Example: "7 120 95 0" passes; "7  120 95 0" fails at the second space.
std::optional<stArenaDeal> parseDealLine(std::string_view line) {
  std::array<int, 4> fields{};
  const char* at = line.data();
  const char* end = line.data() + line.size();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0 && (at == end || *at++ != ' ')) return std::nullopt;
    const auto [stop, fault] = std::from_chars(at, end, fields[i]);
    if (fault != std::errc() || fields[i] < 0) return std::nullopt;
    at = stop;
  }
  if (at != end || fields[1] > kDealPoints || fields[2] > kDealPoints) return std::nullopt;
  return stArenaDeal{fields[0], {fields[1], fields[2]}, fields[3]};
}

}  // namespace

// Each text must open with this match's header. An empty text adds nothing. A deal repeated within
// or across logs is kept once if its results agree; one disagreement fails the whole read. The map
// returns the deals in ascending number. On any error the list is empty and `error` says where.
std::vector<stArenaDeal> readDealLogs(const stArenaOptions& options,
                                      const std::vector<std::string>& texts, std::string& error) {
  std::string header = dealLogHeader(options);
  header.pop_back();
  std::map<int, stArenaDeal> deals;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string where = "log " + std::to_string(t + 1);
    std::string_view rest = texts[t];
    bool named = false;
    for (int lineNumber = 1; !rest.empty(); ++lineNumber) {
      const std::size_t cut = rest.find('\n');
      const std::string_view line = rest.substr(0, cut);
      // A trailing newline leaves `rest` empty, so no empty line follows it. An empty line
      // anywhere else fails as not a deal.
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
      if (!named) {
        if (line != header) {
          error = where + " is not of this match: " + std::string(line);
          return {};
        }
        named = true;
        continue;
      }
      const std::optional<stArenaDeal> deal = parseDealLine(line);
      if (!deal) {
        error =
            where + ", line " + std::to_string(lineNumber) + ": not a deal: " + std::string(line);
        return {};
      }
      const auto [kept, fresh] = deals.emplace(deal->number, *deal);
      if (!fresh && (kept->second.firstPoints != deal->firstPoints ||
                     kept->second.illegalPlays != deal->illegalPlays)) {
        error = "deal " + std::to_string(deal->number) + " has two results";
        return {};
      }
    }
  }
  std::vector<stArenaDeal> out;
  for (const auto& [number, deal] : deals) out.push_back(deal);
  return out;
}

}  // namespace game
