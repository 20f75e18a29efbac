// The normal level, and what every level shares. The normal player beats
// with the cheapest follow, keeps bombs and the special card back for rounds
// worth them, and leads its weakest whole rank.
#include "game/bot.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "bot_plays.h"
#include "cards/legal_plays.h"
#include "seed_mix.h"

namespace game {
namespace {

// One candidate play with its classification and the cost CHandShape charges for it. split builds
// these, cheapest ranks them by cost and weakest ranks them by which one beats which.
struct stCandidate {
  cards::CardList cards;
  cards::stPlayType type;
  int cost = 0;
};

// The weakest bomb, preferring one that does not break a bigger one apart.
const stCandidate* weakest(const std::vector<stCandidate>& bombs) {
  const stCandidate* best = nullptr;
  for (const stCandidate& c : bombs) {
    if (!best) {
      best = &c;
      continue;
    }
    // A split bomb rank alone adds kBreakBomb to a cost, so a cost below it marks a bomb taken
    // whole. A whole bomb always displaces a broken one, whatever their strengths.
    const bool whole = c.cost < CHandShape::kBreakBomb;
    const bool bestWhole = best->cost < CHandShape::kBreakBomb;
    if (whole != bestWhole) {
      if (whole) best = &c;
    } else if (follows(c.cards, best->cards)) {
      best = &c;  // the current best beats it
    }
  }
  return best;
}

// Returns the lowest cost strictly below maxCost, and ties keep the earlier entry, so list order
// decides. Costs 12, 5, 5 with maxCost 10 give the first 5. An empty list, or no cost under the
// cap, gives null.
const stCandidate* cheapest(const std::vector<stCandidate>& list, int maxCost) {
  const stCandidate* best = nullptr;
  for (const stCandidate& c : list)
    if (c.cost < maxCost && (!best || c.cost < best->cost)) best = &c;
  return best;
}

bool oneRank(const cards::CardList& cards) {
  return std::all_of(cards.begin(), cards.end(), [&](cards::CardCode c) {
    return cards::cardRank(c) == cards::cardRank(cards.front());
  });
}

// Candidates split into plain plays and bombs; plays of top strength (the
// special card) only when `topAllowed`.
void split(const std::vector<cards::CardList>& plays, const CHandShape& shape, bool topAllowed,
           std::vector<stCandidate>& plain, std::vector<stCandidate>& bombs) {
  for (const cards::CardList& cards : plays) {
    const cards::stPlayType type = cards::classifyPlay(cards);
    if (type.strength == cards::kTopStrength && !topAllowed) continue;
    stCandidate c{cards, type, shape.cost(cards, type)};
    (cards::isBomb(type.kind) ? bombs : plain).push_back(std::move(c));
  }
}

// Leads the cheapest play that is an entire rank of the hand. Failing that, it leads a single that
// splits no bomb rank, then the weakest bomb, then the lowest code.
cards::CardList lead(const cards::CardList& hand, const CHandShape& shape) {
  // The special card waits for a round worth it, unless the hand is nearly out.
  const bool keepSpecial = hand.size() > 3;
  std::vector<cards::CardList> plays = candidatePlays(hand, {});
  std::vector<cards::CardList> whole;
  for (const cards::CardList& play : plays) {
    const int rank = cards::cardRank(play.front());
    // While the special card is kept back, its copies are subtracted from its rank's size so that
    // the rest of the rank counts as whole. With three cards of that rank, one of them special, a
    // pair of the other two passes (2 == 3 - 1), and any group holding the special card is
    // refused.
    const int special = keepSpecial && rank == cards::cardRank(cards::kSpecialCard)
                            ? int(std::count(hand.begin(), hand.end(), cards::kSpecialCard))
                            : 0;
    const bool holdsSpecial = std::count(play.begin(), play.end(), cards::kSpecialCard) > 0;
    if (oneRank(play) && int(play.size()) == shape.size(rank) - special &&
        !(special && holdsSpecial))
      whole.push_back(play);
  }
  std::vector<stCandidate> plain, bombs;
  // Top-strength plays join only once the hand is down to three cards.
  split(whole, shape, !keepSpecial, plain, bombs);
  // 1 << 30 acts as no cap.
  if (const stCandidate* c = cheapest(plain, 1 << 30)) return c->cards;
  // Only bombs, the special card and unplayable groups (a black and a red
  // joker) are left: a single from those groups first, the weakest bomb last.
  std::vector<cards::CardList> singles;
  for (const cards::CardList& play : plays)
    if (play.size() == 1) singles.push_back(play);
  std::vector<stCandidate> ones, unused;
  split(singles, shape, !keepSpecial, ones, unused);
  // A single below kBreakBomb may split an ordinary group but never a bomb rank.
  if (const stCandidate* c = cheapest(ones, CHandShape::kBreakBomb)) return c->cards;
  bombs.clear();
  // Every play is split again with top strength allowed, so bombs of any strength are in reach.
  split(plays, shape, true, unused, bombs);
  if (const stCandidate* b = weakest(bombs)) return b->cards;
  // Reached only when nothing above qualified; it leads the lowest code held.
  return automaticPlay(hand, true);
}

}  // namespace

// Each level's name is compared exactly, so a difference in case or spacing gives nullopt.
std::optional<BotLevel> parseBotLevel(std::string_view name) {
  for (BotLevel level : {BotLevel::kEasy, BotLevel::kNormal, BotLevel::kHard, BotLevel::kExpert})
    if (name == botLevelName(level)) return level;
  return std::nullopt;
}

// The final return covers values outside the four enumerators.
const char* botLevelName(BotLevel level) {
  switch (level) {
    case BotLevel::kEasy:
      return "easy";
    case BotLevel::kNormal:
      return "normal";
    case BotLevel::kHard:
      return "hard";
    case BotLevel::kExpert:
      return "expert";
  }
  return "normal";
}

// kNormal, and any value outside the enum, go to the normal player.
cards::CardList choosePlay(BotLevel level, const stBotView& view, const stBotOptions& options) {
  switch (level) {
    case BotLevel::kEasy:
      return chooseEasyPlay(view);
    case BotLevel::kHard:
      return chooseHardPlay(view, options);
    case BotLevel::kExpert:
      return chooseExpertPlay(view, options);
    case BotLevel::kNormal:
      break;
  }
  return chooseBotPlay(view);
}

std::vector<cards::CardList> candidatePlays(const cards::CardList& hand,
                                            const cards::CardList& previous) {
  std::vector<cards::CardList> plays = cards::legalPlays(hand, previous);
  // Sorting by code sequence makes the order, and so every first-found tie, independent of the
  // enumerator.
  std::sort(plays.begin(), plays.end());
  return plays;
}

std::vector<cards::CardList> shortlist(const stBotView& view, const cards::CardList& hand,
                                       std::size_t most, std::size_t perKind) {
  std::vector<cards::CardList> out;
  auto add = [&](const cards::CardList& play) {
    if (out.size() < most && std::find(out.begin(), out.end(), play) == out.end())
      out.push_back(play);
  };
  add(chooseBotPlay(view));
  // The pass is offered only when following. If the normal choice already was the pass, add skips
  // the repeat.
  if (!view.toBeat.empty()) add({});

  const CHandShape shape(hand);
  // Sorting these tuples orders plays by cost, then kind, then size, then the codes themselves.
  std::vector<std::tuple<int, int, std::size_t, cards::CardList>> ranked;  // cost, kind, size, play
  for (cards::CardList& play : candidatePlays(hand, view.toBeat)) {
    const cards::stPlayType type = cards::classifyPlay(play);
    ranked.emplace_back(shape.cost(play, type), type.kind, play.size(), std::move(play));
  }
  std::sort(ranked.begin(), ranked.end());
  // taken counts each play per kind and size even when add refuses it as a duplicate or for the
  // cap. With perKind 2 and three singles costing 3, 5 and 7, only the first two are offered.
  std::map<std::pair<int, std::size_t>, std::size_t> taken;
  for (const auto& [cost, kind, size, play] : ranked)
    if (taken[{kind, size}]++ < perKind) add(play);
  return out;
}

// The same table seed and the same view give the same value. Hand codes are mixed in order, so
// reordering the hand changes the seed.
std::uint64_t viewSeed(const stBotView& view, std::uint64_t seed) {
  std::uint64_t h = mixSeed(seed, std::uint64_t(view.site + 1));
  for (cards::CardCode c : view.hand) h = mixSeed(h, std::uint64_t(c));
  h = mixSeed(h, view.played.size());
  for (cards::CardCode c : view.toBeat) h = mixSeed(h, std::uint64_t(c));
  return h;
}

// Works on copies, so whatever canFollow does with its arguments leaves the caller's lists as they
// were.
bool follows(const cards::CardList& previous, const cards::CardList& play) {
  cards::CardList p = previous, n = play;
  return cards::canFollow(p, n);
}

// Counts cards per rank and the largest count of any one code in each rank, skipping invalid
// codes. Three copies of one code give most 3 for their rank, which rankHoldsBomb weighs with the
// rank's size.
CHandShape::CHandShape(const cards::CardList& hand) {
  std::array<int, cards::kDeckSize> count{};
  std::array<int, kRanks> most{};
  for (cards::CardCode c : hand) {
    if (!cards::isValidCard(c)) continue;
    ++size_[cards::cardRank(c)];
    most[cards::cardRank(c)] = std::max(most[cards::cardRank(c)], ++count[c]);
  }
  for (int r = 0; r < kRanks; ++r) bomb_[r] = cards::rankHoldsBomb(r, size_[r], most[r]);
}

// The cost is the play's strength plus, for each rank the play uses only in part, a bomb or group
// charge; using none or all of a rank adds nothing. A single taken from a non-bomb rank of two
// cards costs its strength + 12.
int CHandShape::cost(const cards::CardList& play, const cards::stPlayType& type) const {
  std::array<int, kRanks> used{};
  for (cards::CardCode c : play) ++used[cards::cardRank(c)];
  int cost = type.strength;
  for (int r = 0; r < kRanks; ++r) {
    if (used[r] == 0 || used[r] == size_[r]) continue;
    cost += bomb_[r] ? kBreakBomb : kBreakGroup;
  }
  if (type.strength != cards::kTopStrength &&
      std::find(play.begin(), play.end(), cards::kSpecialCard) != play.end())
    cost += kSpecialInPlainPlay;
  return cost;
}

// Passes when following or when the hand is empty. Otherwise it leads the lowest code by code
// value, not by strength.
cards::CardList automaticPlay(const cards::CardList& hand, bool leading) {
  if (!leading || hand.empty()) return {};
  return {*std::min_element(hand.begin(), hand.end())};
}

cards::CardList chooseBotPlay(const stBotView& view) {
  cards::CardList all = view.hand;
  cards::sortCards(all);
  // The hand is sorted so that the whole-hand check classifies it in order.
  if (all.empty()) return {};
  // Going out in one play beats every other consideration.
  if (cards::classifyPlay(all).kind != cards::PLAY_NONE && follows(view.toBeat, all)) return all;

  const CHandShape shape(all);
  // Leading has nothing to beat, so lead() picks from the sorted hand's shape alone.
  if (view.toBeat.empty()) return lead(all, shape);
  // Passes whenever view.partnerPlayed is set.
  if (view.partnerPlayed) return {};

  // worthIt unlocks top-strength plays and bombs. It holds for a round of 15 points or more,
  // view.playerLeft at most 5, or this hand at ten cards or fewer.
  const bool worthIt = view.roundScore >= 15 || view.playerLeft <= 5 || all.size() <= 10;
  std::vector<stCandidate> plain, bombs;
  split(candidatePlays(all, view.toBeat), shape, worthIt, plain, bombs);
  // Breaking a bomb for an ordinary play is a last resort near the end.
  const int limit = all.size() <= 8 ? (1 << 30) : CHandShape::kBreakBomb;
  if (const stCandidate* c = cheapest(plain, limit)) return c->cards;
  // Without worthIt, or with no bomb, the result is the pass.
  if (worthIt)
    if (const stCandidate* b = weakest(bombs)) return b->cards;
  return {};
}

}  // namespace game
