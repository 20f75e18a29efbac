// The combination recognisers and classifyPlay.
#include "cards/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "test_support/sanitizer_scale.h"

namespace {

using Recogniser = cards::stPlayMatch (*)(std::span<const cards::CardCode>);

// Pairs each recogniser with a name for failure traces and with the kind it reports, so a result
// can be checked against the expected kind.
struct NamedRecogniser {
  const char* name;
  Recogniser recognise;
  cards::PlayKind kind;
};

// PLAY_NONE has no entry, so a list whose expected kind is PLAY_NONE must be rejected by all eight
// recognisers.
constexpr std::array<NamedRecogniser, 8> kRecognisers{{
    {"matchSingle", cards::matchSingle, cards::PLAY_SINGLE},
    {"matchPair", cards::matchPair, cards::PLAY_PAIR},
    {"matchTriple", cards::matchTriple, cards::PLAY_TRIPLE},
    {"matchSameCodeBomb", cards::matchSameCodeBomb, cards::PLAY_SAME_CODE_BOMB},
    {"matchRankBomb", cards::matchRankBomb, cards::PLAY_RANK_BOMB},
    {"matchPairRun", cards::matchPairRun, cards::PLAY_PAIR_RUN},
    {"matchTripleRun", cards::matchTripleRun, cards::PLAY_TRIPLE_RUN},
    {"matchTripleWithPair", cards::matchTripleWithPair, cards::PLAY_TRIPLE_WITH_PAIR},
}};

// `count` cards of one rank, suits in turn.
cards::CardList ofRank(std::int32_t rank, int count) {
  // Codes are 4 * rank + suit, so ofRank(2, 5) gives 8, 9, 10, 11, 8 before sorting; sixteen cards
  // give each of codes 8 to 11 four times.
  cards::CardList cards;
  for (int i = 0; i < count; ++i) cards.push_back(4 * rank + i % 4);
  // The recognisers and classifyPlay are fed sorted lists everywhere in this file, so the helper
  // sorts too.
  cards::sortCards(cards);
  return cards;
}

// Checks that exactly the recogniser of `expected.kind` matches, with its
// strength, and that no other one does.
void expectOnlyRecogniser(const cards::CardList& cards, cards::stPlayType expected) {
  // SCOPED_TRACE tags any failure inside the loop with the recogniser's name, since the same list
  // is checked eight times.
  for (const NamedRecogniser& r : kRecognisers) {
    SCOPED_TRACE(r.name);
    const cards::stPlayMatch result = r.recognise(cards);
    // When the expected kind is PLAY_NONE no entry takes this branch, and every recogniser must
    // return the default match.
    if (r.kind == expected.kind) {
      EXPECT_EQ(result, (cards::stPlayMatch{true, expected.strength}));
    } else {
      // A rejecting recogniser must return exactly a value-initialised stPlayMatch, strength
      // included, not just a false flag.
      EXPECT_EQ(result, cards::stPlayMatch{});
    }
  }
}

TEST(ClassifyPlay, Table) {
  struct Case {
    cards::CardList cards;
    cards::stPlayType expected;
  };
  // Each row gives a list and its expected kind and strength. For example, ofRank(2, 16) is a rank
  // bomb with strength 11, while ofRank(2, 17), one card more, must match nothing.
  const Case cases[] = {
      {{}, {cards::PLAY_NONE, 0}},
      {{19}, {cards::PLAY_SINGLE, 1000}},
      {{18}, {cards::PLAY_SINGLE, 18}},
      {{0}, {cards::PLAY_SINGLE, 54}},
      {{53}, {cards::PLAY_SINGLE, 153}},
      {{52, 52}, {cards::PLAY_PAIR, 152}},
      {{53, 53}, {cards::PLAY_PAIR, 153}},
      {{52, 53}, {cards::PLAY_NONE, 0}},
      {{19, 19}, {cards::PLAY_PAIR, 1000}},
      {{18, 19}, {cards::PLAY_PAIR, 19}},
      {{8, 9}, {cards::PLAY_PAIR, 9}},
      {{0, 3}, {cards::PLAY_PAIR, 57}},
      {{8, 12}, {cards::PLAY_NONE, 0}},
      {{8, 9, 10}, {cards::PLAY_TRIPLE, 10}},
      {{8, 8, 9}, {cards::PLAY_TRIPLE, 9}},
      {{52, 52, 53}, {cards::PLAY_TRIPLE, 153}},
      {{16, 17, 19}, {cards::PLAY_TRIPLE, 19}},
      {{8, 9, 12}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8}, {cards::PLAY_SAME_CODE_BOMB, 8}},
      {{9, 9, 9}, {cards::PLAY_SAME_CODE_BOMB, 61}},
      {{19, 19, 19}, {cards::PLAY_SAME_CODE_BOMB, 1000}},
      {{52, 52, 52, 52}, {cards::PLAY_SAME_CODE_BOMB, 552}},
      {{8, 8, 8, 8}, {cards::PLAY_SAME_CODE_BOMB, 8}},
      {{8, 8, 8, 9}, {cards::PLAY_RANK_BOMB, 9}},
      {{0, 1, 2, 3}, {cards::PLAY_RANK_BOMB, 57}},
      {{16, 17, 18, 19}, {cards::PLAY_RANK_BOMB, 19}},
      {{8, 8, 8, 8, 8}, {cards::PLAY_RANK_BOMB, 8}},
      {ofRank(2, 16), {cards::PLAY_RANK_BOMB, 11}},
      {ofRank(2, 17), {cards::PLAY_NONE, 0}},
      {{52, 52, 53, 53}, {cards::PLAY_NONE, 0}},
      {{52, 52, 52, 53}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8, 12}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8, 12, 12}, {cards::PLAY_TRIPLE_WITH_PAIR, 8}},
      {{8, 8, 12, 12, 12}, {cards::PLAY_TRIPLE_WITH_PAIR, 12}},
      {{8, 8, 52, 52, 53}, {cards::PLAY_TRIPLE_WITH_PAIR, 153}},
      {{8, 8, 8, 52, 53}, {cards::PLAY_TRIPLE_WITH_PAIR, 8}},
      {{52, 52, 52, 53, 53}, {cards::PLAY_TRIPLE_WITH_PAIR, 152}},
      {{8, 8, 9, 9, 12}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8, 9, 12}, {cards::PLAY_NONE, 0}},
      {{8, 8, 12, 12, 16, 16, 20, 20}, {cards::PLAY_PAIR_RUN, 20}},
      {{8, 9, 12, 13, 16, 17, 20, 21}, {cards::PLAY_PAIR_RUN, 21}},
      {{8, 8, 12, 12, 16, 16}, {cards::PLAY_NONE, 0}},
      {{8, 8, 12, 12, 20, 20, 24, 24}, {cards::PLAY_NONE, 0}},
      {{8, 8, 12, 12, 16, 16, 20, 20, 24}, {cards::PLAY_NONE, 0}},
      {{8, 8, 12, 16, 16, 16, 20, 20}, {cards::PLAY_NONE, 0}},
      {{0, 0, 8, 8, 12, 12, 16, 16}, {cards::PLAY_NONE, 0}},
      {{0, 1, 40, 40, 44, 44, 48, 48}, {cards::PLAY_PAIR_RUN, 55}},
      {{0, 0, 36, 36, 40, 40, 44, 44}, {cards::PLAY_NONE, 0}},
      {{0, 0, 36, 36, 44, 44, 48, 48}, {cards::PLAY_NONE, 0}},
      {{0, 0, 0, 0, 4, 4, 8, 8}, {cards::PLAY_NONE, 0}},
      {{44, 44, 48, 48, 52, 52, 53, 53}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8, 12, 12, 12, 16, 16, 16}, {cards::PLAY_TRIPLE_RUN, 16}},
      {{0, 0, 0, 44, 44, 44, 48, 48, 48}, {cards::PLAY_TRIPLE_RUN, 54}},
      {{0, 0, 0, 40, 40, 40, 44, 44, 44, 48, 48, 48}, {cards::PLAY_TRIPLE_RUN, 54}},
      {{0, 0, 0, 4, 4, 4, 8, 8, 8}, {cards::PLAY_NONE, 0}},
      {{0, 0, 0, 40, 40, 40, 48, 48, 48}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8, 12, 12, 12}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8, 12, 12, 12, 20, 20, 20}, {cards::PLAY_NONE, 0}},
      {{8, 8, 8, 12, 12, 12, 16, 16, 16, 20}, {cards::PLAY_NONE, 0}},
      {{40, 40, 40, 44, 44, 44, 48, 48, 52}, {cards::PLAY_NONE, 0}},
      // Jokers follow rank 12 in code order but never end a run.
      {{40, 40, 44, 44, 48, 48, 52, 52}, {cards::PLAY_NONE, 0}},
      {{41, 42, 45, 46, 49, 50, 52, 53}, {cards::PLAY_NONE, 0}},
      {{44, 44, 44, 48, 48, 48, 52, 52, 53}, {cards::PLAY_NONE, 0}},
      {{40, 40, 40, 44, 44, 44, 48, 48, 48, 52, 53, 53}, {cards::PLAY_NONE, 0}},
  };
  // Each row is checked twice: classifyPlay must return the expected type, and the recognisers
  // must agree with it one by one.
  for (const Case& c : cases) {
    SCOPED_TRACE(cards::formatCardList(c.cards));
    EXPECT_EQ(cards::classifyPlay(c.cards), c.expected);
    expectOnlyRecogniser(c.cards, c.expected);
  }
}

// Builds every ascending list of `size` codes from `low`..`high`, repeats allowed.
template <typename Visit>
void forEachSortedList(int size, cards::CardCode low, cards::CardCode high, cards::CardList& cards,
                       Visit visit) {
  // The recursion stops once the list reaches `size` cards. It hands the list to `visit` and
  // returns, and the caller then pops the last code.
  if (static_cast<int>(cards.size()) == size) {
    visit(cards);
    return;
  }
  // Each level starts at the last code pushed, so lists never descend and each multiset is visited
  // once. With size 2 over codes 0..1 the lists are {0,0}, {0,1} and {1,1}.
  for (cards::CardCode code = cards.empty() ? low : cards.back(); code <= high; ++code) {
    cards.push_back(code);
    forEachSortedList(size, low, high, cards, visit);
    // Popping after the recursive call restores the list, so `cards` is empty again when the
    // outermost call returns.
    cards.pop_back();
  }
}

// Runs every recogniser on one sorted list. A rejection must carry strength 0, at most one
// recogniser may accept, and classifyPlay must return that match's kind and strength, or PLAY_NONE
// with strength 0 when none accepts.
void expectAtMostOneMatch(const cards::CardList& cards) {
  int matches = 0;
  cards::PlayKind kind = cards::PLAY_NONE;
  std::int32_t strength = 0;
  for (const NamedRecogniser& r : kRecognisers) {
    const cards::stPlayMatch result = r.recognise(cards);
    if (!result.matched) {
      ASSERT_EQ(result.strength, 0) << r.name << " on " << cards::formatCardList(cards);
      continue;
    }
    ++matches;
    kind = r.kind;
    strength = result.strength;
  }
  // Two matches would make the classification depend on the order in which classifyPlay tries the
  // recognisers.
  ASSERT_LE(matches, 1) << cards::formatCardList(cards);
  ASSERT_EQ(cards::classifyPlay(cards), (cards::stPlayType{kind, strength}))
      << cards::formatCardList(cards);
}

// Every list of up to four cards over all codes, jokers 54 and 55 included.
TEST(ClassifyPlay, RecognisersExcludeOneAnotherOnShortLists) {
  // Size 0 covers the empty list, which every recogniser must reject.
  for (int size = 0; size <= 4; ++size) {
    cards::CardList cards;
    // Codes run past the shoe's top code so that codes no deck holds are also rejected
    // consistently.
    forEachSortedList(size, cards::kMinCard, 55, cards, expectAtMostOneMatch);
  }
}

// Five and six cards over a few ranks, where bombs, triples with a pair and
// near-misses crowd together.
TEST(ClassifyPlay, RecognisersExcludeOneAnotherOnCrowdedLists) {
  // Codes 4 to 15 cover ranks 1 to 3, and codes 44 to 55 cover ranks 11 to 13.
  for (int size = 5; size <= 6; ++size) {
    cards::CardList cards;
    // Reusing `cards` for the second range is valid because forEachSortedList leaves it empty.
    forEachSortedList(size, 4, 15, cards, expectAtMostOneMatch);
    forEachSortedList(size, 44, 55, cards, expectAtMostOneMatch);
  }
}

TEST(ClassifyPlay, RecognisersExcludeOneAnotherOnRandomLongLists) {
  std::mt19937 random(20261211);
  // The fixed seed makes each run check the same lists.
  for (int i = 0; i < test_support::sanitizerScaled(200000); ++i) {
    // Few ranks so that runs and bombs turn up.
    const int size = 7 + static_cast<int>(random() % 22);
    const cards::CardCode base = static_cast<cards::CardCode>(random() % 40);
    const cards::CardCode span = 4 + static_cast<cards::CardCode>(random() % 20);
    cards::CardList cards;
    for (int k = 0; k < size; ++k) {
      // Codes above 55 are clamped. With base 39 and span 23 draws reach 61, so code 55 collects
      // the extra copies.
      cards.push_back(
          std::min<cards::CardCode>(55, base + static_cast<cards::CardCode>(random() % span)));
    }
    // Sorted because expectAtMostOneMatch passes the list to the recognisers as it is.
    cards::sortCards(cards);
    expectAtMostOneMatch(cards);
  }
}

// Runs built from their description: consecutive ranks from `first` on, each
// group of `width` cards with any suits, optionally crowned by a rank-0 group.
cards::CardList buildRun(std::mt19937& random, int width, std::int32_t first, int groups,
                         bool crowned) {
  cards::CardList cards;
  for (int g = 0; g < groups; ++g) {
    for (int k = 0; k < width; ++k) {
      // Each group takes `width` random suits of rank first + g, so repeated codes and mixed suits
      // both occur.
      cards.push_back(static_cast<cards::CardCode>(4 * (first + g) + random() % 4));
    }
  }
  if (crowned) {
    // The crown's codes 0 to 3 are rank 0. After sorting they lead the list even though they top
    // the run.
    for (int k = 0; k < width; ++k) cards.push_back(static_cast<cards::CardCode>(random() % 4));
  }
  cards::sortCards(cards);
  return cards;
}

// Pair runs are tried from four groups and triple runs from three. `first` starts at rank 1 so
// that plain runs never hold rank 0 and end no higher than rank 12.
TEST(ClassifyPlay, BuiltRuns) {
  std::mt19937 random(7);
  for (int width : {2, 3}) {
    const cards::PlayKind kind = width == 2 ? cards::PLAY_PAIR_RUN : cards::PLAY_TRIPLE_RUN;
    const int minimum = width == 2 ? 4 : 3;
    for (int groups = minimum; groups <= 11; ++groups) {
      for (std::int32_t first = 1; first + groups - 1 <= 12; ++first) {
        const cards::CardList plain = buildRun(random, width, first, groups, false);
        SCOPED_TRACE(cards::formatCardList(plain));
        // A plain run's strength is the plain strength of its highest card, which sorting puts
        // last.
        EXPECT_EQ(cards::classifyPlay(plain),
                  (cards::stPlayType{kind, cards::cardPlainStrength(plain.back())}));
      }
      // Crowned runs must end at rank 12.
      const cards::CardList crowned = buildRun(random, width, 13 - (groups - 1), groups - 1, true);
      // For groups = 4 the crowned run is ranks 10, 11 and 12 plus rank 0. Its expected strength
      // comes from crowned[width - 1], the highest crown card after sorting.
      SCOPED_TRACE(cards::formatCardList(crowned));
      EXPECT_EQ(cards::classifyPlay(crowned),
                (cards::stPlayType{kind, cards::cardPlainStrength(crowned[width - 1])}));
      // The same shape shifted down one rank ends at 11, and a crown on a run that does not reach
      // rank 12 must give PLAY_NONE.
      const cards::CardList shortOfTop =
          buildRun(random, width, 12 - (groups - 1), groups - 1, true);
      EXPECT_EQ(cards::classifyPlay(shortOfTop).kind, cards::PLAY_NONE)
          << cards::formatCardList(shortOfTop);
    }
  }
}

// Only strengths are compared: the crowned run must beat a plain pair run of four groups that ends
// at rank 12.
TEST(ClassifyPlay, CrownedRunOutranksEveryPlainRunOfItsLength) {
  const cards::CardList crowned{0, 0, 40, 40, 44, 44, 48, 48};
  const cards::CardList highestPlain{36, 37, 40, 41, 44, 45, 51, 51};
  EXPECT_GT(cards::classifyPlay(crowned).strength, cards::classifyPlay(highestPlain).strength);
}

}  // namespace

// What the computer players take for the cards a bomb can be made of agrees
// with the classifier: a rank holds a bomb exactly when some of its cards
// make one.
TEST(Bombs, ARankHoldsABombExactlyWhenSomeOfItsCardsMakeOne) {
  struct stCase {
    // This bomb flag is the answer expected from both the subset search and rankHoldsBomb.
    cards::CardList cards;  // of one rank
    bool bomb;
  };
  const stCase cases[] = {
      {{8, 9, 10, 11}, true},
      {{8, 8, 9, 10}, true},
      {{8, 9, 10}, false},
      {{8, 8, 9}, false},
      {{8, 8, 8}, true},
      {{8, 8}, false},
      {{19, 19, 19}, true},
      {{16, 17, 18, 19}, true},
      {{52, 52, 53, 53}, false},
      {{52, 52, 52}, true},
      {{53, 53, 53, 53}, true},
      {{0, 0, 1, 1, 2, 2, 3}, true},
      {{48, 49, 49, 50, 50}, true},
      {{48, 48, 49, 49, 50, 50}, true},
      {{0}, false},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(cards::formatCardList(c.cards));
    // All cards of a case share one rank, so the front card gives it.
    const std::int32_t rank = cards::cardRank(c.cards.front());
    // `most` is the largest number of copies of any one code. For {8, 8, 9, 10} it is 2.
    int most = 0;
    for (cards::CardCode code : c.cards)
      most = std::max<int>(most, int(std::count(c.cards.begin(), c.cards.end(), code)));
    bool makesOne = false;
    // Every sub-list of the rank's cards, by bit mask.
    for (unsigned mask = 1; mask < (1u << c.cards.size()); ++mask) {
      cards::CardList some;
      for (std::size_t i = 0; i < c.cards.size(); ++i)
        if (mask & (1u << i)) some.push_back(c.cards[i]);
      // Subsets keep the case's order, which may not be sorted, so they are sorted before
      // classifying.
      cards::sortCards(some);
      makesOne = makesOne || cards::isBomb(cards::classifyPlay(some).kind);
    }
    EXPECT_EQ(makesOne, c.bomb);
    // rankHoldsBomb sees only the rank, the card count and `most`, yet must agree with the
    // exhaustive search. {48, 49, 49, 50, 50} passes rank 12, count 5 and most 2.
    EXPECT_EQ(cards::rankHoldsBomb(rank, int(c.cards.size()), most), c.bomb);
  }
}
