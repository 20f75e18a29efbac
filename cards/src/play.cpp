// The eight combination recognisers, the classifier that tries them in turn,
// and the rule deciding whether one play may follow another.
#include "cards/play.h"

#include <algorithm>
#include <cstddef>
#include <functional>

#include "follow_rule.h"

namespace cards {

namespace {

// Builds a matched result carrying the given strength; kNoMatch is value-initialised, so it is
// unmatched.
constexpr stPlayMatch match(std::int32_t strength) {
  return {true, strength};
}
constexpr stPlayMatch kNoMatch{};

// True when no neighbouring pair of codes differs. An empty or one-card span counts as identical.
// Whole codes are compared, not ranks.
bool allIdentical(std::span<const CardCode> cards) {
  return std::adjacent_find(cards.begin(), cards.end(), std::not_equal_to<>()) == cards.end();
}

// Groups of `width` cards each share one rank, and the groups from `first`
// onward climb one rank at a time.
bool isRun(std::span<const CardCode> cards, std::size_t width, std::size_t first) {
  // Expects a size that is a multiple of width, which matchRun checks first. Each group is checked
  // against its own first card. The climb to the next group is checked only from group index
  // `first` on and never after the last group. Example: width 2, first 1, ranks 0,0,5,5,6,6: the
  // gap from 0 to 5 is never checked, then 5→6 must climb.
  for (std::size_t group = 0; group < cards.size(); group += width) {
    const std::int32_t rank = cardRank(cards[group]);
    for (std::size_t i = 1; i < width; ++i) {
      if (cardRank(cards[group + i]) != rank) return false;
    }
    if (group >= first * width && group + width < cards.size() &&
        cardRank(cards[group + width]) != rank + 1) {
      return false;
    }
  }
  return true;
}

// Runs of pairs and of triples: a rank-0 group stands first in code order but
// crowns a run that ends with rank index kTopRunRank.
stPlayMatch matchRun(std::span<const CardCode> cards, std::size_t width, std::size_t minGroups) {
  const std::size_t n = cards.size();
  // Needs whole groups and at least minGroups of them; for example, pairs with minGroups 3 need 6,
  // 8, 10… cards.
  if (n < width * minGroups || n % width != 0) return kNoMatch;
  // A joker as the last card rules out any run.
  if (isJokerCode(cards[n - 1])) return kNoMatch;
  // With no rank-0 group, every group must climb from the first one, and the last card gives the
  // strength.
  if (cardRank(cards[0]) != 0) {
    if (!isRun(cards, width, 0)) return kNoMatch;
    return match(cardPlainStrength(cards[n - 1]));
  }
  // A leading rank-0 group needs the remaining groups to climb and end at kTopRunRank. The
  // strength then comes from the last card of that rank-0 group, cards[width-1].
  if (cardRank(cards[n - 1]) != kTopRunRank || !isRun(cards, width, 1)) return kNoMatch;
  return match(cardPlainStrength(cards[width - 1]));
}

}  // namespace

stPlayMatch matchSingle(std::span<const CardCode> cards) {
  if (cards.size() != 1) return kNoMatch;
  // A single is scored with cardStrength, while multi-card plays use cardPlainStrength.
  return match(cardStrength(cards[0]));
}

stPlayMatch matchPair(std::span<const CardCode> cards) {
  if (cards.size() != 2 || cardRank(cards[0]) != cardRank(cards[1])) return kNoMatch;
  // A black and a red joker make no pair.
  if (isJokerCode(cards[0])) {
    // Two jokers pair only when their codes are equal.
    return cards[0] == cards[1] ? match(cardStrength(cards[0])) : kNoMatch;
  }
  // Two kSpecialCard give kTopStrength, which followsClassified treats as unbeatable.
  if (cards[0] == kSpecialCard && cards[1] == kSpecialCard) return match(kTopStrength);
  return match(cardPlainStrength(cards[1]));
}

stPlayMatch matchTriple(std::span<const CardCode> cards) {
  if (cards.size() != 3) return kNoMatch;
  const std::int32_t rank = cardRank(cards[0]);
  if (cardRank(cards[1]) != rank || cardRank(cards[2]) != rank) return kNoMatch;
  // Three identical codes are refused here, so a later recogniser in classifyPlay can claim them.
  if (allIdentical(cards)) return kNoMatch;
  return match(cardPlainStrength(cards[2]));
}

stPlayMatch matchSameCodeBomb(std::span<const CardCode> cards) {
  const std::size_t n = cards.size();
  // The size must lie within the same-code bomb limits, and every code must be the same.
  if (n < std::size_t(kSameCodeBombMin) || n > std::size_t(kSameCodeBombMax) ||
      !allIdentical(cards))
    return kNoMatch;
  return match(sameCodeStrength(cards[0]));
}

stPlayMatch matchRankBomb(std::span<const CardCode> cards) {
  const std::size_t n = cards.size();
  if (n < std::size_t(kRankBombMin) || n > std::size_t(kRankBombMax)) return kNoMatch;
  // classifyPlay tries rank bombs before same-code bombs. Without this check, identical cards
  // within the same-code size limit would be classified as rank bombs.
  if (n <= std::size_t(kSameCodeBombMax) && allIdentical(cards)) return kNoMatch;
  if (isJokerCode(cards[0])) return kNoMatch;
  const std::int32_t rank = cardRank(cards[0]);
  for (std::size_t i = 1; i < n; ++i) {
    if (cardRank(cards[i]) != rank) return kNoMatch;
  }
  return match(cardPlainStrength(cards[n - 1]));
}

stPlayMatch matchPairRun(std::span<const CardCode> cards) {
  return matchRun(cards, 2, kShortestPairRun);
}

stPlayMatch matchTripleRun(std::span<const CardCode> cards) {
  return matchRun(cards, 3, kShortestTripleRun);
}

stPlayMatch matchTripleWithPair(std::span<const CardCode> cards) {
  // Five cards of one rank would also fit triple-plus-pair, so rank bombs are excluded first.
  if (cards.size() != 5 || matchRankBomb(cards).matched) return kNoMatch;
  const auto r = [&](std::size_t i) { return cardRank(cards[i]); };
  // Relies on sorted order so that the triple is contiguous. Triple then pair takes its strength
  // from cards[2], and pair then triple from cards[4], which is always the triple's top card.
  if (r(0) == r(1) && r(1) == r(2)) {
    return r(3) == r(4) ? match(cardPlainStrength(cards[2])) : kNoMatch;
  }
  if (r(2) == r(3) && r(3) == r(4) && r(0) == r(1)) return match(cardPlainStrength(cards[4]));
  return kNoMatch;
}

stPlayType classifyPlay(std::span<const CardCode> cards) {
  using Recogniser = stPlayMatch (*)(std::span<const CardCode>);
  struct Entry {
    Recogniser recognise;
    PlayKind kind;
  };
  // Order matters: the first recogniser that matches decides the kind.
  static constexpr Entry kOrder[] = {
      {matchSingle, PLAY_SINGLE},
      {matchPair, PLAY_PAIR},
      {matchTriple, PLAY_TRIPLE},
      {matchRankBomb, PLAY_RANK_BOMB},
      {matchSameCodeBomb, PLAY_SAME_CODE_BOMB},
      {matchPairRun, PLAY_PAIR_RUN},
      {matchTripleRun, PLAY_TRIPLE_RUN},
      {matchTripleWithPair, PLAY_TRIPLE_WITH_PAIR},
  };
  for (const Entry& entry : kOrder) {
    if (const stPlayMatch result = entry.recognise(cards); result.matched) {
      return {entry.kind, result.strength};
    }
  }
  // No recogniser matched, so this is a value-initialised stPlayType.
  return {};
}

bool followsClassified(const stPlayType& before, std::size_t beforeSize, const stPlayType& after,
                       std::size_t afterSize) {
  if (after.kind == PLAY_NONE) return false;
  // A kTopStrength play cannot be followed. This is checked before the empty-previous case.
  if (before.strength == kTopStrength) return false;
  // With nothing to follow, any recognised play leads.
  if (beforeSize == 0) return true;

  const bool bombBefore = isBomb(before.kind);
  const bool bombAfter = isBomb(after.kind);
  if (!bombBefore) {
    if (bombAfter) return true;
    // Against a non-bomb, any bomb wins. Otherwise the kind and card count must match, and the
    // strength must be strictly higher. For example, a 6-card pair run cannot follow an 8-card
    // one.
    return after.kind == before.kind && afterSize == beforeSize && after.strength > before.strength;
  }
  if (!bombAfter) return false;
  // Across bomb kinds, only a same-code bomb can follow, so it beats any other bomb kind.
  if (before.kind != after.kind) return after.kind == PLAY_SAME_CODE_BOMB;
  // Same bomb kind: more cards win, then the stronger.
  if (afterSize != beforeSize) return afterSize > beforeSize;
  return after.strength > before.strength;
}

bool canFollow(CardList& previous, CardList& play) {
  // Both lists are sorted in place, so callers see them reordered. The recognisers depend on
  // sorted order. An empty previous has size 0 and so lets any play lead.
  sortCards(play);
  sortCards(previous);
  if (play.empty()) return false;
  if (!std::all_of(play.begin(), play.end(), isValidCard)) return false;
  return followsClassified(classifyPlay(previous), previous.size(), classifyPlay(play),
                           play.size());
}

}  // namespace cards
