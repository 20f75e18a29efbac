// The course of a game: the deal, turns, passes, who takes a round and who
// leads next, going out, the end and the results.
#include "game/game.h"

#include <gtest/gtest.h>

#include <map>

#include "game/deck.h"
#include "game/points.h"

using namespace game;

namespace {

// A game at its first turn with the given hands.
stGame withHands(const std::array<cards::CardList, cards::kSeats>& hands, int turn) {
  stGame game;
  for (int s = 0; s < cards::kSeats; ++s) {
    game.hands[s] = countCards(hands[s]);
    game.left[s] = int(hands[s].size());
  }
  game.turn = turn;
  return game;
}

void step(stGame& game, int site, const cards::CardList& cards) {
  ASSERT_EQ(game.turn, site);
  ASSERT_TRUE(game.allows(cards)) << cards::formatCardList(cards);
  game.apply(cards);
}

}  // namespace

TEST(Game, DealsTheShoeInFourHandsAndASeedRepeatsIt) {
  EXPECT_EQ(kHandSize, 27);
  EXPECT_EQ(kDealPoints, 200);
  std::mt19937_64 rng(5);
  const stGame game = stGame::deal(rng);
  std::map<cards::CardCode, int> all;
  for (int s = 0; s < cards::kSeats; ++s) {
    EXPECT_EQ(game.left[s], kHandSize);
    EXPECT_EQ(countOf(game.hands[s]), kHandSize);
    for (cards::CardCode c : game.hand(s)) ++all[c];
  }
  ASSERT_EQ(all.size(), 54u);
  for (auto [code, n] : all) EXPECT_EQ(n, kDecks) << code;
  EXPECT_TRUE(game.leading());
  EXPECT_GE(game.turn, 0);
  EXPECT_LT(game.turn, cards::kSeats);

  std::mt19937_64 same(5), other(6);
  const stGame again = stGame::deal(same);
  EXPECT_EQ(again.hands, game.hands);
  EXPECT_EQ(again.turn, game.turn);
  EXPECT_NE(stGame::deal(other).hands, game.hands);
}

// The shuffle is part of what a seed means: tables and the arena replay
// their deals from it, so it must not drift with the standard library.
TEST(Game, TheShuffleIsFixedForASeed) {
  std::mt19937_64 rng(1);
  cards::CardList shoe = newShoe();
  shuffleCards(shoe, rng);
  EXPECT_EQ(cards::CardList(shoe.begin(), shoe.begin() + 8),
            (cards::CardList{32, 26, 37, 9, 46, 18, 13, 20}));
}

TEST(Game, RefusesWhatTheSeatInTurnMayNotPlay) {
  // Seat 1 leads; it holds a pair of the weakest rank (codes 8, 9), a card of
  // the next rank and the red joker.
  stGame game = withHands({cards::CardList{4, 5}, {8, 9, 12, 53}, {16, 17}, {20, 21}}, 1);
  struct {
    const char* name;
    cards::CardList cards;
  } refused[] = {
      {"a pass on a lead", {}},
      {"a card not held", {4}},
      {"a card held once, played twice", {12, 12}},
      {"no combination", {8, 12}},
      {"a code that names no card", {54}},
      {"a negative code", {-1}},
  };
  for (const auto& r : refused) EXPECT_FALSE(game.allows(r.cards)) << r.name;
  EXPECT_TRUE(game.allows({9, 8}));  // any order
  step(game, 1, {8, 9});
  // Seat 2 must follow a pair with a stronger pair, or pass.
  EXPECT_FALSE(game.allows({16}));
  EXPECT_TRUE(game.allows({16, 17}));
  EXPECT_TRUE(game.allows({}));
}

// A round goes to the side of its last player, who leads next; when that
// player has gone out, its partner leads. The side that goes out first takes
// the last round and every point still held.
TEST(Game, RoundsGoToTheLastPlayerAndAnOutPlayersPartnerLeads) {
  //  seat 0: a 5 (5 points); seat 1: two 2s; seat 2: a 6 and a 10; seat 3:
  //  a 3 and a K.
  stGame game = withHands({cards::CardList{16}, {0, 1}, {20, 36}, {4, 48}}, 0);
  step(game, 0, {16});
  EXPECT_TRUE(game.isOut(0));
  EXPECT_FALSE(game.sideOut(0));
  EXPECT_EQ(game.roundScore, 5);
  step(game, 1, {});
  step(game, 2, {});
  EXPECT_EQ(game.passes, 2);
  step(game, 3, {});
  // Seat 0 took the round but is out: its partner leads.
  EXPECT_TRUE(game.leading());
  EXPECT_EQ(game.turn, 2);
  EXPECT_EQ(game.sideScore, (std::array<int, 2>{5, 0}));
  EXPECT_EQ(game.roundScore, 0);

  // Seat 2 leads; seat 0 is out and is skipped, so two passes end the round.
  step(game, 2, {20});
  EXPECT_EQ(game.passesNeeded, 2);
  step(game, 3, {});
  step(game, 1, {});
  EXPECT_EQ(game.turn, 2);
  EXPECT_TRUE(game.leading());

  step(game, 2, {36});
  EXPECT_TRUE(game.over);
  EXPECT_EQ(game.turn, -1);
  EXPECT_FALSE(game.allows({}));
  // Side 0: 5, then its last round's 10, then seat 3's K still held.
  EXPECT_EQ(game.sideScore, (std::array<int, 2>{25, 0}));
  EXPECT_EQ(game.roundScore, 10);
  EXPECT_EQ(game.result(0), 25);
  EXPECT_EQ(game.result(2), 25);
  EXPECT_EQ(game.result(1), -25);
  EXPECT_EQ(game.result(3), -25);
  EXPECT_EQ(game.turns, 8);
  EXPECT_EQ(game.hand(2), cards::CardList{});
  EXPECT_EQ(listCards(game.played), (cards::CardList{16, 20, 36}));
}

// A play beaten by the next seat moves the round on; passes count only
// since the last play.
TEST(Game, APlayResetsThePassesAndTheRoundGrows) {
  stGame game = withHands({cards::CardList{8, 40}, {12, 44}, {16, 24}, {20, 28}}, 0);
  step(game, 0, {8});
  step(game, 1, {});
  step(game, 2, {16});
  EXPECT_EQ(game.passes, 0);
  EXPECT_EQ(game.lastPlayer, 2);
  EXPECT_EQ(game.roundScore, 5);
  step(game, 3, {20});
  EXPECT_EQ(game.passesNeeded, 3);
  step(game, 0, {});
  step(game, 1, {});
  EXPECT_FALSE(game.leading());
  step(game, 2, {});
  EXPECT_TRUE(game.leading());
  EXPECT_EQ(game.turn, 3);
  EXPECT_EQ(game.sideScore, (std::array<int, 2>{0, 5}));
}
