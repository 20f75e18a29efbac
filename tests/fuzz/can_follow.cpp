// Fuzz body of the rules: the classifier against a plain reading of the eight
// recognisers, and canFollow against its decision table, on arbitrary lists
// (codes out of range, repeated codes, lists longer than any hand).
#include <algorithm>
#include <cstring>
#include <vector>

#include "cards/card.h"
#include "cards/play.h"
#include "fuzz_bodies.h"
#include "fuzz_check.h"

namespace fuzz {
namespace {

// Reads fuzzer bytes front to back. Past the end it yields 0, so reading never fails and short
// input becomes zero-filled values.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  // A narrow code is one byte mapped to -4..59: byte 0 gives -4, byte 63 gives 59. A wide code
  // joins four bytes low byte first and copies the bits into a CardCode, so any bit pattern can
  // appear.
  cards::CardCode code(bool wide) {
    if (!wide)
      return static_cast<cards::CardCode>(byte() % 64) - 4;  // -4..59, around the valid range
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t{byte()} << (8 * i);
    cards::CardCode value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// In the reference reading, only codes 52 to 55 count as jokers.
bool joker(cards::CardCode c) {
  return c >= 52 && c <= 55;
}
// Empty lists give true without front() being read, because all_of never calls the lambda.
bool allSame(const cards::CardList& c) {
  return std::all_of(c.begin(), c.end(), [&](cards::CardCode x) { return x == c.front(); });
}
// Ranks are compared from `from` onward; a count of 0 or 1 is always true.
bool oneRank(const cards::CardList& c, std::size_t from, std::size_t count) {
  for (std::size_t i = from + 1; i < from + count; ++i) {
    if (cards::cardRank(c[i]) != cards::cardRank(c[from])) return false;
  }
  return true;
}

// Runs of groups of `width`: every group of one rank, then consecutive ranks,
// with a rank-0 first group crowning a run that ends at rank index 12.
cards::stPlayMatch referenceRun(const cards::CardList& c, std::size_t width, std::size_t least) {
  const std::size_t n = c.size();
  // Rejects lists that are too short, are not whole groups, or whose last card is a joker.
  if (n < width * least || n % width != 0 || joker(c[n - 1])) return {};
  for (std::size_t g = 0; g < n; g += width) {
    if (!oneRank(c, g, width)) return {};
  }
  // With width 2, ranks 0,0,10,10,11,11,12,12 are crowned. The last rank is 12, the step loop
  // starts at the second group (10 to 11, 11 to 12), and strength comes from c[1], the top of the
  // rank-0 group. An uncrowned run takes its strength from its last card.
  const bool crowned = cards::cardRank(c[0]) == 0;
  if (crowned && cards::cardRank(c[n - 1]) != 12) return {};
  for (std::size_t g = crowned ? width : 0; g + width < n; g += width) {
    if (cards::cardRank(c[g]) + 1 != cards::cardRank(c[g + width])) return {};
  }
  return {true, cards::cardPlainStrength(crowned ? c[width - 1] : c[n - 1])};
}

cards::stPlayMatch referenceRankBomb(const cards::CardList& c) {
  const std::size_t n = c.size();
  // A rank bomb is 4 to 16 cards of one rank with no joker first. Four identical codes are
  // excluded here, because the classifier treats them as a same-code bomb.
  if (n < 4 || n > 16 || (n == 4 && allSame(c)) || joker(c[0]) || !oneRank(c, 0, n)) return {};
  return {true, cards::cardPlainStrength(c[n - 1])};
}

// Order matters. Three or four identical codes classify as a same-code bomb before the triple or
// rank-bomb tests can claim them. An empty list fails every test and falls through to the default.
cards::stPlayType referenceClassify(const cards::CardList& c) {
  const std::size_t n = c.size();
  auto r = [&](std::size_t i) { return cards::cardRank(c[i]); };
  if (n == 1) return {cards::PLAY_SINGLE, cards::cardStrength(c[0])};
  if (n == 2 && r(0) == r(1)) {
    // Two jokers of one rank form a pair only if their codes are identical.
    if (joker(c[0])) {
      return c[0] == c[1] ? cards::stPlayType{cards::PLAY_PAIR, cards::cardStrength(c[0])}
                          : cards::stPlayType{};
    }
    if (c[0] == cards::kSpecialCard && c[1] == cards::kSpecialCard)
      return {cards::PLAY_PAIR, cards::kTopStrength};
    return {cards::PLAY_PAIR, cards::cardPlainStrength(c[1])};
  }
  if ((n == 3 || n == 4) && allSame(c))
    return {cards::PLAY_SAME_CODE_BOMB, cards::sameCodeStrength(c[0])};
  if (n == 3 && oneRank(c, 0, 3)) return {cards::PLAY_TRIPLE, cards::cardPlainStrength(c[2])};
  if (cards::stPlayMatch bomb = referenceRankBomb(c); bomb.matched)
    return {cards::PLAY_RANK_BOMB, bomb.strength};
  if (cards::stPlayMatch run = referenceRun(c, 2, 4); run.matched)
    return {cards::PLAY_PAIR_RUN, run.strength};
  if (cards::stPlayMatch run = referenceRun(c, 3, 3); run.matched)
    return {cards::PLAY_TRIPLE_RUN, run.strength};
  // In a sorted five-card list the triple comes first or last. Strength is the triple's top card:
  // c[2] or c[4].
  if (n == 5) {
    if (r(0) == r(1) && r(1) == r(2)) {
      return r(3) == r(4)
                 ? cards::stPlayType{cards::PLAY_TRIPLE_WITH_PAIR, cards::cardPlainStrength(c[2])}
                 : cards::stPlayType{};
    }
    if (r(2) == r(3) && r(3) == r(4) && r(0) == r(1)) {
      return {cards::PLAY_TRIPLE_WITH_PAIR, cards::cardPlainStrength(c[4])};
    }
  }
  return {};
}

// The play must be non-empty and wholly valid, and nothing beats top strength. An empty previous
// lets any classified play lead. The code treats kinds 4 and 5 as bombs. A bomb beats a non-bomb,
// never the reverse. Non-bombs need the same kind, the same size and strictly more strength.
bool referenceFollow(const cards::CardList& previous, const cards::CardList& play) {
  if (play.empty() || !std::all_of(play.begin(), play.end(), cards::isValidCard)) return false;
  const cards::stPlayType before = referenceClassify(previous);
  const cards::stPlayType after = referenceClassify(play);
  if (after.kind == cards::PLAY_NONE || before.strength == cards::kTopStrength) return false;
  if (previous.empty()) return true;
  const bool bombBefore = before.kind == 4 || before.kind == 5;
  const bool bombAfter = after.kind == 4 || after.kind == 5;
  if (bombBefore != bombAfter) return bombAfter;
  if (!bombBefore) {
    return before.kind == after.kind && previous.size() == play.size() &&
           after.strength > before.strength;
  }
  // Between bombs, kind 4 beats kind 5. Within one kind more cards win, so a five-card bomb
  // follows a four-card one whatever its strength; equal sizes compare strength.
  if (before.kind == 5 && after.kind == 4) return true;
  if (before.kind == 4 && after.kind == 5) return false;
  if (previous.size() != play.size()) return play.size() > previous.size();
  return after.strength > before.strength;
}

// Every recogniser is tried on the sorted list. An unmatched result must carry strength 0 and at
// most one may match. classifyPlay must equal the reference and give PLAY_NONE exactly when
// nothing matched.
void checkClassifier(const cards::CardList& sorted) {
  using Recogniser = cards::stPlayMatch (*)(std::span<const cards::CardCode>);
  const Recogniser recognisers[] = {cards::matchSingle,       cards::matchPair,
                                    cards::matchTriple,       cards::matchRankBomb,
                                    cards::matchSameCodeBomb, cards::matchPairRun,
                                    cards::matchTripleRun,    cards::matchTripleWithPair};
  int matches = 0;
  for (Recogniser recognise : recognisers) {
    cards::stPlayMatch result = recognise(sorted);
    if (result.matched) ++matches;
    FUZZ_CHECK(result.matched || result.strength == 0);
  }
  FUZZ_CHECK(matches <= 1);
  const cards::stPlayType got = cards::classifyPlay(sorted);
  FUZZ_CHECK(got == referenceClassify(sorted));
  FUZZ_CHECK((got.kind == cards::PLAY_NONE) == (matches == 0));
}

bool allValid(const cards::CardList& cards) {
  return std::all_of(cards.begin(), cards.end(), cards::isValidCard);
}

}  // namespace

// Input layout: byte 0's low bit selects wide codes, byte 1 mod 24 gives the previous list's
// length (0..23), and the rest fills play up to 400 codes. Either list comes out shorter when
// input runs out.
void canFollowLists(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t mode = input.byte();
  const bool wide = mode & 1;
  const std::size_t previousSize = input.byte() % 24;
  cards::CardList previous;
  for (std::size_t i = 0; i < previousSize && !input.empty(); ++i)
    previous.push_back(input.code(wide));
  cards::CardList play;
  while (!input.empty() && play.size() < 400) play.push_back(input.code(wide));

  // The checks after the call require canFollow to leave both of its arguments sorted, and their
  // results are compared with these sorted copies.
  cards::CardList sortedPrevious = previous;
  cards::CardList sortedPlay = play;
  std::sort(sortedPrevious.begin(), sortedPrevious.end());
  std::sort(sortedPlay.begin(), sortedPlay.end());

  // The reversed copies are taken before the call, so they hold the unsorted order backwards.
  // canFollow must give the same answer on them.
  cards::CardList reversedPrevious(previous.rbegin(), previous.rend());
  cards::CardList reversedPlay(play.rbegin(), play.rend());

  const bool follows = cards::canFollow(previous, play);
  FUZZ_CHECK(previous == sortedPrevious);
  FUZZ_CHECK(play == sortedPlay);
  checkClassifier(sortedPrevious);
  checkClassifier(sortedPlay);
  FUZZ_CHECK(follows == referenceFollow(sortedPrevious, sortedPlay));
  FUZZ_CHECK(cards::canFollow(reversedPrevious, reversedPlay) == follows);
  if (!allValid(sortedPlay)) FUZZ_CHECK(!follows);

  // On non-empty valid lists no pair may follow in both directions. The copies keep the two lists
  // themselves unchanged.
  if (!previous.empty() && !play.empty() && allValid(previous) && allValid(play)) {
    cards::CardList a = play;
    cards::CardList b = previous;
    FUZZ_CHECK(!(follows && cards::canFollow(a, b)));  // never both ways
  }
}

}  // namespace fuzz
