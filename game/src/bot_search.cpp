// The hard level, a determinised search. The cards it has not seen are dealt
// to the other seats at random, in the counts they hold, many times over; on
// each deal every candidate is played and the game played out with the quick
// policy, and the candidate with the best average result for its side wins.
// Every candidate meets the same deals, so their comparison is fair, and the
// result counts the whole game: the round's points, who takes the lead, the
// partner's chances and the seats close to going out.
#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "bot_plays.h"
#include "game/bot.h"
#include "game/deck.h"
#include "game/endgame.h"
#include "game/playout.h"
#include "game/seat_view.h"
#include "seed_mix.h"

namespace game {
namespace {

constexpr std::size_t kMaxCandidates = 10;
constexpr std::size_t kPerKind = 2;

}  // namespace

cards::CardList chooseHardPlay(const stBotView& view, const stBotOptions& options,
                               stSearchStats* stats) {
  cards::CardList hand = view.hand;
  cards::sortCards(hand);
  if (hand.empty()) return {};
  if (cards::classifyPlay(hand).kind != cards::PLAY_NONE && follows(view.toBeat, hand)) return hand;
  // Without the table's public state there is nothing to sample from.
  std::optional<stSeatGame> seen = gameFromView(view);
  if (!seen) return chooseBotPlay(view);
  const int site = view.site;

  const std::vector<cards::CardList> candidates = shortlist(view, hand, kMaxCandidates, kPerKind);
  if (stats) stats->candidates = int(candidates.size());
  if (candidates.size() == 1) return candidates.front();

  stGame& base = seen->game;
  cards::CardList pool;
  appendCards(seen->unseen, pool);
  std::mt19937_64 rng(viewSeed(view, options.seed));
  const int deals = std::max(1, options.playouts / int(candidates.size()));
  std::vector<long> total(candidates.size(), 0);
  cards::CardList scratch;
  stGame game;
  for (int d = 0; d < deals; ++d) {
    shuffleCards(pool, rng);
    auto next = pool.begin();
    for (int s = 0; s < cards::kSeats; ++s) {
      if (s == site) continue;
      base.hands[s].fill(0);
      for (int k = 0; k < base.left[s]; ++k) ++base.hands[s][*next++];
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      game = base;
      game.apply(candidates[i]);
      playOut(game, scratch);
      if (stats) ++stats->playouts;
      total[i] += sideValue(game, cards::sideOf(site));
    }
  }
  const auto best = std::max_element(total.begin(), total.end());
  return candidates[std::size_t(best - total.begin())];
}

}  // namespace game
