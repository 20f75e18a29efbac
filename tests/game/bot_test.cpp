// The computer player: always legal, and sensible where it matters.
#include "game/bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cards/play.h"

using game::chooseBotPlay;
using game::stBotView;

namespace {

// The hand is taken by value and each matched card is erased, so a repeated card needs as many
// copies in the hand. For example, {8, 8} is not held in {8, 9} because the second 8 finds
// nothing.
bool holds(cards::CardList hand, const cards::CardList& cards) {
  for (cards::CardCode c : cards) {
    auto it = std::find(hand.begin(), hand.end(), c);
    if (it == hand.end()) return false;
    hand.erase(it);
  }
  return true;
}

// Builds a view with the cases' usual defaults: a lead when toBeat is empty, a round worth 0
// points, and 20 cards left for playerLeft. Every other field keeps the stBotView default.
stBotView view(cards::CardList hand, cards::CardList toBeat = {}, int roundScore = 0,
               int playerLeft = 20) {
  stBotView v;
  v.hand = std::move(hand);
  v.toBeat = std::move(toBeat);
  v.roundScore = roundScore;
  v.playerLeft = playerLeft;
  return v;
}

}  // namespace

// Each case names one exact expected play, and an empty want means the bot must pass. The three
// bomb cases share one hand and differ only in round score or cards left, so they isolate what
// makes a bomb worth spending.
TEST(Bot, ChoosesSensiblePlays) {
  struct {
    const char* name;
    stBotView v;
    cards::CardList want;
  } cases[] = {
      {"leads its lowest group whole", view({8, 9, 12, 20, 21, 22, 48}), {8, 9}},
      {"lowest means rank order, not code order", view({0, 1, 44, 45}), {44, 45}},
      {"keeps a bomb back on a lead", view({8, 8, 8, 8, 30}), {30}},
      {"beats with the cheapest single", view({9, 13, 48, 53}, {8}), {9}},
      {"does not split a pair when a single will do", view({16, 17, 26}, {12}), {26}},
      {"beats a pair with the cheapest pair", view({12, 13, 28, 29, 40, 41}, {20, 21}), {28, 29}},
      {"does not bomb a cheap round", view({8, 8, 8, 8, 12, 16, 20, 24, 28, 32, 36}, {52}, 0), {}},
      {"bombs a rich round",
       view({8, 8, 8, 8, 12, 16, 20, 24, 28, 32, 36}, {52}, 20),
       {8, 8, 8, 8}},
      {"bombs a seat about to go out",
       view({8, 8, 8, 8, 12, 16, 20, 24, 28, 32, 36}, {52}, 0, 2),
       {8, 8, 8, 8}},
      {"goes out in one play", view({40, 41, 42}, {20, 21, 22}), {40, 41, 42}},
      {"follows a pair run with a higher one of the same length",
       view({12, 13, 16, 17, 20, 21, 24, 25, 40, 44}, {8, 8, 12, 12, 16, 16, 20, 20}),
       {12, 13, 16, 17, 20, 21, 24, 25}},
      {"follows a triple run",
       view({12, 13, 14, 16, 17, 18, 20, 21, 22, 40, 44}, {8, 9, 10, 12, 13, 14, 16, 17, 18}),
       {12, 13, 14, 16, 17, 18, 20, 21, 22}},
      {"follows a triple with a pair",
       view({12, 13, 14, 16, 17, 30, 31, 48}, {8, 9, 10, 20, 21}),
       {12, 13, 14, 16, 17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chooseBotPlay(c.v), c.want);
  }
}

// Four jokers (two black, two red) are no combination, so they are no bomb to
// keep together; and the special card, which nothing follows, waits for a
// round worth it instead of taking an empty one or hiding in a pair.
TEST(Bot, JokersAreNoBombAndTheSpecialCardIsNotWasted) {
  // The jokers hand holds two each of codes 52 and 53. The special hand's expected play in the
  // rich-round and about-to-go-out cases is its 19.
  const cards::CardList jokers{8, 12, 13, 20, 24, 28, 32, 36, 40, 52, 52, 53, 53};
  const cards::CardList special{8, 12, 19, 21, 25, 30, 34, 38, 41, 44, 46, 47};
  struct {
    const char* name;
    stBotView v;
    cards::CardList want;
  } cases[] = {
      {"takes thirty points with a joker", view(jokers, {48}, 30), {52}},
      {"stops a seat with one card left with a joker pair", view(jokers, {44, 45}, 0, 1), {52, 52}},
      {"keeps the special card on an empty round", view(special, {53}, 0), {}},
      {"spends it on a rich round", view(special, {53}, 25), {19}},
      {"spends it against a seat about to go out", view(special, {53}, 0, 2), {19}},
      {"leads a five without the special card", view({16, 19, 44, 45, 48, 49, 50}), {16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chooseBotPlay(c.v), c.want);
  }
}

// With partnerPlayed set, the bot passes on a single it could beat with 9. A hand of only {20}
// still beats the 8 and ends the hand.
TEST(Bot, LetsItsPartnerWin) {
  stBotView v = view({9, 13, 48, 53}, {8});
  v.partnerPlayed = true;
  EXPECT_TRUE(chooseBotPlay(v).empty());
  v.hand = {20};
  EXPECT_EQ(chooseBotPlay(v), cards::CardList{20}) << "but still goes out";
}

// With the flag true, the lowest code is chosen: {41, 5, 19} gives {5}. A false flag or an empty
// hand gives a pass.
TEST(Bot, AutomaticPlayIsTheLowestCardOrAPass) {
  EXPECT_EQ(game::automaticPlay({41, 5, 19}, true), cards::CardList{5});
  EXPECT_TRUE(game::automaticPlay({41, 5, 19}, false).empty());
  EXPECT_TRUE(game::automaticPlay({}, true).empty());
}

// Random hands against random plays to beat: every choice is held, legal and
// follows; a lead is never a pass.
TEST(Bot, EveryChoiceIsLegal) {
  // A fixed seed makes any failing hand repeat.
  std::mt19937 rng(2024);
  cards::CardList deck;
  // Two copies of codes 0 to 53, so 108 cards in total.
  for (int d = 0; d < 2; ++d)
    for (cards::CardCode c = 0; c <= 53; ++c) deck.push_back(c);
  int follows = 0, leads = 0;
  for (int round = 0; round < 400; ++round) {
    std::shuffle(deck.begin(), deck.end(), rng);
    // The hand is deck[0, n) with n from 1 to 27. The opponent's cards, deck[27, 54), therefore
    // never overlap it.
    const int n = 1 + int(rng() % 27);
    cards::CardList hand(deck.begin(), deck.begin() + n);
    // Something legal from the rest of the deck to beat, or a lead.
    cards::CardList toBeat;
    // Two rounds in three get a play to beat: the bot's own lead from the opponent's cards. The
    // third round is a lead.
    if (round % 3 != 0) {
      stBotView other = view(cards::CardList(deck.begin() + 27, deck.begin() + 54));
      toBeat = chooseBotPlay(other);
    }
    SCOPED_TRACE(cards::formatCardList(hand) + " against " + cards::formatCardList(toBeat));
    const cards::CardList choice =
        chooseBotPlay(view(hand, toBeat, int(rng() % 30), int(rng() % 27)));
    EXPECT_TRUE(holds(hand, choice));
    if (toBeat.empty()) {
      ++leads;
      ASSERT_FALSE(choice.empty());
    }
    if (!choice.empty()) {
      // canFollow is given copies, so toBeat and choice are unchanged for the sortedness check
      // after it.
      cards::CardList previous = toBeat, play = choice;
      EXPECT_TRUE(cards::canFollow(previous, play));
      if (!toBeat.empty()) ++follows;
      EXPECT_TRUE(std::is_sorted(choice.begin(), choice.end()));
    }
  }
  // These floors make sure the random rounds exercised both leading and beating, not just passing.
  EXPECT_GT(follows, 50);
  EXPECT_GT(leads, 50);
}
