// An independent referee for tests: follows a table's messages (as every seat
// receives them) and checks that the game the server ran was a proper one:
// the deal, whose turn it is, the rules of each play, the round and game
// scores, and the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/play.h"
#include "server_messages.h"

// Checks a game as the server ran it, from the messages fed per seat. feed records the hand in
// every "start" it is given, but passes "game", "score" and "over" on only when they come from the
// observer seat. onGame tracks turns, plays, passes and the points on the table. onScore adds each
// round to its side, and onOver checks the final totals. Order matters: a round's "score" must
// arrive before the pass that closes it, and the hands must arrive before the plays that use them.
class CGameReferee {
 public:
  // Hands known from "start" messages; seats without one are checked by count.
  void onStart(int site, const stSeen& m) {
    hands_[site] = cards::parseCardList(m.str("cards"));
    known_[site] = true;
  }

  void onGame(const stSeen& m) {
    ++games_;
    const int per = m.num("per"), now = m.num("now"), must = m.num("must");
    // The first "game" message is the opening: nobody played, a lead is required, and each seat
    // holds 27 cards.
    if (games_ == 1) {
      EXPECT_EQ(per, -1);
      EXPECT_EQ(must, 1);
      for (int s = 0; s < 4; ++s) left_[s] = 27;
      expectTurn(now);
      lastMust_ = true;
      EXPECT_EQ(m.num("score"), 0);
      return;
    }
    ASSERT_EQ(per, turn_) << "a seat played out of turn";
    const cards::CardList cards = cards::parseCardList(m.str("cards"));
    if (cards.empty()) {
      EXPECT_FALSE(lastMust_) << "a pass on a lead";
      ++passes_;
    } else {
      cards::CardList previous = toBeat_, play = cards;
      EXPECT_TRUE(cards::canFollow(previous, play)) << m.str("cards");
      // A seat whose hand is unknown only has its count lowered.
      if (known_[per]) {
        for (cards::CardCode c : cards) {
          auto it = std::find(hands_[per].begin(), hands_[per].end(), c);
          ASSERT_NE(it, hands_[per].end()) << "seat " << per << " played " << c << " not held";
          hands_[per].erase(it);
        }
      }
      for (cards::CardCode c : cards) ++played_[c];
      left_[per] -= int(cards.size());
      toBeat_ = play;
      last_ = per;
      passes_ = 0;
      roundScore_ += points(cards);
      // needed_ is how many other seats still hold cards; that many passes in a row end the round.
      // If seat 0 plays and seats 1, 2 and 3 hold cards, it is 3.
      needed_ = 0;
      for (int s = 0; s < 4; ++s)
        if (s != per && left_[s] > 0) ++needed_;
    }
    EXPECT_EQ(m.num("surplus"), left_[per]);
    if (known_[per]) {
      EXPECT_EQ(int(hands_[per].size()), left_[per]);
    }
    // Partners sit two apart, so seat 1 going out with seat 3 already out ends the game.
    const bool sideOut = left_[per % 2] == 0 && left_[per % 2 + 2] == 0;
    if (!cards.empty() && sideOut) {
      EXPECT_EQ(now, -1);
      EXPECT_EQ(m.num("score"), roundScore_);
      over_ = true;
      return;
    }
    if (cards.empty() && passes_ >= needed_) {
      EXPECT_TRUE(roundScored_) << "round ended without a score message";
      roundScored_ = false;
      // The last player to lay cards leads again. If it has no cards left, its partner leads:
      // last_ 1 gives seat 3.
      const int leader = left_[last_] > 0 ? last_ : (last_ + 2) % 4;
      EXPECT_EQ(now, leader);
      EXPECT_EQ(must, 1);
      EXPECT_EQ(m.num("score"), 0);
      toBeat_.clear();
      roundScore_ = 0;
      lastMust_ = true;
    } else {
      EXPECT_EQ(must, 0);
      EXPECT_EQ(m.num("score"), roundScore_);
      int next = -1;
      // k runs to 4 so the seat that just played can get the turn again when it is the only one
      // with cards.
      for (int k = 1; k <= 4 && next < 0; ++k)
        if (left_[(per + k) % 4] > 0) next = (per + k) % 4;
      EXPECT_EQ(now, next);
      lastMust_ = false;
    }
    expectTurn(now);
  }

  void onScore(const stSeen& m) {
    if (!over_) {
      // The round's points go to the side of the last seat that laid cards.
      sides_[last_ % 2] += roundScore_;
      roundScored_ = true;
    } else {
      // The side that went out takes the round and every point still held.
      int held = 0;
      for (int s = 0; s < 4; ++s)
        if (known_[s]) held += points(hands_[s]);
      sides_[last_ % 2] += roundScore_;
      if (allKnown()) sides_[last_ % 2] += held;
      finalScore_ = true;
    }
    // With a hand unknown, the points still held cannot be counted, so the final totals go
    // unchecked.
    if (!over_ || allKnown()) {
      EXPECT_EQ(m.num("p0"), sides_[0]);
      EXPECT_EQ(m.num("p1"), sides_[1]);
    }
    p0_ = m.num("p0");
    p1_ = m.num("p1");
  }

  void onOver(const stSeen& m) {
    EXPECT_TRUE(over_) << "over before a side went out";
    EXPECT_TRUE(finalScore_);
    ended_ = true;
    EXPECT_EQ(p0_ + p1_, 200) << "the deal holds 200 points";
    // Each seat's result is its own side's score minus the other side's.
    for (int s = 0; s < 4; ++s)
      EXPECT_EQ(std::atoi(m.info[s].second.c_str()), s % 2 == 0 ? p0_ - p1_ : p1_ - p0_);
  }

  void feed(int site, const stSeen& m) {
    if (m.opt == "start") onStart(site, m);
    if (site != observer_) return;  // broadcasts are counted once
    if (m.opt == "game") onGame(m);
    if (m.opt == "score") onScore(m);
    if (m.opt == "over") onOver(m);
  }

  void setObserver(int site) { observer_ = site; }
  bool ended() const { return ended_; }
  // games_ counts the opening message too, which is not a turn.
  int turns() const { return games_ - 1; }
  int p0() const { return p0_; }
  int p1() const { return p1_; }
  bool allKnown() const {
    return std::all_of(known_.begin(), known_.end(), [](bool b) { return b; });
  }
  const std::map<cards::CardCode, int>& played() const { return played_; }
  const std::array<cards::CardList, 4>& hands() const { return hands_; }
  // What was played and what is left are the two decks: every card twice.
  void expectTwoDecks() const {
    std::map<cards::CardCode, int> cards = played_;
    for (const cards::CardList& h : hands_)
      for (cards::CardCode c : h) ++cards[c];
    // Every card code appears in the played cards or the hands, 54 codes in all.
    EXPECT_EQ(cards.size(), 54u);
    for (auto [code, n] : cards) EXPECT_EQ(n, 2) << code;
  }

  // Rank 4 is worth 5 points and ranks 9 and 12 are worth 10, which makes up the 200 points
  // checked in onOver.
  static int points(const cards::CardList& cards) {
    int p = 0;
    for (cards::CardCode c : cards)
      p += cards::cardRank(c) == 4                                 ? 5
           : (cards::cardRank(c) == 9 || cards::cardRank(c) == 12) ? 10
                                                                   : 0;
    return p;
  }

 private:
  std::array<cards::CardList, 4> hands_;
  std::array<bool, 4> known_{};
  std::array<int, 4> left_{};
  std::map<cards::CardCode, int> played_;
  std::array<int, 2> sides_{};
  cards::CardList toBeat_;
  // turn_ is the seat due to play, last_ the last seat to lay cards, and passes_ the passes in a
  // row since then.
  int games_ = 0, turn_ = -1, last_ = -1, passes_ = 0, needed_ = 0, roundScore_ = 0;
  int observer_ = 0, p0_ = 0, p1_ = 0;
  // lastMust_ records that the coming turn is a lead, where a pass is not allowed.
  bool lastMust_ = false, over_ = false, ended_ = false, roundScored_ = false, finalScore_ = false;

  // The turn must go to a seat in range that still holds cards; an out-of-range seat stops onGame.
  void expectTurn(int now) {
    ASSERT_GE(now, 0);
    ASSERT_LT(now, 4);
    EXPECT_GT(left_[now], 0) << "turn given to a seat without cards";
    turn_ = now;
  }
};
