// The expert level. It deals the unseen cards to the other seats in
// proportion to how well each deal explains their plays and passes, and
// searches its candidates over those deals: each candidate is played and the
// game played out, and successive halving spends the budget on the
// candidates still in contention, every survivor meeting the same deals so
// that their comparison is fair. When few cards remain it solves each deal
// to the end instead of playing it out. The value of a game is its final
// margin for the side, with a bonus for winning it, so the partner's cards
// and chances count as the player's own.
#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <random>
#include <tuple>

#include "bot_plays.h"
#include "game/beliefs.h"
#include "game/bot.h"
#include "game/endgame.h"
#include "game/playout.h"
#include "game/seat_view.h"
#include "seed_mix.h"

namespace game {
namespace {

constexpr std::size_t kMaxCandidates = 14;
constexpr std::size_t kPerKind = 3;
// Deals drawn for each one kept, so that the kept ones follow the beliefs.
constexpr int kSampleTries = 4;
// The end-game is solved exactly when the other seats hold this few cards
// between them, in at most this many positions for the whole decision.
constexpr int kEndgameCards = 9;
constexpr long kEndgameNodes = 60000;
// Keeps the expert's deals apart from the hard level's at the same seed.
constexpr std::uint64_t kSeedSalt = 0x6578706572740000ULL;
constexpr int kEndgameDeals = 24;
// The expert plays for the game more than for its points: a win weighs as
// much as a 150-point margin, so it gives up points to turn a likely tie or a
// narrow loss into a win (docs/computer-players.md).
constexpr int kExpertWinBonus = 150;

class CClock {
 public:
  explicit CClock(const stBotOptions& options) : options_(options), start_(now()) {}
  bool expired() const {
    return options_.budgetMillis > 0 && now() - start_ >= double(options_.budgetMillis);
  }

 private:
  double now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  const stBotOptions& options_;
  double start_;
};

struct stSearch {
  const stGame& base;
  const CBeliefs& beliefs;
  const std::vector<cards::CardList>& candidates;
  int side;
  std::mt19937_64 rng;
  stSearchStats* stats;

  DealHands deal() {
    DealHands hands = base.hands;
    beliefs.sample(rng, beliefs.clues() > 0 ? kSampleTries : 1, hands);
    return hands;
  }

  // Solves each candidate exactly on deals drawn from the beliefs; nothing
  // when the positions run out.
  std::optional<std::size_t> endgame() {
    std::vector<long> total(candidates.size(), 0);
    long nodes = kEndgameNodes;
    for (int d = 0; d < kEndgameDeals; ++d) {
      stGame game = base;
      game.hands = deal();
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        stGame next = game;
        next.apply(candidates[i]);
        const std::optional<int> v = solveEndgame(next, side, nodes, kExpertWinBonus);
        if (!v) return std::nullopt;
        total[i] += *v;
      }
    }
    return std::size_t(std::max_element(total.begin(), total.end()) - total.begin());
  }

  std::size_t halving(int budget, const CClock& clock) {
    std::vector<std::size_t> alive(candidates.size());
    std::iota(alive.begin(), alive.end(), 0);
    std::vector<long> total(candidates.size(), 0);
    int rounds = 0;
    while ((std::size_t(1) << rounds) < candidates.size()) ++rounds;
    cards::CardList scratch;
    int run = 0;
    bool stopped = false;
    for (int round = 0; round < rounds && alive.size() > 1 && !stopped; ++round) {
      // The rest of the budget shared among the rounds left, rounded up.
      const int share = (rounds - round) * int(alive.size());
      const int deals = std::max(1, (budget - run + share - 1) / share);
      for (int d = 0; d < deals && !stopped; ++d) {
        stGame game = base;
        game.hands = deal();
        for (std::size_t i : alive) {
          stGame out = game;
          out.apply(candidates[i]);
          playOut(out, scratch, QuickStyle::kCombinations);
          total[i] += sideValue(out, side, kExpertWinBonus);
          if (stats) ++stats->playouts;
        }
        run += int(alive.size());
        stopped = run >= budget || clock.expired();
      }
      // Every survivor has met the same deals, so totals compare fairly.
      std::stable_sort(alive.begin(), alive.end(),
                       [&](std::size_t a, std::size_t b) { return total[a] > total[b]; });
      if (!stopped) alive.resize((alive.size() + 1) / 2);
    }
    return alive.front();
  }
};

}  // namespace

cards::CardList chooseExpertPlay(const stBotView& view, const stBotOptions& options,
                                 stSearchStats* stats) {
  const CClock clock(options);
  cards::CardList hand = view.hand;
  cards::sortCards(hand);
  if (hand.empty()) return {};
  if (cards::classifyPlay(hand).kind != cards::PLAY_NONE && follows(view.toBeat, hand)) return hand;
  const std::optional<stSeatGame> seen = gameFromView(view);
  if (!seen) return chooseBotPlay(view);
  const int site = view.site;

  const std::vector<cards::CardList> candidates = shortlist(view, hand, kMaxCandidates, kPerKind);
  if (stats) stats->candidates = int(candidates.size());
  if (candidates.size() == 1) return candidates.front();

  const CBeliefs beliefs(view, seen->unseen);
  stSearch search{seen->game,
                  beliefs,
                  candidates,
                  site % 2,
                  std::mt19937_64(viewSeed(view, options.seed ^ kSeedSalt)),
                  stats};
  if (seen->unseenTotal <= kEndgameCards && hand.size() <= std::size_t(kEndgameCards))
    if (const std::optional<std::size_t> best = search.endgame()) return candidates[*best];
  const int budget = std::max(1, options.playouts) * kExpertScale;
  return candidates[search.halving(budget, clock)];
}

}  // namespace game
