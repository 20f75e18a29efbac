// Playouts work on counts of each code, so a turn costs a few passes over 54
// counters and no allocation once the scratch lists have grown.
#include "server/playout.h"

#include <algorithm>

namespace server {
namespace {

// Ranks run 0 to 13, with codes 4 × rank + suit, as rankCards reads them.
constexpr int kRanks = 14;
constexpr int kJokerRank = 13;
// The cost added for taking cards out of a larger group of one rank. kBreakBomb is added instead
// when that rank is a bomb, and it is also the cost ceiling while more than 8 cards are held.
constexpr int kBreakGroup = 12;
constexpr int kBreakBomb = 10000;
// Spending the special card inside a plain play throws its top strength away.
constexpr int kSpecialInPlainPlay = 30;

// Ranks from the weakest to the strongest.
constexpr std::array<int, kRanks> kStrengthOrder{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1, 13};

// Points still in a hand: 5 for each card at codes 16 to 19, and 10 for each at 36 to 39 and 48 to
// 51, with counts above one included.
int points(const CardCounts& hand) {
  int p = 0;
  for (int suit = 0; suit < 4; ++suit)
    p += 5 * hand[16 + suit] + 10 * (hand[36 + suit] + hand[48 + suit]);
  return p;
}

// The next seat after `site` in index order that still has cards, wrapping round; `site` itself
// only when no other seat has cards, and -1 when none do. With site 3 and left {0,5,0,0}, seat 0
// is skipped and seat 1 returned.
int nextActive(const stPlayout& g, int site) {
  for (int k = 1; k <= kSeats; ++k)
    if (g.left[(site + k) % kSeats] > 0) return (site + k) % kSeats;
  return -1;
}

struct stRankInfo {
  std::array<int, kRanks> size{};
  std::array<bool, kRanks> bomb{};
};

// A rank is a bomb with four or more cards (except the joker rank) or with three or more of one
// code; `size` counts every card of the rank.
stRankInfo rankInfo(const CardCounts& hand) {
  stRankInfo info;
  std::array<int, kRanks> most{};
  for (CardCode c = kMinCard; c <= kMaxCard; ++c) {
    info.size[cardRank(c)] += hand[c];
    most[cardRank(c)] = std::max<int>(most[cardRank(c)], hand[c]);
  }
  for (int r = 0; r < kRanks; ++r)
    info.bomb[r] = (r != kJokerRank && info.size[r] >= 4) || most[r] >= 3;
  return info;
}

// The cards of rank `r`, ascending.
int rankCards(const CardCounts& hand, int r, std::array<CardCode, 16>& out) {
  int n = 0;
  for (CardCode c = 4 * r; c < 4 * r + 4 && c <= kMaxCard; ++c)
    for (int k = 0; k < hand[c] && n < 16; ++k) out[n++] = c;
  return n;
}

bool follows(const CardList& previous, const CardList& play) {
  CardList p = previous, n = play;
  return canFollow(p, n);
}

// Keeps the cheapest offer; at equal cost the first one stays, because offer() needs a strictly
// lower cost.
struct stChoice {
  int cost = 1 << 30;
  std::array<CardCode, 16> cards{};
  int n = 0;

  void offer(int c, std::initializer_list<CardCode> list) {
    if (c >= cost) return;
    cost = c;
    n = 0;
    for (CardCode code : list) cards[n++] = code;
  }
};

// Leads the whole group of the weakest rank that forms a plain play, never a bomb's cards. With
// more than three cards left, the special card is held back, dropped when it sits last in its
// rank's list.
void lead(const stPlayout& g, const stRankInfo& info, CardList& out) {
  const CardCounts& hand = g.hands[g.turn];
  const bool keepSpecial = g.left[g.turn] > 3;
  std::array<CardCode, 16> cards;
  for (int r : kStrengthOrder) {
    int n = rankCards(hand, r, cards);
    if (keepSpecial && r == cardRank(kSpecialCard) && n > 1 && cards[n - 1] == kSpecialCard) --n;
    if (n == 0 || (keepSpecial && n == 1 && cards[0] == kSpecialCard) || info.bomb[r]) continue;
    const stPlayType type = classifyPlay(std::span<const CardCode>(cards.data(), n));
    if (type.kind == PLAY_NONE || isBomb(type.kind)) continue;
    out.assign(cards.begin(), cards.begin() + n);
    return;
  }
  // Only bombs, the special card and unpaired jokers are left.
  for (int r : kStrengthOrder)
    if (!info.bomb[r] && rankCards(hand, r, cards) > 0 && cards[0] != kSpecialCard) {
      out.assign(1, cards[0]);
      return;
    }
  for (int r : kStrengthOrder)
    if (info.bomb[r]) {
      out.assign(cards.begin(), cards.begin() + rankCards(hand, r, cards));
      return;
    }
  for (CardCode c = kMinCard; c <= kMaxCard; ++c)
    if (hand[c] > 0) {
      out.assign(1, c);
      return;
    }
}

}  // namespace

CardCounts countCards(const CardList& cards) {
  CardCounts counts{};
  for (CardCode c : cards)
    if (isValidCard(c)) ++counts[c];
  return counts;
}

void appendCards(const CardCounts& counts, CardList& out) {
  for (CardCode c = kMinCard; c <= kMaxCard; ++c) out.insert(out.end(), counts[c], c);
}

void stPlayout::apply(const CardList& cards) {
  const int site = turn;
  if (cards.empty()) {
    // A pass. Once every seat that still had cards at the last play has passed, the last player's
    // side takes the round's points and leads, or the partner leads if the last player is out. If
    // seat 1 played its last card, the lead goes to seat 3.
    if (++passes >= passesNeeded) {
      const int winner = lastPlayer;
      sideScore[winner % 2] += roundScore;
      roundScore = 0;
      toBeat.clear();
      toBeatType = {};
      turn = left[winner] == 0 ? (winner + 2) % kSeats : winner;
    } else {
      turn = nextActive(*this, site);
    }
    return;
  }
  for (CardCode c : cards) --hands[site][c];
  left[site] -= int(cards.size());
  toBeat = cards;
  toBeatType = classifyPlay(cards);
  lastPlayer = site;
  passes = 0;
  // Recounted at each play, so seats with no cards left need not pass.
  passesNeeded = 0;
  for (int other = 0; other < kSeats; ++other)
    if (other != site && left[other] > 0) ++passesNeeded;
  roundScore += cardPoints(cards);
  const int side = site % 2;
  // `side` is 0 or 1, so this checks seats 0 and 2 or seats 1 and 3; the side that goes out first
  // also takes every point left in all hands.
  if (left[side] == 0 && left[side + 2] == 0) {
    over = true;
    sideScore[side] += roundScore;
    roundScore = 0;
    for (const CardCounts& hand : hands) sideScore[side] += points(hand);
    return;
  }
  turn = nextActive(*this, site);
}

// Plays quickPlay turns until a side is out, reusing `scratch` so no turn allocates.
void stPlayout::playOut(CardList& scratch) {
  while (!over) {
    quickPlay(*this, scratch);
    apply(scratch);
  }
}

void quickPlay(const stPlayout& g, CardList& out) {
  out.clear();
  const int me = g.turn;
  const CardCounts& hand = g.hands[me];
  const int n = g.left[me];
  // With 12 cards or fewer, the whole hand goes down at once when it is one play that follows.
  if (n <= 12) {
    appendCards(hand, out);
    if (classifyPlay(out).kind != PLAY_NONE && follows(g.toBeat, out)) return;
    out.clear();
  }
  const stRankInfo info = rankInfo(hand);
  if (g.leading()) return lead(g, info, out);
  // Passes on a play of top strength and on the partner's play.
  if (g.toBeatType.strength == kTopStrength || g.lastPlayer == (me + 2) % kSeats) return;

  // Spending strength is worth it when the round holds 15 points or more, the last player has 5
  // cards or fewer, or this seat has 10 or fewer.
  const bool worthIt = g.roundScore >= 15 || g.left[g.lastPlayer] <= 5 || n <= 10;
  // With more than 8 cards, breaking a bomb costs its strength plus kBreakBomb, which reaches the
  // limit for any strength of zero or more, so such a play is not offered.
  const int limit = n <= 8 ? (1 << 30) : kBreakBomb;
  const int beat = g.toBeatType.strength;
  auto breakCost = [&](int r, int used) {
    return info.size[r] > used ? (info.bomb[r] ? kBreakBomb : kBreakGroup) : 0;
  };
  stChoice best;
  std::array<CardCode, 16> cards;
  switch (g.toBeatType.kind) {
    case PLAY_SINGLE:
      for (CardCode c = kMinCard; c <= kMaxCard; ++c) {
        if (hand[c] == 0 || cardStrength(c) <= beat) continue;
        if (c == kSpecialCard && !worthIt) continue;
        const int cost = cardStrength(c) + breakCost(cardRank(c), 1);
        if (cost < limit) best.offer(cost, {c});
      }
      break;
    case PLAY_PAIR:
      for (int r = 0; r < kRanks; ++r) {
        const int size = rankCards(hand, r, cards);
        for (int i = 0; i < size; ++i)
          for (int j = i + 1; j < size; ++j) {
            // Skips a second copy of the same code as a partner for cards[i], since that pair was
            // already tried.
            if (j > i + 1 && cards[j] == cards[j - 1]) continue;
            const CardCode pair[2] = {cards[i], cards[j]};
            const stPlayType type = classifyPlay(pair);
            if (type.kind != PLAY_PAIR || type.strength <= beat) continue;
            if (type.strength == kTopStrength && !worthIt) continue;
            int cost = type.strength + breakCost(r, 2);
            if (type.strength != kTopStrength && pair[1] == kSpecialCard)
              cost += kSpecialInPlainPlay;
            if (cost < limit) best.offer(cost, {pair[0], pair[1]});
          }
      }
      break;
    case PLAY_TRIPLE:
      for (int r = 0; r < kRanks; ++r) {
        const int size = rankCards(hand, r, cards);
        for (int j = 2; j < size; ++j) {
          const CardCode triple[3] = {cards[0], cards[1], cards[j]};
          const stPlayType type = classifyPlay(triple);
          if (type.kind != PLAY_TRIPLE || type.strength <= beat) continue;
          int cost = type.strength + breakCost(r, 3);
          if (triple[2] == kSpecialCard) cost += kSpecialInPlainPlay;
          if (cost < limit) best.offer(cost, {triple[0], triple[1], triple[2]});
          // Stops at the first third card that makes a triple beating `beat`, keeping cards[0] and
          // cards[1].
          break;
        }
      }
      break;
    default:
      break;
  }
  if (best.n > 0) {
    out.assign(best.cards.begin(), best.cards.begin() + best.n);
    return;
  }
  if (!worthIt) return;
  // The weakest bomb that follows: fewest cards, then the weakest rank.
  for (std::size_t length = 4; length <= 16 && out.empty(); ++length)
    for (int r : kStrengthOrder) {
      if (!info.bomb[r] || info.size[r] < int(length)) continue;
      rankCards(hand, r, cards);
      // Tries the rank's lowest `length` cards, then the same with the rank's highest card swapped
      // in last.
      out.assign(cards.begin(), cards.begin() + length);
      if (follows(g.toBeat, out)) return;
      out.back() = cards[info.size[r] - 1];
      if (follows(g.toBeat, out)) return;
      out.clear();
    }
}

stBotView botViewOf(const stPlayout& game, const CardList& played) {
  stBotView v;
  const int site = game.turn;
  appendCards(game.hands[site], v.hand);
  v.toBeat = game.toBeat;
  v.partnerPlayed = !game.leading() && game.lastPlayer == (site + 2) % kSeats;
  v.roundScore = game.roundScore;
  // When leading, the view shows a full hand for the player to beat, no last player and no passes.
  v.playerLeft = game.leading() ? kHandSize : game.left[game.lastPlayer];
  v.site = site;
  v.lastPlayer = game.leading() ? -1 : game.lastPlayer;
  v.passes = game.leading() ? 0 : game.passes;
  v.cardsLeft = game.left;
  v.played = played;
  v.sideScore = game.sideScore;
  return v;
}

stBotTurn turnRecord(const stPlayout& game, const CardList& cards) {
  const int last = game.leading() ? -1 : game.lastPlayer;
  return {game.turn, cards,           game.toBeat,
          last,      game.roundScore, last >= 0 ? game.left[std::size_t(last)] : kHandSize};
}

}  // namespace server
