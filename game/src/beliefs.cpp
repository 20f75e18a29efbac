// The clues are the passes and plain follows of the other seats against an
// opponent's single, pair or triple: the plays every level answers with its
// cheapest beater, so they say most about what a hand held.
#include "game/beliefs.h"

#include <algorithm>
#include <climits>

namespace game {
namespace {

constexpr int kRanks = cards::kRankCount;

// How much less likely a turn is when the hand could have done the usual thing.
constexpr double kPassedOnWholeWorth = 0.12;
// The factors multiply. A pass is least likely when a whole rank could have beaten, and lower
// still when the round was worth taking.
constexpr double kPassedOnWhole = 0.35;
constexpr double kPassedOnBrokenWorth = 0.45;
constexpr double kPassedOnBroken = 0.75;
constexpr double kPassedHoldingBomb = 0.6;
constexpr double kBrokeGroupNeedlessly = 0.3;
constexpr double kSkippedCheaperWhole = 0.6;

// Per rank: how many cards, and whether they form a bomb. `total` counts the whole hand.
struct stShape {
  std::array<int, kRanks> size{};
  std::array<bool, kRanks> bomb{};
  int total = 0;
};

// A rank is a bomb by `rankHoldsBomb`, which gets the rank's size and the most copies of any one
// code in it.
stShape shapeOf(const CardCounts& hand) {
  stShape s;
  std::array<int, kRanks> most{};
  for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c) {
    s.size[cards::cardRank(c)] += hand[c];
    most[cards::cardRank(c)] = std::max<int>(most[cards::cardRank(c)], hand[c]);
    s.total += hand[c];
  }
  for (int r = 0; r < kRanks; ++r) s.bomb[r] = cards::rankHoldsBomb(r, s.size[r], most[r]);
  return s;
}

// The plain plays of `kind` that beat `beat`, the special card left out:
// the weakest that takes a whole rank, and whether any breaks a group.
struct stBeaters {
  int weakestWhole = INT_MAX;
  bool broken = false;
};

// A bomb rank is never counted as a beater, and the cards of a rank are collected in ascending
// code. Example: three cards of a rank facing a pair make size 3, above `need`, so a beating top
// two sets `broken`. The rank counts as whole only when its size equals `need`.
stBeaters beaters(const CardCounts& hand, const stShape& shape, cards::PlayKind kind, int beat) {
  stBeaters b;
  const int need = kind == cards::PLAY_SINGLE ? 1 : kind == cards::PLAY_PAIR ? 2 : 3;
  for (int r = 0; r < kRanks; ++r) {
    if (shape.size[r] < need || shape.bomb[r]) continue;
    std::array<cards::CardCode, 16> cards{};
    int n = 0;
    for (cards::CardCode c = 4 * r; c < 4 * r + 4 && c <= cards::kMaxCard; ++c)
      for (int k = 0; k < hand[c] && n < 16; ++k) cards[std::size_t(n++)] = c;
    // The strongest `need` cards of the rank, the special card aside.
    int end = n;
    if (end > 0 && cards[std::size_t(end - 1)] == cards::kSpecialCard) --end;
    if (end < need) continue;
    const cards::stPlayType type = cards::classifyPlay(
        std::span<const cards::CardCode>(cards.data() + end - need, std::size_t(need)));
    // A play of another kind, one no stronger than `beat`, or one at top strength is not counted
    // as a beater.
    if (type.kind != kind || type.strength <= beat || type.strength == cards::kTopStrength)
      continue;
    if (shape.size[r] == need)
      b.weakestWhole = std::min(b.weakestWhole, type.strength);
    else
      b.broken = true;
  }
  return b;
}

bool plainKind(cards::PlayKind kind) {
  return kind == cards::PLAY_SINGLE || kind == cards::PLAY_PAIR || kind == cards::PLAY_TRIPLE;
}

}  // namespace

// The history is walked newest first, so `later` holds, at each turn, the cards that seat played
// afterwards. A turn's own cards are added only after its clue is taken. Clues come from seats
// other than this one facing an opponent's plain play below top strength. Only a pass or a play of
// the same kind is kept.
CBeliefs::CBeliefs(const stBotView& view, const CardCounts& unseen) : site_(view.site) {
  left_ = view.cardsLeft;
  appendCards(unseen, pool_);
  std::array<CardCounts, cards::kSeats> later{};
  for (auto turn = view.history.rbegin(); turn != view.history.rend(); ++turn) {
    const int seat = turn->seat;
    if (seat < 0 || seat >= cards::kSeats) continue;
    const cards::stPlayType faced = cards::classifyPlay(turn->toBeat);
    // A `lastPlayer` of -1 is never an opponent.
    const bool opponent = turn->lastPlayer >= 0 && turn->lastPlayer % 2 != seat % 2;
    if (seat != site_ && opponent && plainKind(faced.kind) &&
        faced.strength != cards::kTopStrength) {
      stClue clue;
      clue.seat = seat;
      clue.later = later[std::size_t(seat)];
      clue.faced = faced;
      // A round counts as worth it at 15 points or more, or when the player to beat held 5 or
      // fewer cards.
      clue.worth = turn->roundScore >= 15 || turn->lastPlayerLeft <= 5;
      clue.passed = turn->cards.empty();
      const cards::stPlayType made = cards::classifyPlay(turn->cards);
      if (clue.passed || made.kind == faced.kind) {
        if (!clue.passed) {
          clue.usedRank = cards::cardRank(turn->cards.front());
          clue.usedCount = int(turn->cards.size());
          clue.strength = made.strength;
        }
        clues_.push_back(clue);
      }
    }
    for (cards::CardCode c : turn->cards)
      if (cards::isValidCard(c)) ++later[std::size_t(seat)][std::size_t(c)];
  }
}

// Rebuilds the hand the seat held at the clue by adding back its later cards. A hand of 10 cards
// or fewer also makes the round worth it. Example: a worth-it pass with a whole beater and a bomb
// scores 0.12 * 0.6 = 0.072.
double CBeliefs::likelihood(const stClue& clue, const CardCounts& hand) const {
  CardCounts then = hand;
  for (std::size_t c = 0; c < then.size(); ++c) then[c] = std::uint8_t(then[c] + clue.later[c]);
  const stShape shape = shapeOf(then);
  const bool worth = clue.worth || shape.total <= 10;
  const stBeaters b = beaters(then, shape, clue.faced.kind, clue.faced.strength);
  if (clue.passed) {
    double l = 1;
    if (b.weakestWhole != INT_MAX)
      l = worth ? kPassedOnWholeWorth : kPassedOnWhole;
    else if (b.broken)
      l = worth ? kPassedOnBrokenWorth : kPassedOnBroken;
    if (worth && std::find(shape.bomb.begin(), shape.bomb.end(), true) != shape.bomb.end())
      l *= kPassedHoldingBomb;
    return l;
  }
  // Following by breaking a group, using fewer cards of the rank than the seat held, while a whole
  // rank could have beaten.
  if (shape.size[std::size_t(clue.usedRank)] > clue.usedCount && b.weakestWhole != INT_MAX)
    return kBrokeGroupNeedlessly;
  if (b.weakestWhole < clue.strength) return kSkippedCheaperWhole;
  return 1;
}

// The product over all clues; 1 when there are none.
double CBeliefs::weight(const DealHands& hands) const {
  double w = 1;
  for (const stClue& clue : clues_) w *= likelihood(clue, hands[std::size_t(clue.seat)]);
  return w;
}

// Each try shuffles the pool again and deals the other seats their `left_` counts in seat order.
// Only this seat's hand is kept from `hands`. The pool must hold at least the cards those counts
// add up to. A `tries` of zero or less still makes one try.
void CBeliefs::sample(std::mt19937_64& rng, int tries, DealHands& hands) const {
  cards::CardList pool = pool_;
  DealHands candidate = hands;
  double total = 0;
  for (int t = 0; t < std::max(1, tries); ++t) {
    for (std::size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[rng() % i]);
    auto next = pool.begin();
    for (int s = 0; s < cards::kSeats; ++s) {
      if (s == site_) continue;
      candidate[std::size_t(s)].fill(0);
      for (int k = 0; k < left_[std::size_t(s)]; ++k)
        ++candidate[std::size_t(s)][std::size_t(*next++)];
    }
    // Keeps each try with probability weight / total so far: one pass, no store.
    const double w = weight(candidate);
    total += w;
    // The first try is always taken, and later ones replace it with probability w / total.
    // Example: weights 1 then 0.12 keep the second with probability 0.12 / 1.12.
    if (t == 0 || std::uniform_real_distribution<double>(0, total)(rng) < w) hands = candidate;
  }
}

}  // namespace game
