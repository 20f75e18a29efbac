// canFollow on thousands of plays drawn from a two-deck shoe, checked against
// properties that hold whatever the plays are.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "cards/play.h"
#include "play_generator.h"

namespace {

// `type` classifies the sorted copy, so tests can call canFollow on the drawn order and compare
// with a classification made from ascending codes.
struct Play {
  cards::CardList cards;  // in drawn order
  cards::CardList sorted;
  cards::stPlayType type;
};

// GoogleTest builds a fresh fixture for each test, so SetUp regenerates the same 3000 plays from
// the fixed seed every time.
class RandomPlays : public ::testing::Test {
 protected:
  void SetUp() override {
    CPlayGenerator generator(0x5eed);
    for (int i = 0; i < 3000; ++i) {
      Play play;
      // Even plays are shaped combinations. Odd plays are 1 to 27 distinct shoe cards, since
      // below(27) yields 0 to 26, and are mostly illegal.
      play.cards = i % 2 == 0 ? generator.combination() : generator.draw(1 + generator.below(27));
      play.sorted = play.cards;
      std::sort(play.sorted.begin(), play.sorted.end());
      play.type = cards::classifyPlay(play.sorted);
      plays_.push_back(std::move(play));
    }
  }

  // Copies are passed because canFollow reorders its arguments, as
  // SortsBothListsIntoPermutationsOfThemselves shows, and plays_ must stay in drawn order.
  static bool follows(const Play& previous, const Play& play) {
    cards::CardList before = previous.cards;
    cards::CardList after = play.cards;
    return cards::canFollow(before, after);
  }

  std::vector<Play> plays_;
};

std::string describe(const Play& previous, const Play& play) {
  return "previous '" + cards::formatCardList(previous.sorted) + "' play '" +
         cards::formatCardList(play.sorted) + "'";
}

TEST_F(RandomPlays, DrawCoversEveryKindAShoeOfTwoDecksCanMake) {
  // Indexed by kind, so it relies on every kind value being below 9.
  std::array<int, 9> counts{};
  for (const Play& play : plays_) ++counts[play.type.kind];
  for (cards::PlayKind kind : {cards::PLAY_NONE, cards::PLAY_SINGLE, cards::PLAY_PAIR,
                               cards::PLAY_TRIPLE, cards::PLAY_RANK_BOMB, cards::PLAY_PAIR_RUN,
                               cards::PLAY_TRIPLE_WITH_PAIR, cards::PLAY_TRIPLE_RUN}) {
    EXPECT_GE(counts[kind], 50) << "kind " << kind;
  }
  // Three identical codes need three decks.
  EXPECT_EQ(counts[cards::PLAY_SAME_CODE_BOMB], 0);
}

TEST_F(RandomPlays, LegalPlaysLeadAndNoPlayFollowsItself) {
  // A default Play has no cards, which stands for leading with no previous play.
  const Play empty;
  for (const Play& play : plays_) {
    SCOPED_TRACE(cards::formatCardList(play.sorted));
    EXPECT_EQ(follows(empty, play), play.type.kind != cards::PLAY_NONE);
    EXPECT_FALSE(follows(play, play));
  }
}

TEST_F(RandomPlays, SortsBothListsIntoPermutationsOfThemselves) {
  // Plays are taken in disjoint pairs, so each list goes through canFollow once.
  for (std::size_t i = 0; i + 1 < plays_.size(); i += 2) {
    cards::CardList previous = plays_[i].cards;
    cards::CardList play = plays_[i + 1].cards;
    cards::canFollow(previous, play);
    EXPECT_EQ(previous, plays_[i].sorted);
    EXPECT_EQ(play, plays_[i + 1].sorted);
  }
}

// Every pair of plays, in both directions, against what the classification
// alone implies.
TEST_F(RandomPlays, ResultAgreesWithTheClassifications) {
  // Strides of 3 and 7 sample the pairs. ASSERT stops the test at the first disagreement.
  for (std::size_t i = 0; i < plays_.size(); i += 3) {
    for (std::size_t j = 0; j < plays_.size(); j += 7) {
      const Play& previous = plays_[i];
      const Play& play = plays_[j];
      const bool result = follows(previous, play);
      SCOPED_TRACE(describe(previous, play));
      // Nothing illegal follows, and nothing follows a play at kTopStrength.
      if (play.type.kind == cards::PLAY_NONE || previous.type.strength == cards::kTopStrength) {
        ASSERT_FALSE(result);
        continue;
      }
      if (!cards::isBomb(previous.type.kind) && cards::isBomb(play.type.kind)) {
        ASSERT_TRUE(result);
      } else if (!cards::isBomb(play.type.kind)) {
        // A non-bomb must match the kind and card count and be strictly stronger.
        ASSERT_EQ(result, play.type.kind == previous.type.kind &&
                              play.cards.size() == previous.cards.size() &&
                              play.type.strength > previous.type.strength);
      } else if (play.type.kind == previous.type.kind) {
        ASSERT_EQ(result, play.cards.size() > previous.cards.size() ||
                              (play.cards.size() == previous.cards.size() &&
                               play.type.strength > previous.type.strength));
      }
      // When one play follows another, the reverse must fail.
      if (result) {
        ASSERT_FALSE(follows(play, previous)) << "both directions follow";
      }
    }
  }
}

TEST_F(RandomPlays, DrawnOrderDoesNotMatter) {
  CPlayGenerator shuffler(99);
  for (std::size_t i = 0; i + 1 < plays_.size(); ++i) {
    Play previous = plays_[i];
    Play play = plays_[i + 1];
    const bool expected = follows(previous, play);
    // The copies are shuffled, so plays_ keeps its order and only canFollow's own sort can make
    // the results agree.
    shuffler.shuffle(previous.cards);
    shuffler.shuffle(play.cards);
    EXPECT_EQ(follows(previous, play), expected) << describe(previous, play);
  }
}

// Following is an order: a chain a < b < c gives a < c.
TEST_F(RandomPlays, FollowingIsTransitive) {
  // Pointers stay valid because plays_ is not changed during the test.
  std::vector<const Play*> legal;
  for (const Play& play : plays_) {
    if (play.type.kind != cards::PLAY_NONE) legal.push_back(&play);
  }
  std::size_t chains = 0;
  // Strides 5, 11 and 13 limit the work to sampled chains.
  for (std::size_t a = 0; a < legal.size(); a += 5) {
    for (std::size_t b = 0; b < legal.size(); b += 11) {
      if (!follows(*legal[a], *legal[b])) continue;
      for (std::size_t c = 0; c < legal.size(); c += 13) {
        if (!follows(*legal[b], *legal[c])) continue;
        ++chains;
        ASSERT_TRUE(follows(*legal[a], *legal[c]))
            << describe(*legal[a], *legal[b]) << " then '"
            << cards::formatCardList(legal[c]->sorted) << "'";
      }
    }
  }
  // Requiring over 1000 chains keeps the transitivity check from passing on too few chains.
  EXPECT_GT(chains, 1000u);
}

}  // namespace
