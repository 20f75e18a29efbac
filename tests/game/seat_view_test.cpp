// The game rebuilt from what one seat sees: the searching levels deal the
// unseen cards into it, so it must be the game the seat is in, hands apart.
#include "game/seat_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "game/deck.h"

using namespace game;

namespace {

// The game of `seed` after `turns` turns at the normal level.
stGame gameAfter(std::uint64_t seed, int turns) {
  std::mt19937_64 rng(seed);
  stGame game = stGame::deal(rng);
  for (int t = 0; t < turns && !game.over; ++t) {
    cards::CardList choice = chooseBotPlay(botViewOf(game));
    cards::sortCards(choice);
    game.apply(choice);
  }
  return game;
}

}  // namespace

TEST(SeatView, RebuildsTheGameTheSeatIsIn) {
  int following = 0;
  for (int turns : {0, 1, 2, 3, 17, 40, 41, 42, 60}) {
    SCOPED_TRACE(turns);
    const stGame game = gameAfter(7, turns);
    ASSERT_FALSE(game.over);
    const int site = game.turn;
    const std::optional<stSeatGame> seen = gameFromView(botViewOf(game));
    ASSERT_TRUE(seen);

    // The cards the seat has not seen are exactly the other seats' hands.
    CardCounts others{};
    for (int s = 0; s < cards::kSeats; ++s)
      if (s != site)
        for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c)
          others[std::size_t(c)] += game.hands[std::size_t(s)][std::size_t(c)];
    EXPECT_EQ(seen->unseen, others);
    EXPECT_EQ(seen->unseenTotal, countOf(others));

    // With those hands dealt back it is the game itself. On a lead the last
    // player and the passes are the last round's, which the lead makes anew
    // and the seat is not shown.
    stGame rebuilt = seen->game;
    for (int s = 0; s < cards::kSeats; ++s)
      if (s != site) {
        EXPECT_EQ(countOf(rebuilt.hands[std::size_t(s)]), 0);
        rebuilt.hands[std::size_t(s)] = game.hands[std::size_t(s)];
      }
    if (game.leading()) {
      rebuilt.lastPlayer = game.lastPlayer;
      rebuilt.passes = game.passes;
      rebuilt.passesNeeded = game.passesNeeded;
    }
    rebuilt.turns = game.turns;  // not part of what a seat sees
    EXPECT_EQ(rebuilt, game);
    following += game.leading() ? 0 : 1;
  }
  EXPECT_GT(following, 2) << "the cases should include seats that follow";
}

TEST(SeatView, RefusesAViewNoGameGives) {
  const stBotView good = botViewOf(gameAfter(8, 12));
  ASSERT_TRUE(gameFromView(good));
  struct stCase {
    const char* name;
    std::function<void(stBotView&)> spoil;
  };
  const stCase cases[] = {
      {"no seat", [](stBotView& v) { v.site = -1; }},
      {"a seat past the four", [](stBotView& v) { v.site = cards::kSeats; }},
      {"a card that is none", [](stBotView& v) { v.hand.push_back(54); }},
      {"a card more often than the shoe holds it",
       [](stBotView& v) {
         // Seen once more than the shoe holds, with the counts kept even.
         v.played.insert(v.played.end(), kDecks, v.hand.front());
         int& most = *std::max_element(v.cardsLeft.begin(), v.cardsLeft.end());
         most -= kDecks;
       }},
      {"another seat holding a card more",
       [](stBotView& v) { ++v.cardsLeft[std::size_t((v.site + 1) % cards::kSeats)]; }},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    stBotView view = good;
    c.spoil(view);
    EXPECT_FALSE(gameFromView(view));
  }
}
