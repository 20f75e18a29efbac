// The quick policy works on counts of each code, so a turn costs a few passes
// over 54 counters and no allocation once the scratch lists have grown.
#include <algorithm>

#include "bot_plays.h"
#include "cards/legal_plays.h"
#include "game/deck.h"
#include "game/playout.h"
#include "game/seat_view.h"

namespace game {
namespace {

constexpr int kRanks = CHandShape::kRanks;
constexpr int kBreakGroup = CHandShape::kBreakGroup;
constexpr int kBreakBomb = CHandShape::kBreakBomb;
constexpr int kSpecialInPlainPlay = CHandShape::kSpecialInPlainPlay;
// Ranks weakest first; every weakest-first scan below relies on this order.
constexpr const std::array<std::int32_t, kRanks>& kStrengthOrder = cards::kRanksByStrength;
// Five-card leads are made of the ranks below the two strongest and the
// jokers: those win rounds on their own.
constexpr int kComboRanks = kRanks - 3;

struct stRankInfo {
  std::array<int, kRanks> size{};
  std::array<bool, kRanks> bomb{};
};

// Builds per-rank sizes and bomb flags from counts, with rankHoldsBomb weighing the size and the
// largest count of one code, as CHandShape does for lists.
stRankInfo rankInfo(const CardCounts& hand) {
  stRankInfo info;
  std::array<int, kRanks> most{};
  for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c) {
    info.size[cards::cardRank(c)] += hand[c];
    most[cards::cardRank(c)] = std::max<int>(most[cards::cardRank(c)], hand[c]);
  }
  for (int r = 0; r < kRanks; ++r) info.bomb[r] = cards::rankHoldsBomb(r, info.size[r], most[r]);
  return info;
}

// The cards of rank `r`, ascending.
int rankCards(const CardCounts& hand, int r, std::array<cards::CardCode, 16>& out) {
  int n = 0;
  for (cards::CardCode c = 4 * r; c < 4 * r + 4 && c <= cards::kMaxCard; ++c)
    for (int k = 0; k < hand[c] && n < 16; ++k) out[n++] = c;
  return n;
}

// Keeps the first offer of the lowest cost, since an equal later cost does not replace it. n stays
// 0 until something is offered.
struct stChoice {
  int cost = 1 << 30;
  std::array<cards::CardCode, 16> cards{};
  int n = 0;

  void offer(int c, std::initializer_list<cards::CardCode> list) {
    if (c >= cost) return;
    cost = c;
    n = 0;
    for (cards::CardCode code : list) cards[n++] = code;
  }
};

// The weakest whole group of exactly `size` cards, other than rank `skip`,
// below the strong ranks; its rank, or -1.
int weakestGroup(const CardCounts& hand, const stRankInfo& info, int size, int skip,
                 bool keepSpecial) {
  // Scans the first kComboRanks ranks weakest first. It skips skip, bomb ranks, ranks not holding
  // exactly size cards, and the special card's rank while that card is kept and held.
  for (int i = 0; i < kComboRanks; ++i) {
    const int r = kStrengthOrder[std::size_t(i)];
    if (r == skip || info.bomb[r] || info.size[r] != size) continue;
    if (keepSpecial && r == cards::cardRank(cards::kSpecialCard) && hand[cards::kSpecialCard] > 0)
      continue;
    return r;
  }
  return -1;
}

void appendRank(const CardCounts& hand, int r, cards::CardList& out) {
  std::array<cards::CardCode, 16> cards;
  out.insert(out.end(), cards.begin(), cards.begin() + rankCards(hand, r, cards));
}

// Sheds many cards in one lead: a run of four or more whole pairs from the
// weakest group `r` when it is a pair, else the weakest whole triple with the
// weakest whole pair. False when the hand holds neither.
bool leadCombination(const CardCounts& hand, const stRankInfo& info, int r, int n, bool keepSpecial,
                     cards::CardList& out) {
  // A rank fits a pair run when it is at most kTopRunRank, holds exactly two cards, is no bomb,
  // and is not the kept special card's rank.
  auto pairRank = [&](int k) {
    return k <= cards::kTopRunRank && info.size[k] == 2 && !info.bomb[k] &&
           !(keepSpecial && k == cards::cardRank(cards::kSpecialCard) &&
             hand[cards::kSpecialCard] > 0);
  };
  // For a pair at rank r, extends upward through fitting ranks. Pairs at ranks 3, 4, 5 and 6 give
  // end 6, four ranks, led if that reaches kShortestPairRun and classifyPlay accepts it.
  if (n == 2) {
    int end = r;
    while (pairRank(end + 1)) ++end;
    if (end - r + 1 >= cards::kShortestPairRun) {
      out.clear();
      for (int k = r; k <= end; ++k) appendRank(hand, k, out);
      if (cards::classifyPlay(out).kind == cards::PLAY_PAIR_RUN) return true;
    }
  }
  // Otherwise tries the weakest whole triple with the weakest whole pair of another rank; a
  // missing triple or pair gives false.
  const int triple = weakestGroup(hand, info, 3, -1, keepSpecial);
  const int pair = triple < 0 ? -1 : weakestGroup(hand, info, 2, triple, keepSpecial);
  if (pair < 0) return false;
  out.clear();
  appendRank(hand, triple, out);
  appendRank(hand, pair, out);
  // Sorted because the pair's codes may come before the triple's.
  cards::sortCards(out);
  return cards::classifyPlay(out).kind == cards::PLAY_TRIPLE_WITH_PAIR;
}

// Leads the weakest rank that forms a legal non-bomb play as a whole, or, with combos on, a
// combination starting from it.
void lead(const stGame& g, const stRankInfo& info, bool combos, cards::CardList& out) {
  const CardCounts& hand = g.hands[g.turn];
  const bool keepSpecial = g.left[g.turn] > 3;
  std::array<cards::CardCode, 16> cards;
  for (int r : kStrengthOrder) {
    int n = rankCards(hand, r, cards);
    // When the rank's last card is the kept special card, it is trimmed. A rank of two with the
    // special card then leads the other card alone, and a rank of only the special card is
    // skipped.
    if (keepSpecial && r == cards::cardRank(cards::kSpecialCard) && n > 1 &&
        cards[n - 1] == cards::kSpecialCard)
      --n;
    if (n == 0 || (keepSpecial && n == 1 && cards[0] == cards::kSpecialCard) || info.bomb[r])
      continue;
    const cards::stPlayType type =
        cards::classifyPlay(std::span<const cards::CardCode>(cards.data(), n));
    // Unclassifiable groups and bombs move on to the next rank.
    if (type.kind == cards::PLAY_NONE || cards::isBomb(type.kind)) continue;
    if (combos && leadCombination(hand, info, r, n, keepSpecial, out)) return;
    out.assign(cards.begin(), cards.begin() + n);
    return;
  }
  // Only bombs, the special card and unpaired jokers are left.
  for (int r : kStrengthOrder)
    if (!info.bomb[r] && rankCards(hand, r, cards) > 0 && cards[0] != cards::kSpecialCard) {
      // Leads the lowest card of the first non-bomb rank whose lowest card is not the special
      // card.
      out.assign(1, cards[0]);
      return;
    }
  for (int r : kStrengthOrder)
    if (info.bomb[r]) {
      // Failing that, leads the whole of the weakest bomb rank.
      out.assign(cards.begin(), cards.begin() + rankCards(hand, r, cards));
      return;
    }
  for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c)
    if (hand[c] > 0) {
      // Last resort: the lowest code held, which may be the special card.
      out.assign(1, c);
      return;
    }
}

}  // namespace

// Each quickPlay result is applied until apply ends the game; scratch is reused across turns.
void playOut(stGame& game, cards::CardList& scratch, QuickStyle style) {
  while (!game.over) {
    quickPlay(game, scratch, style);
    game.apply(scratch);
  }
}

void quickPlay(const stGame& g, cards::CardList& out, QuickStyle style) {
  out.clear();
  const bool combos = style == QuickStyle::kCombinations;
  const int me = g.turn;
  const CardCounts& hand = g.hands[me];
  const int n = g.left[me];
  // With twelve cards or fewer, going out in one play is tried first.
  if (n <= 12) {
    appendCards(hand, out);
    if (cards::classifyPlay(out).kind != cards::PLAY_NONE && follows(g.toBeat, out)) return;
    out.clear();
  }
  const stRankInfo info = rankInfo(hand);
  if (g.leading()) return lead(g, info, combos, out);
  // Passes against a top-strength play and over the partner's play.
  if (g.toBeatType.strength == cards::kTopStrength || g.lastPlayer == cards::partnerOf(me)) return;

  // Uses the same thresholds as the normal level: worthIt opens the special card and bombs, and
  // limit refuses splitting a bomb rank above eight cards.
  const bool worthIt = g.roundScore >= 15 || g.left[g.lastPlayer] <= 5 || n <= 10;
  const int limit = n <= 8 ? (1 << 30) : kBreakBomb;
  const int beat = g.toBeatType.strength;
  // Charges only when the rank keeps cards after the play. Using 2 of a non-bomb rank of 3 costs
  // 12; using all of it costs nothing.
  auto breakCost = [&](int r, int used) {
    return info.size[r] > used ? (info.bomb[r] ? kBreakBomb : kBreakGroup) : 0;
  };
  stChoice best;
  std::array<cards::CardCode, 16> cards;
  switch (g.toBeatType.kind) {
    case cards::PLAY_SINGLE:
      for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c) {
        // Offers each held code stronger than the play to beat, and the special card only when
        // worthIt.
        if (hand[c] == 0 || cards::cardStrength(c) <= beat) continue;
        if (c == cards::kSpecialCard && !worthIt) continue;
        const int cost = cards::cardStrength(c) + breakCost(cards::cardRank(c), 1);
        if (cost < limit) best.offer(cost, {c});
      }
      break;
    case cards::PLAY_PAIR:
      for (int r = 0; r < kRanks; ++r) {
        const int size = rankCards(hand, r, cards);
        for (int i = 0; i < size; ++i)
          for (int j = i + 1; j < size; ++j) {
            // Tries every pair of positions in the rank's ascending cards. For a fixed i, a j
            // equal to the card before it repeats a pair just tried and is skipped.
            if (j > i + 1 && cards[j] == cards[j - 1]) continue;
            const cards::CardCode pair[2] = {cards[i], cards[j]};
            const cards::stPlayType type = cards::classifyPlay(pair);
            if (type.kind != cards::PLAY_PAIR || type.strength <= beat) continue;
            if (type.strength == cards::kTopStrength && !worthIt) continue;
            int cost = type.strength + breakCost(r, 2);
            // A plain pair whose second card is the special card pays kSpecialInPlainPlay.
            if (type.strength != cards::kTopStrength && pair[1] == cards::kSpecialCard)
              cost += kSpecialInPlainPlay;
            if (cost < limit) best.offer(cost, {pair[0], pair[1]});
          }
      }
      break;
    case cards::PLAY_TRIPLE:
      for (int r = 0; r < kRanks; ++r) {
        const int size = rankCards(hand, r, cards);
        // Takes the rank's two lowest cards and the first later card that makes a triple stronger
        // than the play to beat, then stops for that rank.
        for (int j = 2; j < size; ++j) {
          const cards::CardCode triple[3] = {cards[0], cards[1], cards[j]};
          const cards::stPlayType type = cards::classifyPlay(triple);
          if (type.kind != cards::PLAY_TRIPLE || type.strength <= beat) continue;
          int cost = type.strength + breakCost(r, 3);
          if (triple[2] == cards::kSpecialCard) cost += kSpecialInPlainPlay;
          if (cost < limit) best.offer(cost, {triple[0], triple[1], triple[2]});
          break;
        }
      }
      break;
    case cards::PLAY_TRIPLE_WITH_PAIR: {
      if (!combos) break;
      std::array<cards::CardCode, 16> pair;
      for (int r = 0; r < kRanks; ++r) {
        const int size = rankCards(hand, r, cards);
        if (size < 3) continue;
        const cards::CardCode top = cards[size - 1];
        // The triple's strength is judged by the rank's highest card, using cardPlainStrength.
        if (cards::cardPlainStrength(top) <= beat) continue;
        // The cheapest pair of another rank: the weakest, breaking the least.
        int pairRank = -1, pairCost = 1 << 30;
        // The pair's cost is its position in strength order plus its break charge. A whole pair at
        // position 3 costs 3 and beats a pair at position 1 split from a group of three, which
        // costs 13.
        for (int i = 0; i < kRanks; ++i) {
          const int q = kStrengthOrder[std::size_t(i)];
          if (q != r && info.size[q] >= 2 && i + breakCost(q, 2) < pairCost)
            pairRank = q, pairCost = i + breakCost(q, 2);
        }
        if (pairRank < 0) continue;
        int cost = cards::cardPlainStrength(top) + breakCost(r, 3) + pairCost;
        if (top == cards::kSpecialCard) cost += kSpecialInPlainPlay;
        rankCards(hand, pairRank, pair);
        // The pair uses the two lowest codes of its rank.
        if (cost < limit) best.offer(cost, {cards[0], cards[1], top, pair[0], pair[1]});
      }
      break;
    }
    case cards::PLAY_PAIR_RUN:
    case cards::PLAY_TRIPLE_RUN: {
      if (!combos) break;
      cards::CardList list;
      appendCards(hand, list);
      // Runs take the first non-bomb legal play in the enumerator's order, with no cost or limit
      // applied.
      for (const cards::CardList& play : cards::legalPlays(list, g.toBeat)) {
        if (cards::isBomb(cards::classifyPlay(play).kind)) continue;
        out = play;
        return;
      }
      break;
    }
    default:
      break;
  }
  if (best.n > 0) {
    out.assign(best.cards.begin(), best.cards.begin() + best.n);
    // Other kinds are returned as offered. A triple with pair is sorted, rechecked, and dropped if
    // it cannot follow.
    if (g.toBeatType.kind != cards::PLAY_TRIPLE_WITH_PAIR) return;
    // The pair's codes may sort before the triple's.
    cards::sortCards(out);
    if (follows(g.toBeat, out)) return;
    out.clear();
  }
  // No bomb is tried unless worthIt, and the result then stays the pass.
  if (!worthIt) return;
  // The weakest bomb that follows: fewest cards, then the weakest rank.
  for (std::size_t length = 4; length <= 16 && out.empty(); ++length)
    for (int r : kStrengthOrder) {
      // Bombs are tried shortest first, from four cards up, and within a length weakest rank
      // first.
      if (!info.bomb[r] || info.size[r] < int(length)) continue;
      rankCards(hand, r, cards);
      // Takes the rank's lowest length cards. If they cannot follow, it swaps the last for the
      // rank's highest card and tries once more.
      out.assign(cards.begin(), cards.begin() + length);
      if (follows(g.toBeat, out)) return;
      out.back() = cards[info.size[r] - 1];
      if (follows(g.toBeat, out)) return;
      out.clear();
    }
}

}  // namespace game
