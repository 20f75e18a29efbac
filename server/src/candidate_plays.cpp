// Stand-in enumerator until the rules library has one.
#include <algorithm>
#include <functional>
#include <set>

#include "bot_plays.h"

namespace server {
namespace {

using Group = std::vector<std::pair<CardCode, int>>;

// Calls `emit` with multisets drawn from `group`, each card taken from 0 up to its count times.
// With size 0 it emits every non-empty multiset; with a positive size it emits each multiset of
// exactly that many cards, once. Example: {(A,2),(B,1)} with size 2 gives AB and AA.
void subsets(const Group& group, int size, const std::function<void(const CardList&)>& emit) {
  CardList picked;
  std::function<void(std::size_t)> walk = [&](std::size_t i) {
    // Stops as soon as the target size is reached, so no card is added beyond it and no multiset
    // is reached by two paths.
    if (size > 0 && int(picked.size()) == size) return emit(picked);
    if (i == group.size()) {
      if (size == 0 && !picked.empty()) emit(picked);
      return;
    }
    const std::size_t mark = picked.size();
    for (int k = 0; k <= group[i].second; ++k) {
      if (k > 0) picked.push_back(group[i].first);
      walk(i + 1);
    }
    // Drops every copy this level pushed, leaving `picked` as the caller had it.
    picked.resize(mark);
  };
  walk(0);
}

}  // namespace

std::vector<CardList> candidatePlays(const CardList& hand, const CardList& previous) {
  std::array<Group, 14> groups;
  CardList sorted = hand;
  sortCards(sorted);
  // Cards of one rank go into one group; equal codes are counted together only when the sort puts
  // them next to each other.
  for (CardCode c : sorted) {
    auto& g = groups[cardRank(c)];
    if (!g.empty() && g.back().first == c)
      ++g.back().second;
    else
      g.emplace_back(c, 1);
  }
  std::set<CardList> raw;
  for (const Group& g : groups) subsets(g, 0, [&](const CardList& c) { raw.insert(c); });
  // Builds runs of pairs (width 2) and triples (width 3), 3 to 13 ranks long, over ranks 1 to 12
  // in order; length 3 gives 1-2-3 up to 10-11-12.
  for (int width = 2; width <= 3; ++width)
    for (int length = 3; length <= 13; ++length) {
      std::vector<std::vector<int>> seqs;
      for (int start = 1; start + length - 1 <= 12; ++start) {
        std::vector<int> ranks;
        for (int k = 0; k < length; ++k) ranks.push_back(start + k);
        seqs.push_back(ranks);
      }
      // Rank 0 may also lead a run that ends at 12: for length 3 that is 0, 11, 12. `top` always
      // has `length` entries.
      std::vector<int> top{0};
      for (int r = 12 - (length - 2); r <= 12; ++r) top.push_back(r);
      if (int(top.size()) == length && top[1] >= 1) seqs.push_back(top);
      for (const auto& ranks : seqs) {
        std::vector<CardList> partial{{}};
        for (int r : ranks) {
          std::vector<CardList> next;
          subsets(groups[r], width, [&](const CardList& part) {
            for (const CardList& p : partial) {
              CardList c = p;
              c.insert(c.end(), part.begin(), part.end());
              next.push_back(c);
            }
          });
          partial = std::move(next);
          // A rank without `width` cards ends the run. Past 4096 partial lists growth stops, and
          // any list cut short then fails the size check below.
          if (partial.empty() || partial.size() > 4096) break;
        }
        for (const CardList& c : partial)
          if (int(c.size()) == width * length) raw.insert(c);
      }
    }
  // Every triple of one rank combined with every pair of another rank.
  for (int a = 0; a < 14; ++a)
    for (int b = 0; b < 14; ++b)
      if (a != b)
        subsets(groups[a], 3, [&](const CardList& triple) {
          subsets(groups[b], 2, [&](const CardList& pair) {
            CardList c = triple;
            c.insert(c.end(), pair.begin(), pair.end());
            raw.insert(c);
          });
        });
  std::vector<CardList> out;
  for (CardList c : raw) {
    sortCards(c);
    if (classifyPlay(c).kind != PLAY_NONE && follows(previous, c)) out.push_back(c);
  }
  // Lexicographic order, so that no level depends on the enumerator's order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace server
