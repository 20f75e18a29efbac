// The expert level: only legal plays, beliefs that never rule out the deal
// actually dealt, decisions that repeat for a seed and keep their budget, an
// exact end-game search, and the arena's match against a mix of levels.
// QUARTET_EXPERT_SCALE (the `slow` run) plays ten times as many deals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>

#include "cards/legal_plays.h"
#include "cards/play.h"
#include "game/arena.h"
#include "game/beliefs.h"
#include "game/bot.h"
#include "game/deck.h"
#include "game/endgame.h"
#include "game/playout.h"
#include "game/points.h"
#include "game/seat_view.h"
#include "test_support/sanitizer_scale.h"

using namespace game;

namespace {

// Rounds of a loop: ten times as many in the slow run, fewer under a sanitizer.
int scaled(int rounds) {
  const char* text = std::getenv("QUARTET_EXPERT_SCALE");
  return test_support::sanitizerScaled(rounds * (text ? std::max(1, std::atoi(text)) : 1));
}

// A game with its public record, as a seat at the table sees it.
struct stRecordedGame {
  stGame game;
  std::vector<stBotTurn> history;

  explicit stRecordedGame(std::mt19937_64& rng) : game(stGame::deal(rng)) {}

  stBotView view() const {
    stBotView v = botViewOf(game);
    v.history = history;
    return v;
  }

  void take(const cards::CardList& cards) {
    history.push_back(turnRecord(game, cards));
    game.apply(cards);
  }

  void quickSteps(int steps) {
    cards::CardList play;
    for (int k = 0; k < steps && !game.over; ++k) {
      quickPlay(game, play);
      take(play);
    }
  }
};

std::string fault(const stGame& game, const cards::CardList& play) {
  if (play.empty()) return game.leading() ? "a pass on a lead" : "";
  CardCounts hand = game.hands[game.turn];
  for (cards::CardCode c : play)
    if (!cards::isValidCard(c) || hand[c]-- == 0) return "a card not held";
  if (!std::is_sorted(play.begin(), play.end())) return "not ascending";
  cards::CardList previous = game.toBeat, next = play;
  return cards::canFollow(previous, next) ? ""
                                          : "does not follow " + cards::formatCardList(game.toBeat);
}

CardCounts unseenBy(const stBotView& view) {
  CardCounts unseen{};
  unseen.fill(kDecks);
  for (const cards::CardList* list : {&view.hand, &view.played})
    for (cards::CardCode c : *list) --unseen[c];
  return unseen;
}

stBotOptions cheap(std::uint64_t seed, int playouts = 1) {
  stBotOptions o;
  o.playouts = playouts;
  o.seed = seed;
  return o;
}

}  // namespace

// Positions from every stage of thousands of deals, the late ones searched
// exactly, and whole games of experts against the quick policy.
TEST(ExpertLevel, PlaysOnlyLegalPlays) {
  std::mt19937_64 rng(21);
  const int deals = scaled(300);
  int late = 0;
  for (int d = 0; d < deals; ++d) {
    stRecordedGame g(rng);
    g.quickSteps(int(rng() % 170));
    if (g.game.over) continue;
    late += g.game.left[g.game.turn] <= 9;
    const cards::CardList choice = chooseExpertPlay(g.view(), cheap(d));
    ASSERT_EQ(fault(g.game, choice), "") << "deal " << d << ": " << cards::formatCardList(choice);
  }
  EXPECT_GT(late, deals / 10);
  for (int d = 0; d < scaled(4); ++d) {
    stRecordedGame g(rng);
    while (!g.game.over) {
      cards::CardList choice;
      if (g.game.turn % 2 == d % 2)
        choice = chooseExpertPlay(g.view(), cheap(d));
      else
        quickPlay(g.game, choice);
      ASSERT_EQ(fault(g.game, choice), "") << "game " << d << ": " << cards::formatCardList(choice);
      g.take(choice);
    }
    EXPECT_EQ(g.game.sideScore[0] + g.game.sideScore[1], 200);
  }
}

// In games among experts, the true deal always keeps a weight above zero and
// on average a higher one than deals drawn by counts alone; the deals the
// beliefs draw always fit the counts and the unseen cards.
TEST(ExpertBeliefs, NeverRuleOutTheTrueDealAndFavourIt) {
  std::mt19937_64 rng(5);
  double trueLog = 0, randomLog = 0;
  int decisions = 0, clues = 0;
  for (int d = 0; d < scaled(6); ++d) {
    stRecordedGame g(rng);
    while (!g.game.over) {
      const stBotView view = g.view();
      const CardCounts unseen = unseenBy(view);
      const CBeliefs beliefs(view, unseen);
      clues += beliefs.clues();
      const double w = beliefs.weight(g.game.hands);
      ASSERT_GT(w, 0) << "game " << d << " turn " << g.history.size();
      DealHands drawn = g.game.hands;
      for (int k = 0; k < 4; ++k) {
        beliefs.sample(rng, 1, drawn);
        CardCounts held{};
        for (int s = 0; s < cards::kSeats; ++s) {
          if (s == g.game.turn) continue;
          int n = 0;
          for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c) {
            held[c] += drawn[s][c];
            n += drawn[s][c];
          }
          ASSERT_EQ(n, g.game.left[s]);
        }
        ASSERT_EQ(held, unseen);
        trueLog += std::log(w) / 4;
        randomLog += std::log(beliefs.weight(drawn)) / 4;
      }
      ++decisions;
      g.take(chooseExpertPlay(view, cheap(d, 2)));
    }
  }
  EXPECT_GT(clues, decisions);
  EXPECT_GT(trueLog / decisions, randomLog / decisions + 0.15)
      << "the record says nothing about the true deal";
}

// The same view and seed give the same play; the search keeps its playout
// budget, and a clock that runs out stops it early.
TEST(ExpertLevel, RepeatsForASeedAndKeepsItsBudget) {
  std::mt19937_64 rng(8);
  int searched = 0, stoppedEarly = 0;
  for (int d = 0; d < 40; ++d) {
    stRecordedGame g(rng);
    g.quickSteps(int(rng() % 80));
    if (g.game.over) continue;
    const stBotView view = g.view();
    stSearchStats counted;
    const cards::CardList choice = chooseExpertPlay(view, cheap(77, 10), &counted);
    EXPECT_EQ(chooseExpertPlay(view, cheap(77, 10)), choice) << "the same seed chose otherwise";
    if (counted.playouts == 0) continue;  // one candidate, or the end-game solved
    ++searched;
    const int budget = 10 * kExpertScale;
    EXPECT_LT(counted.playouts, budget + counted.candidates);
    EXPECT_GE(counted.playouts, budget);

    // Each reading of the clock moves it on by a millisecond.
    double now = 0;
    stBotOptions timed = cheap(77, 10);
    timed.budgetMillis = 3;
    timed.clock = [&now] { return now++; };
    stSearchStats limited;
    const cards::CardList early = chooseExpertPlay(view, timed, &limited);
    EXPECT_EQ(fault(g.game, early), "");
    EXPECT_LE(limited.playouts, 3 * limited.candidates);
    stoppedEarly += limited.playouts < counted.playouts;
  }
  EXPECT_GT(searched, 20);
  EXPECT_EQ(stoppedEarly, searched);
}

namespace {

// Every line of play, no pruning: what the exact search must agree with.
int minimax(const stGame& game, int side, int winBonus) {
  if (game.over) return sideValue(game, side, winBonus);
  cards::CardList hand;
  appendCards(game.hands[game.turn], hand);
  std::vector<cards::CardList> plays = cards::legalPlays(hand, game.toBeat);
  if (!game.leading()) plays.emplace_back();
  const bool ours = game.turn % 2 == side;
  int best = ours ? -100000 : 100000;
  for (const cards::CardList& play : plays) {
    stGame next = game;
    next.apply(play);
    const int v = minimax(next, side, winBonus);
    best = ours ? std::max(best, v) : std::min(best, v);
  }
  return best;
}

}  // namespace

// Near the end the expert solves each deal exactly and values it as it
// values its playouts, a win weighing 150 points: behind by nine with fifteen
// points still held, it leads its J where a search valuing a win at the plain
// 60 points leads its 10.
TEST(ExpertLevel, SolvesTheEndGameForTheGameWithItsOwnWinBonus) {
  const std::array<cards::CardList, cards::kSeats> hands{
      cards::CardList{17, 38, 42, 53}, {1, 5}, {24}, {5, 21}};
  stBotView view;
  view.site = 0;
  view.hand = hands[0];
  cards::CardList held;
  for (int s = 0; s < cards::kSeats; ++s) {
    view.cardsLeft[std::size_t(s)] = int(hands[std::size_t(s)].size());
    held.insert(held.end(), hands[std::size_t(s)].begin(), hands[std::size_t(s)].end());
  }
  cards::CardList unplayed = held;
  for (cards::CardCode c : newShoe())
    if (auto at = std::find(unplayed.begin(), unplayed.end(), c); at != unplayed.end())
      unplayed.erase(at);
    else
      view.played.push_back(c);
  view.sideScore = {88, 97};
  ASSERT_EQ(view.sideScore[0] + view.sideScore[1] + cardPoints(held), kDealPoints);
  stSearchStats stats;
  EXPECT_EQ(chooseExpertPlay(view, stBotOptions{}, &stats), (cards::CardList{42}));
  EXPECT_EQ(stats.playouts, 0) << "the end-game is solved, not played out";
}

TEST(Endgame, AgreesWithEveryLineOfPlayAndGivesUpWhenTooBig) {
  std::mt19937_64 rng(13);
  int distinct = 0;
  for (int d = 0; d < 60; ++d) {
    cards::CardList deck;
    for (int k = 0; k < kDecks; ++k)
      for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c) deck.push_back(c);
    std::shuffle(deck.begin(), deck.end(), rng);
    stGame game;
    auto next = deck.begin();
    for (int s = 0; s < cards::kSeats; ++s) {
      game.left[s] = 1 + int(rng() % 3);
      for (int k = 0; k < game.left[s]; ++k) ++game.hands[s][*next++];
    }
    game.turn = int(rng() % cards::kSeats);
    game.sideScore = {int(rng() % 60), int(rng() % 60)};
    const int side = int(rng() % 2);
    // The hard level's bonus for a win and a larger one, as the expert weighs it.
    for (int winBonus : {kWinBonus, 150}) {
      long nodes = 1000000;
      const std::optional<int> exact = solveEndgame(game, side, nodes, winBonus);
      ASSERT_TRUE(exact.has_value());
      EXPECT_EQ(*exact, minimax(game, side, winBonus)) << "position " << d << " bonus " << winBonus;
    }
    long nodes = 1000000;
    const std::optional<int> exact = solveEndgame(game, side, nodes);
    distinct += *exact != sideValue(game, side);
    long few = 2;
    EXPECT_FALSE(solveEndgame(game, side, few).has_value());
  }
  EXPECT_GT(distinct, 10);
}

// Against a mix of one level the match is the plain match; against itself
// every duplicate deal is even; a mix is named by its levels.
TEST(Arena, PlaysOneLevelAgainstAMix) {
  stArenaOptions options;
  options.levels = {BotLevel::kNormal, BotLevel::kEasy};
  options.deals = 20;
  const stArenaResult plain = runArena(options);
  options.against = {BotLevel::kEasy};
  const stArenaResult mixOfOne = runArena(options);
  for (std::size_t d = 0; d < plain.deals.size(); ++d)
    EXPECT_EQ(plain.deals[d].firstPoints, mixOfOne.deals[d].firstPoints) << d;
  options.against = {BotLevel::kNormal};
  EXPECT_EQ(runArena(options).margin().mean, 0);
  options.against = {BotLevel::kNormal, BotLevel::kEasy};
  const stArenaResult mixed = runArena(options);
  EXPECT_GT(mixed.margin().mean, 0);
  EXPECT_LT(mixed.margin().mean, plain.margin().mean);
  EXPECT_NE(formatArenaReport(options, mixed).find("normal against normal+easy"),
            std::string::npos);
}

// A match stopped by the clock reports whole deals from the first on, the
// same as a match of that many deals.
TEST(Arena, StopsBeginningDealsWhenTimeIsUp) {
  stArenaOptions options;
  options.levels = {BotLevel::kNormal, BotLevel::kEasy};
  options.deals = 1000000;
  options.jobs = 2;
  options.stopAfterSeconds = 0.3;
  const stArenaResult stopped = runArena(options);
  ASSERT_GT(stopped.deals.size(), 0u);
  ASSERT_LT(stopped.deals.size(), 1000000u);
  options.deals = int(stopped.deals.size());
  options.stopAfterSeconds = 0;
  const stArenaResult whole = runArena(options);
  ASSERT_EQ(whole.deals.size(), stopped.deals.size());
  for (std::size_t d = 0; d < whole.deals.size(); ++d)
    ASSERT_EQ(whole.deals[d].firstPoints, stopped.deals[d].firstPoints) << d;
}
