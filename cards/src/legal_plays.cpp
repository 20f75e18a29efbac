// Candidates are built from the hand grouped by rank, each multiset once:
// sub-multisets of one rank (singles up to rank bombs, and five jokers as a
// triple with a pair), a triple and a pair of two ranks, and runs over
// consecutive ranks. Every candidate is then classified and judged by the
// same rule as canFollow. Families that can not answer the previous play are
// not built at all.
#include "cards/legal_plays.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "cards/play.h"
#include "follow_rule.h"

namespace cards {

namespace {

constexpr int kRanks = kRankCount;
constexpr std::size_t kMaxSameRank = kRankBombMax;
constexpr std::size_t kMaxRunGroups = 13;

// The distinct codes of one rank in the hand, ascending, with their copies.
struct stRankCards {
  std::array<CardCode, 4> code{};
  std::array<std::size_t, 4> count{};
  std::size_t distinct = 0;
  std::size_t total = 0;
};

// Every sub-multiset of a rank of two or of three cards, ascending.
template <std::size_t N>
struct stPicks {
  // Four codes give at most 10 pairs and 20 triples.
  std::array<std::array<CardCode, N>, N == 2 ? 10 : 20> pick{};
  std::size_t size = 0;
};

// Calls `emit` with every sub-multiset of `rank` of exactly `size` cards, in
// ascending code order.
template <typename Emit>
void forEachPick(const stRankCards& rank, std::size_t size, Emit&& emit) {
  std::array<CardCode, kMaxSameRank> picked;
  auto walk = [&](auto& self, std::size_t i, std::size_t length) -> void {
    if (length == size) {
      emit(std::span<const CardCode>(picked.data(), length));
      return;
    }
    if (i == rank.distinct) return;
    const std::size_t most = std::min(rank.count[i], size - length);
    for (std::size_t k = 0; k <= most; ++k) {
      if (k > 0) picked[length + k - 1] = rank.code[i];
      self(self, i + 1, length + k);
    }
  };
  walk(walk, 0, 0);
}

// Position in the order of legalPlays, packed so that one integer comparison
// mostly decides: kind, size, strength, then the first seven codes. Only
// plays alike in all of these need their further codes compared.
std::uint64_t orderKey(const stPlayType& type, std::span<const CardCode> cards) {
  static constexpr std::array<std::uint64_t, 9> kKindOrder = {
      8,  // PLAY_NONE, never listed
      0,  // PLAY_SINGLE
      1,  // PLAY_PAIR
      2,  // PLAY_TRIPLE
      7,  // PLAY_SAME_CODE_BOMB
      6,  // PLAY_RANK_BOMB
      4,  // PLAY_PAIR_RUN
      3,  // PLAY_TRIPLE_WITH_PAIR
      5,  // PLAY_TRIPLE_RUN
  };
  // 4 bits of kind, 6 of size, 10 of strength (legal plays: 0..1000), then
  // 6 for each code (0..53).
  std::uint64_t key = kKindOrder[type.kind] << 60 |
                      std::min<std::uint64_t>(cards.size(), 63) << 54 |
                      static_cast<std::uint64_t>(std::clamp(type.strength, 0, 1023)) << 44;
  for (std::size_t i = 0; i < 7 && i < cards.size(); ++i) {
    key |= static_cast<std::uint64_t>(cards[i] & 63) << (38 - 6 * i);
  }
  return key;
}

inline bool isCheaper(std::uint64_t keyA, std::span<const CardCode> a, std::uint64_t keyB,
                      std::span<const CardCode> b) {
  if (keyA != keyB) return keyA < keyB;
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

class CLegalPlays {
 public:
  CLegalPlays(std::span<const CardCode> hand, std::span<const CardCode> previous)
      : previousSize_(previous.size()) {
    found_.reserve(256);
    codes_.reserve(2048);
    CardList before(previous.begin(), previous.end());
    sortCards(before);
    previous_ = classifyPlay(before);

    std::array<std::size_t, kMaxCard + 1> copies{};
    for (CardCode code : hand) {
      if (isValidCard(code)) ++copies[code];
    }
    for (CardCode code = kMinCard; code <= kMaxCard; ++code) {
      if (copies[code] == 0) continue;
      stRankCards& rank = ranks_[cardRank(code)];
      rank.code[rank.distinct] = code;
      rank.count[rank.distinct++] = copies[code];
      rank.total += copies[code];
    }
    for (int r = 0; r < kRanks; ++r) {
      forEachPick(ranks_[r], 2, [&](std::span<const CardCode> p) { add(pairs_[r], p); });
      forEachPick(ranks_[r], 3, [&](std::span<const CardCode> p) { add(triples_[r], p); });
    }
  }

  std::vector<CardList> run() {
    if (previous_.strength == kTopStrength) return {};
    const bool lead = previousSize_ == 0;
    sameRank();
    if (lead || previous_.kind == PLAY_TRIPLE_WITH_PAIR) triplesWithPair();
    if (lead || previous_.kind == PLAY_PAIR_RUN) runs(pairs_, 4, lead ? 0 : previousSize_ / 2);
    if (lead || previous_.kind == PLAY_TRIPLE_RUN) runs(triples_, 3, lead ? 0 : previousSize_ / 3);

    std::sort(found_.begin(), found_.end(), [&](const stFound& a, const stFound& b) {
      return isCheaper(a.key, cardsOf(a), b.key, cardsOf(b));
    });
    std::vector<CardList> plays;
    plays.reserve(found_.size());
    for (const stFound& play : found_) {
      const auto cards = cardsOf(play);
      plays.emplace_back(cards.begin(), cards.end());
    }
    return plays;
  }

 private:
  template <std::size_t N>
  static void add(stPicks<N>& picks, std::span<const CardCode> cards) {
    std::copy(cards.begin(), cards.end(), picks.pick[picks.size++].begin());
  }

  // Plays found so far, their cards kept one after another in `codes_`.
  struct stFound {
    std::uint64_t key;
    std::uint32_t offset;
    std::uint32_t size;
  };

  std::span<const CardCode> cardsOf(const stFound& play) const {
    return std::span<const CardCode>(codes_).subspan(play.offset, play.size);
  }

  void consider(std::span<const CardCode> cards) {
    const stPlayType type = classifyPlay(cards);
    if (!followsClassified(previous_, previousSize_, type, cards.size())) return;
    found_.push_back({orderKey(type, cards), static_cast<std::uint32_t>(codes_.size()),
                      static_cast<std::uint32_t>(cards.size())});
    codes_.insert(codes_.end(), cards.begin(), cards.end());
  }

  // Singles, pairs, triples, both bombs, and five jokers.
  void sameRank() {
    const bool lead = previousSize_ == 0;
    const bool bombOnly = !lead && (previous_.kind == PLAY_NONE || isBomb(previous_.kind));
    for (const stRankCards& rank : ranks_) {
      const std::size_t most = std::min(rank.total, kMaxSameRank);
      for (std::size_t size = 1; size <= most; ++size) {
        // Bombs hold three cards at least; anything else matches the size.
        if (!lead && size < 3 && (bombOnly || size != previousSize_)) continue;
        forEachPick(rank, size, [&](std::span<const CardCode> cards) { consider(cards); });
      }
    }
  }

  void triplesWithPair() {
    std::array<CardCode, 5> cards;
    for (int t = 0; t < kRanks; ++t) {
      for (int p = 0; p < kRanks; ++p) {
        if (p == t) continue;
        // Ascending code order: the lower rank first.
        const std::size_t tripleAt = t < p ? 0 : 2;
        const std::size_t pairAt = t < p ? 3 : 0;
        for (std::size_t i = 0; i < triples_[t].size; ++i) {
          std::copy_n(triples_[t].pick[i].begin(), 3, cards.begin() + tripleAt);
          for (std::size_t j = 0; j < pairs_[p].size; ++j) {
            std::copy_n(pairs_[p].pick[j].begin(), 2, cards.begin() + pairAt);
            consider(cards);
          }
        }
      }
    }
  }

  // Runs of groups of N cards, at least `minGroups` of them, or exactly
  // `onlyGroups` unless it is 0: consecutive ranks from rank index 1 up to
  // 12, or ending at 12 and crowned by rank index 0.
  template <std::size_t N>
  void runs(const std::array<stPicks<N>, kRanks>& picks, std::size_t minGroups,
            std::size_t onlyGroups) {
    std::array<int, kMaxRunGroups> window;
    const auto wanted = [&](std::size_t groups) {
      return onlyGroups == 0 ? groups >= minGroups : groups == onlyGroups;
    };
    for (int last = 12; last >= 1; --last) {
      for (int first = last; first >= 1 && picks[first].size > 0; --first) {
        const std::size_t groups = static_cast<std::size_t>(last - first + 1);
        if (!wanted(groups)) continue;
        for (std::size_t g = 0; g < groups; ++g) window[g] = first + static_cast<int>(g);
        product(picks, std::span<const int>(window.data(), groups));
      }
    }
    if (picks[0].size == 0) return;
    window[0] = 0;
    for (int first = 12; first >= 1 && picks[first].size > 0; --first) {
      const std::size_t groups = static_cast<std::size_t>(12 - first + 2);
      if (!wanted(groups)) continue;
      for (std::size_t g = 1; g < groups; ++g) window[g] = first + static_cast<int>(g) - 1;
      product(picks, std::span<const int>(window.data(), groups));
    }
  }

  // Every choice of one pick per rank of `window`, in the window's order.
  template <std::size_t N>
  void product(const std::array<stPicks<N>, kRanks>& picks, std::span<const int> window) {
    std::array<CardCode, kMaxRunGroups * 3> cards;
    auto walk = [&](auto& self, std::size_t g) -> void {
      if (g == window.size()) {
        consider(std::span<const CardCode>(cards.data(), window.size() * N));
        return;
      }
      const stPicks<N>& choices = picks[window[g]];
      for (std::size_t i = 0; i < choices.size; ++i) {
        std::copy_n(choices.pick[i].begin(), N, cards.begin() + g * N);
        self(self, g + 1);
      }
    };
    walk(walk, 0);
  }

  stPlayType previous_;
  std::size_t previousSize_;
  std::array<stRankCards, kRanks> ranks_{};
  std::array<stPicks<2>, kRanks> pairs_{};
  std::array<stPicks<3>, kRanks> triples_{};
  std::vector<stFound> found_;
  std::vector<CardCode> codes_;
};

}  // namespace

std::vector<CardList> legalPlays(std::span<const CardCode> hand,
                                 std::span<const CardCode> previous) {
  return CLegalPlays(hand, previous).run();
}

bool isCheaperPlay(std::span<const CardCode> a, std::span<const CardCode> b) {
  return isCheaper(orderKey(classifyPlay(a), a), a, orderKey(classifyPlay(b), b), b);
}

}  // namespace cards
