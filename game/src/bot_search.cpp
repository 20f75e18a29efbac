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
#include "game/playout.h"
#include "seed_mix.h"

namespace game {
namespace {

constexpr std::size_t kMaxCandidates = 10;
constexpr std::size_t kPerKind = 2;
// Added to a playout's margin when its side wins the game, taken when it
// loses: a game won narrowly is worth more than the margin alone says.
constexpr int kWinBonus = 60;

std::uint64_t viewSeed(const stBotView& view, std::uint64_t seed) {
  std::uint64_t h = mixSeed(seed, std::uint64_t(view.site + 1));
  for (CardCode c : view.hand) h = mixSeed(h, std::uint64_t(c));
  h = mixSeed(h, view.played.size());
  for (CardCode c : view.toBeat) h = mixSeed(h, std::uint64_t(c));
  return h;
}

// The plays worth searching: the normal level's choice and the pass first,
// then the cheapest plays of each kind and size, cheapest first.
std::vector<CardList> shortlist(const stBotView& view, const CardList& hand) {
  std::vector<CardList> out;
  auto add = [&](const CardList& play) {
    if (out.size() < kMaxCandidates && std::find(out.begin(), out.end(), play) == out.end())
      out.push_back(play);
  };
  add(chooseBotPlay(view));
  if (!view.toBeat.empty()) add({});

  const CHandShape shape(hand);
  std::vector<std::tuple<int, int, std::size_t, CardList>> ranked;  // cost, kind, size, play
  for (CardList& play : candidatePlays(hand, view.toBeat)) {
    const stPlayType type = classifyPlay(play);
    ranked.emplace_back(shape.cost(play, type), type.kind, play.size(), std::move(play));
  }
  std::sort(ranked.begin(), ranked.end());
  std::map<std::pair<int, std::size_t>, std::size_t> taken;
  for (const auto& [cost, kind, size, play] : ranked)
    if (taken[{kind, size}]++ < kPerKind) add(play);
  return out;
}

}  // namespace

CardList chooseHardPlay(const stBotView& view, const stBotOptions& options, stSearchStats* stats) {
  CardList hand = view.hand;
  sortCards(hand);
  if (hand.empty()) return {};
  if (classifyPlay(hand).kind != PLAY_NONE && follows(view.toBeat, hand)) return hand;
  // Without the table's public state there is nothing to sample from.
  const int site = view.site;
  if (site < 0 || site >= kSeats) return chooseBotPlay(view);

  CardCounts unseen{};
  unseen.fill(kDecks);
  int unseenTotal = kShoeSize, othersHold = 0;
  for (const CardList* list : std::initializer_list<const CardList*>{&hand, &view.played})
    for (CardCode c : *list) {
      if (!isValidCard(c) || unseen[c] == 0) return chooseBotPlay(view);
      --unseen[c];
      --unseenTotal;
    }
  for (int s = 0; s < kSeats; ++s)
    if (s != site) othersHold += view.cardsLeft[s];
  if (othersHold != unseenTotal) return chooseBotPlay(view);

  const std::vector<CardList> candidates = shortlist(view, hand);
  if (stats) stats->candidates = int(candidates.size());
  if (candidates.size() == 1) return candidates.front();

  stGame base;
  base.hands[site] = countCards(hand);
  base.played = countCards(view.played);
  base.left = view.cardsLeft;
  base.left[site] = int(hand.size());
  base.toBeat = view.toBeat;
  sortCards(base.toBeat);
  base.toBeatType = classifyPlay(base.toBeat);
  base.turn = site;
  base.lastPlayer = view.lastPlayer;
  base.passes = view.passes;
  for (int s = 0; s < kSeats; ++s)
    if (s != view.lastPlayer && base.left[s] > 0) ++base.passesNeeded;
  base.roundScore = view.roundScore;
  base.sideScore = view.sideScore;

  CardList pool;
  appendCards(unseen, pool);
  std::mt19937_64 rng(viewSeed(view, options.seed));
  const int deals = std::max(1, options.playouts / int(candidates.size()));
  std::vector<long> total(candidates.size(), 0);
  CardList scratch;
  stGame game;
  for (int d = 0; d < deals; ++d) {
    shuffleCards(pool, rng);
    auto next = pool.begin();
    for (int s = 0; s < kSeats; ++s) {
      if (s == site) continue;
      base.hands[s].fill(0);
      for (int k = 0; k < base.left[s]; ++k) ++base.hands[s][*next++];
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      game = base;
      game.apply(candidates[i]);
      playOut(game, scratch);
      if (stats) ++stats->playouts;
      const int margin = game.result(site);
      total[i] += margin + (margin > 0 ? kWinBonus : margin < 0 ? -kWinBonus : 0);
    }
  }
  const auto best = std::max_element(total.begin(), total.end());
  return candidates[std::size_t(best - total.begin())];
}

}  // namespace game
