// legalPlays against canFollow: on small hands every sub-multiset is tried by
// brute force; on random hands of up to 27 cards every listed play must follow
// and every probed play that follows must be listed. Then the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cards/legal_plays.h"
#include "cards/play.h"
#include "play_generator.h"
#include "test_support/sanitizer_scale.h"

namespace {

// canFollow sorts its arguments, so copies keep the caller's lists as they are.
bool follows(const cards::CardList& previous, const cards::CardList& play) {
  cards::CardList before = previous;
  cards::CardList after = play;
  return cards::canFollow(before, after);
}

std::string describe(const std::vector<cards::CardList>& plays) {
  std::string text;
  for (const cards::CardList& play : plays) text += "[" + cards::formatCardList(play) + "] ";
  return text;
}

// Every distinct non-empty sub-multiset of `hand`, in ascending code order.
std::vector<cards::CardList> subMultisets(cards::CardList hand) {
  cards::sortCards(hand);
  std::vector<cards::CardList> all;
  cards::CardList picked;
  // Sorting first puts equal codes next to each other, so each run of equal codes is handled once
  // by choosing 0 up to its length of copies before recursing past it. For 8, 8, 9 this yields 9,
  // then 8, then 8 9, then 8 8, then 8 8 9: five lists, the empty one skipped.
  auto walk = [&](auto& self, std::size_t i) -> void {
    if (i == hand.size()) {
      if (!picked.empty()) all.push_back(picked);
      return;
    }
    std::size_t next = i;
    while (next < hand.size() && hand[next] == hand[i]) ++next;
    const std::size_t mark = picked.size();
    for (std::size_t k = 0; k <= next - i; ++k) {
      if (k > 0) picked.push_back(hand[i]);
      self(self, next);
    }
    // Undoes this group's copies before returning to the enclosing group.
    picked.resize(mark);
  };
  walk(walk, 0);
  return all;
}

// What holds for any answer: each play sorted, drawn from the hand, followed
// by canFollow, listed once, and the list in strictly ascending order.
void expectSound(const cards::CardList& hand, const cards::CardList& previous,
                 const std::vector<cards::CardList>& plays) {
  // Copies of each valid code in the hand; invalid codes are not counted, so any play using one
  // fails the checks below.
  std::array<int, cards::kMaxCard + 1> inHand{};
  for (cards::CardCode code : hand) {
    if (cards::isValidCard(code)) ++inHand[code];
  }
  for (std::size_t i = 0; i < plays.size(); ++i) {
    const cards::CardList& play = plays[i];
    ASSERT_TRUE(std::is_sorted(play.begin(), play.end())) << cards::formatCardList(play);
    std::array<int, cards::kMaxCard + 1> used{};
    for (cards::CardCode code : play) {
      ASSERT_TRUE(cards::isValidCard(code)) << cards::formatCardList(play);
      // A play may use each code no more often than the hand holds it.
      ASSERT_LE(++used[code], inHand[code]) << cards::formatCardList(play) << " not in the hand";
    }
    ASSERT_TRUE(follows(previous, play)) << cards::formatCardList(play);
    if (i > 0) {
      // Each play must be strictly cheaper than the one listed before it, which fixes the order
      // and rules out repeats next to each other.
      ASSERT_TRUE(cards::isCheaperPlay(plays[i - 1], play))
          << cards::formatCardList(plays[i - 1]) << " listed before "
          << cards::formatCardList(play);
    }
  }
  // Sorting a copy brings any repeated play next to its twin, wherever the two stood in the list,
  // so adjacent_find can spot it.
  std::vector<cards::CardList> distinct = plays;
  std::sort(distinct.begin(), distinct.end());
  ASSERT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end())
      << "repeated play in " << describe(plays);
}

// Hands from a few neighbouring ranks of several decks, so that small hands
// still hold runs, triples with a pair and both kinds of bomb; now and then
// with rank index 0 (which crowns runs), the jokers and the special card.
class CSmallHands {
 public:
  explicit CSmallHands(std::uint32_t seed) : random_(seed) {}

  // Picks 1 to 4 decks, a first rank from 1 to 12 and up to 5 consecutive ranks, clipped at 12. It
  // sometimes adds rank 0 (one time in three) and the joker rank 13 (one in four). Rank 13 has two
  // codes per deck, not four.
  cards::CardList draw() {
    const int decks = 1 + below(4);
    const int first = 1 + below(12);
    const int ranks = 1 + below(5);
    std::vector<int> chosen;
    for (int r = first; r < first + ranks && r <= 12; ++r) chosen.push_back(r);
    if (below(3) == 0) chosen.push_back(0);
    if (below(4) == 0) chosen.push_back(13);
    cards::CardList shoe;
    for (int d = 0; d < decks; ++d) {
      for (int r : chosen) {
        for (int s = 0; s < (r == 13 ? 2 : 4); ++s) shoe.push_back(4 * r + s);
      }
    }
    // Jokers of four decks whenever they are in, so that five may meet.
    if (chosen.back() == 13) {
      for (int d = decks; d < 4; ++d)
        shoe.insert(shoe.end(), {cards::kBlackJoker, cards::kRedJoker});
    }
    std::shuffle(shoe.begin(), shoe.end(), random_);
    // Keeps 1 to 12 cards of the shuffled shoe, so brute force covers at most 4095 non-empty
    // sub-multisets.
    shoe.resize(std::min<std::size_t>(shoe.size(), 1 + below(12)));
    return shoe;
  }

  // Reduces the generator's output modulo n, so n must be positive.
  int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

 private:
  std::mt19937 random_;
};

TEST(LegalPlays, EqualsEverySubMultisetThatFollowsOnSmallHands) {
  CSmallHands hands(0x1e9a1);
  CPlayGenerator plays(0x1e9a2, 3);
  // Tallies listed plays by classified kind, so the check at the end can show that every kind from
  // single to triple run came up.
  std::array<int, 9> kinds{};
  for (int round = 0; round < 500; ++round) {
    const cards::CardList hand = hands.draw();
    const std::vector<cards::CardList> candidates = subMultisets(hand);
    std::vector<cards::CardList> leads;
    for (const cards::CardList& play : candidates) {
      if (follows({}, play)) leads.push_back(play);
    }
    // A free lead, one of the hand's own leads (so that many plays follow),
    // a combination of another shoe, and a random draw, often no combination.
    std::vector<cards::CardList> previous = {
        {}, plays.combination(), plays.draw(1 + plays.below(5))};
    // A lead drawn from the hand's own leads, so that many of its plays follow it.
    if (!leads.empty()) previous.push_back(leads[hands.below(static_cast<int>(leads.size()))]);
    for (const cards::CardList& before : previous) {
      SCOPED_TRACE("hand " + cards::formatCardList(hand) + " previous " +
                   cards::formatCardList(before));
      std::set<cards::CardList> expected;
      for (const cards::CardList& play : candidates) {
        if (follows(before, play)) expected.insert(play);
      }
      const std::vector<cards::CardList> listed = cards::legalPlays(hand, before);
      expectSound(hand, before, listed);
      // Equal as sets and equal in size together mean that legalPlays lists exactly the
      // brute-force answer, with no play twice.
      ASSERT_EQ(std::set<cards::CardList>(listed.begin(), listed.end()), expected);
      ASSERT_EQ(listed.size(), expected.size());
      for (const cards::CardList& play : listed) ++kinds[cards::classifyPlay(play).kind];
    }
  }
  // The hands reach every kind, so none is left untested.
  for (int kind = cards::PLAY_SINGLE; kind <= cards::PLAY_TRIPLE_RUN; ++kind) {
    // At least 20 listed plays of each kind across the 500 hands.
    EXPECT_GE(kinds[kind], 20) << "kind " << kind;
  }
}

// Plays of the hand shaped like combinations: cards of a run of neighbouring
// ranks (crowned by rank index 0 now and then), or of two ranks.
cards::CardList probe(const cards::CardList& hand, CPlayGenerator& random) {
  // Builds plays shaped like combinations. One time in three it uses two random ranks, 13
  // included. Otherwise it uses a run of 1 to 6 ranks ending at 12 or below, sometimes crowned by
  // rank 0. Each rank gives up to `width` cards (1 to 3), or up to 16 when only one rank is used,
  // limited by what the hand holds. A rank the hand lacks gives nothing, so the play may come out
  // empty.
  std::array<cards::CardList, 14> byRank;
  for (cards::CardCode code : hand) {
    if (cards::isValidCard(code)) byRank[cards::cardRank(code)].push_back(code);
  }
  std::vector<int> ranks;
  if (random.below(3) == 0) {
    ranks = {random.below(14), random.below(14)};
    if (ranks[0] == ranks[1]) ranks.pop_back();
  } else {
    const int length = 1 + random.below(6);
    const int last = random.below(3) == 0 ? 12 : length + random.below(13 - length);
    for (int r = last - length + 1; r <= last; ++r) ranks.push_back(r);
    if (random.below(4) == 0) ranks.push_back(0);
  }
  const int width = 1 + random.below(3);
  cards::CardList play;
  for (int r : ranks) {
    cards::CardList cards = byRank[r];
    random.shuffle(cards);
    const int take = std::min<int>(static_cast<int>(cards.size()),
                                   ranks.size() == 1 ? 1 + random.below(16) : width);
    play.insert(play.end(), cards.begin(), cards.begin() + take);
  }
  cards::sortCards(play);
  return play;
}

// The agreement on random hands of a mixed shoe of two to four decks, dealt
// as the game deals (up to 27 cards). QUARTET_LEGAL_PLAYS_HANDS sets the
// number of hands, 10,000 by default; `ctest -L slow` runs 100,000.
TEST(LegalPlays, AgreesWithCanFollowOnRandomHands) {
  const char* setting = std::getenv("QUARTET_LEGAL_PLAYS_HANDS");
  // The environment setting wins; otherwise 10,000 hands, passed through sanitizerScaled.
  const int count = setting ? std::atoi(setting) : test_support::sanitizerScaled(10'000);
  CPlayGenerator random(0x27);
  std::vector<cards::CardList> lastPlays;
  long listed = 0;
  long probesFollowing = 0;
  for (int round = 0; round < count; ++round) {
    // Each round's shoe is seeded by the round number and takes 2, 3 or 4 decks in turn.
    CPlayGenerator shoe(static_cast<std::uint32_t>(round), 2 + round % 3);
    const cards::CardList hand = shoe.draw(1 + random.below(27));
    cards::CardList previous;
    // The previous play cycles through four sources: a lead, a combination, one to three random
    // cards, and a play that legalPlays listed for an earlier hand.
    switch (round % 4) {
      case 0:
        break;
      case 1:
        previous = shoe.combination();
        break;
      case 2:
        previous = shoe.draw(1 + random.below(3));
        break;
      default:
        if (!lastPlays.empty()) previous = lastPlays[random.below(lastPlays.size())];
        break;
    }
    SCOPED_TRACE("hand " + cards::formatCardList(hand) + " previous " +
                 cards::formatCardList(previous));
    const std::vector<cards::CardList> plays = cards::legalPlays(hand, previous);
    expectSound(hand, previous, plays);
    // The ASSERTs in expectSound return only from that helper, so the test stops here once one of
    // them has failed.
    if (HasFatalFailure()) return;
    listed += static_cast<long>(plays.size());
    if (!plays.empty()) lastPlays = plays;

    const std::set<cards::CardList> found(plays.begin(), plays.end());
    for (int i = 0; i < 10; ++i) {
      const cards::CardList play = probe(hand, random);
      // Only probes that follow are checked against the list; empty or refused probes are skipped.
      if (play.empty() || !follows(previous, play)) continue;
      ++probesFollowing;
      ASSERT_TRUE(found.count(play)) << cards::formatCardList(play) << " follows but is missing";
    }
  }
  // Guards that the loop did real work: more listed plays than hands, and more following probes
  // than a quarter of the hands.
  EXPECT_GT(listed, count);
  EXPECT_GT(probesFollowing, count / 4);
}

struct stOrderCase {
  const char* what;
  cards::CardList hand;
  cards::CardList previous;
  std::vector<cards::CardList> expected;
};

TEST(LegalPlays, ListsTheCheapestFirst) {
  const stOrderCase cases[] = {
      {"a lead: kinds in turn, lower strength first, then lower codes",
       {9, 8, 9},
       {},
       {{8}, {9}, {8, 9}, {9, 9}, {8, 9, 9}}},
      {"singles by strength, not by code: rank index 0 above 12",
       {0, 48, 12},
       {},
       {{12}, {48}, {0}}},
      {"against a single: stronger singles, then rank bombs, then same-code bombs",
       {8, 9, 12, 13, 13, 13, 52},
       {10},
       {{12}, {13}, {52}, {12, 13, 13, 13}, {13, 13, 13}}},
      {"against a pair: pairs, then bombs by the order they beat one another",
       {12, 12, 13, 12, 12},
       {8, 9},
       {{12, 12},
        {12, 13},
        {12, 12, 12, 13},
        {12, 12, 12, 12, 13},
        {12, 12, 12},
        {12, 12, 12, 12}}},
      {"shorter runs first",
       {8, 8, 12, 12, 16, 16, 20, 20, 24, 24},
       {},
       {{8},
        {12},
        {16},
        {20},
        {24},
        {8, 8},
        {12, 12},
        {16, 16},
        {20, 20},
        {24, 24},
        {8, 8, 12, 12, 16, 16, 20, 20},
        {12, 12, 16, 16, 20, 20, 24, 24},
        {8, 8, 12, 12, 16, 16, 20, 20, 24, 24}}},
      {"triples with a pair: the weaker triple first, then the lower codes",
       {12, 13, 14, 16, 17, 18},
       {4, 4, 8, 9, 10},
       {{12, 13, 14, 16, 17},
        {12, 13, 14, 16, 18},
        {12, 13, 14, 17, 18},
        {12, 13, 16, 17, 18},
        {12, 14, 16, 17, 18},
        {13, 14, 16, 17, 18}}},
      {"jokers of three decks: five of them are a triple with a pair",
       {53, 52, 53, 52, 53, 52},
       {},
       {{52},
        {53},
        {52, 52},
        {53, 53},
        {52, 52, 53},
        {52, 53, 53},
        {52, 52, 52, 53, 53},
        {52, 52, 53, 53, 53},
        {52, 52, 52},
        {53, 53, 53}}},
      {"nothing follows the special card, not even a bomb", {8, 8, 8, 8, 53}, {19}, {}},
      {"a play that is no combination: bombs alone",
       {8, 9, 10, 11, 12},
       {52, 53},
       {{8, 9, 10, 11}}},
      {"a bomb: only stronger bombs", {8, 8, 8, 12, 13, 14, 15}, {16, 17, 18, 19}, {{8, 8, 8}}},
      {"codes out of range are never played", {54, -1, 8, 60}, {}, {{8}}},
      {"an empty hand", {}, {}, {}},
  };
  for (const stOrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<cards::CardList> plays = cards::legalPlays(c.hand, c.previous);
    // Each case fixes the whole expected list, so both which plays appear and their order are
    // checked.
    EXPECT_EQ(plays, c.expected) << describe(plays);
  }
}

TEST(LegalPlays, CheaperPlayComparesKindsSizesStrengthsThenCodes) {
  const std::vector<cards::CardList> ascending = {
      {8},
      {53},
      {19},
      {8, 9},
      {9, 9},
      {8, 8, 9},
      {8, 8, 8, 12, 12},
      {8, 8, 12, 12, 16, 16, 20, 20},
      {8, 8, 8, 12, 12, 12, 16, 16, 16},
      {8, 8, 8, 9},
      {8, 9, 9, 9},
      {0, 1, 2, 3},
      {8, 8, 8, 9, 9},
      {52, 52, 52},
      {8, 8, 8, 8},
  };
  // Checks every ordered pair, so isCheaperPlay must agree with list position: true only when i <
  // j, and false on the diagonal.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      SCOPED_TRACE(cards::formatCardList(ascending[i]) + " against " +
                   cards::formatCardList(ascending[j]));
      EXPECT_EQ(cards::isCheaperPlay(ascending[i], ascending[j]), i < j);
    }
  }
}

}  // namespace
