// The normal level, and what every level shares. The normal player beats
// with the cheapest follow, keeps bombs and the special card back for rounds
// worth them, and leads its weakest whole rank.
#include "game/bot.h"

#include <algorithm>
#include <utility>

#include "bot_plays.h"
#include "cards/legal_plays.h"

namespace game {
namespace {

struct stCandidate {
  CardList cards;
  stPlayType type;
  int cost = 0;
};

// The weakest bomb, preferring one that does not break a bigger one apart.
const stCandidate* weakest(const std::vector<stCandidate>& bombs) {
  const stCandidate* best = nullptr;
  for (const stCandidate& c : bombs) {
    if (!best) {
      best = &c;
      continue;
    }
    const bool whole = c.cost < CHandShape::kBreakBomb;
    const bool bestWhole = best->cost < CHandShape::kBreakBomb;
    if (whole != bestWhole) {
      if (whole) best = &c;
    } else if (follows(c.cards, best->cards)) {
      best = &c;  // the current best beats it
    }
  }
  return best;
}

const stCandidate* cheapest(const std::vector<stCandidate>& list, int maxCost) {
  const stCandidate* best = nullptr;
  for (const stCandidate& c : list)
    if (c.cost < maxCost && (!best || c.cost < best->cost)) best = &c;
  return best;
}

bool oneRank(const CardList& cards) {
  return std::all_of(cards.begin(), cards.end(),
                     [&](CardCode c) { return cardRank(c) == cardRank(cards.front()); });
}

// Candidates split into plain plays and bombs; plays of top strength (the
// special card) only when `topAllowed`.
void split(const std::vector<CardList>& plays, const CHandShape& shape, bool topAllowed,
           std::vector<stCandidate>& plain, std::vector<stCandidate>& bombs) {
  for (const CardList& cards : plays) {
    const stPlayType type = classifyPlay(cards);
    if (type.strength == kTopStrength && !topAllowed) continue;
    stCandidate c{cards, type, shape.cost(cards, type)};
    (isBomb(type.kind) ? bombs : plain).push_back(std::move(c));
  }
}

CardList lead(const CardList& hand, const CHandShape& shape) {
  // The special card waits for a round worth it, unless the hand is nearly out.
  const bool keepSpecial = hand.size() > 3;
  std::vector<CardList> plays = candidatePlays(hand, {});
  std::vector<CardList> whole;
  for (const CardList& play : plays) {
    const int rank = cardRank(play.front());
    const int special = keepSpecial && rank == cardRank(kSpecialCard)
                            ? int(std::count(hand.begin(), hand.end(), kSpecialCard))
                            : 0;
    const bool holdsSpecial = std::count(play.begin(), play.end(), kSpecialCard) > 0;
    if (oneRank(play) && int(play.size()) == shape.size(rank) - special &&
        !(special && holdsSpecial))
      whole.push_back(play);
  }
  std::vector<stCandidate> plain, bombs;
  split(whole, shape, !keepSpecial, plain, bombs);
  if (const stCandidate* c = cheapest(plain, 1 << 30)) return c->cards;
  // Only bombs, the special card and unplayable groups (a black and a red
  // joker) are left: a single from those groups first, the weakest bomb last.
  std::vector<CardList> singles;
  for (const CardList& play : plays)
    if (play.size() == 1) singles.push_back(play);
  std::vector<stCandidate> ones, unused;
  split(singles, shape, !keepSpecial, ones, unused);
  if (const stCandidate* c = cheapest(ones, CHandShape::kBreakBomb)) return c->cards;
  bombs.clear();
  split(plays, shape, true, unused, bombs);
  if (const stCandidate* b = weakest(bombs)) return b->cards;
  return automaticPlay(hand, true);
}

}  // namespace

std::optional<BotLevel> parseBotLevel(std::string_view name) {
  for (BotLevel level : {BotLevel::Easy, BotLevel::Normal, BotLevel::Hard, BotLevel::Expert})
    if (name == botLevelName(level)) return level;
  return std::nullopt;
}

const char* botLevelName(BotLevel level) {
  switch (level) {
    case BotLevel::Easy:
      return "easy";
    case BotLevel::Normal:
      return "normal";
    case BotLevel::Hard:
      return "hard";
    case BotLevel::Expert:
      return "expert";
  }
  return "normal";
}

CardList choosePlay(BotLevel level, const stBotView& view, const stBotOptions& options) {
  switch (level) {
    case BotLevel::Easy:
      return chooseEasyPlay(view);
    case BotLevel::Hard:
      return chooseHardPlay(view, options);
    case BotLevel::Expert:
      return chooseExpertPlay(view, options);
    case BotLevel::Normal:
      break;
  }
  return chooseBotPlay(view);
}

std::vector<CardList> candidatePlays(const CardList& hand, const CardList& previous) {
  std::vector<CardList> plays = legalPlays(hand, previous);
  std::sort(plays.begin(), plays.end());
  return plays;
}

bool follows(const CardList& previous, const CardList& play) {
  CardList p = previous, n = play;
  return canFollow(p, n);
}

CHandShape::CHandShape(const CardList& hand) {
  std::array<int, kMaxCard + 1> count{};
  std::array<int, kRanks> most{};
  for (CardCode c : hand) {
    if (!isValidCard(c)) continue;
    ++size_[cardRank(c)];
    most[cardRank(c)] = std::max(most[cardRank(c)], ++count[c]);
  }
  for (int r = 0; r < kRanks; ++r)
    bomb_[r] = (!isJokerCode(4 * r) && size_[r] >= 4) || most[r] >= 3;
}

int CHandShape::cost(const CardList& play, const stPlayType& type) const {
  std::array<int, kRanks> used{};
  for (CardCode c : play) ++used[cardRank(c)];
  int cost = type.strength;
  for (int r = 0; r < kRanks; ++r) {
    if (used[r] == 0 || used[r] == size_[r]) continue;
    cost += bomb_[r] ? kBreakBomb : kBreakGroup;
  }
  if (type.strength != kTopStrength &&
      std::find(play.begin(), play.end(), kSpecialCard) != play.end())
    cost += kSpecialInPlainPlay;
  return cost;
}

CardList automaticPlay(const CardList& hand, bool leading) {
  if (!leading || hand.empty()) return {};
  return {*std::min_element(hand.begin(), hand.end())};
}

CardList chooseBotPlay(const stBotView& view) {
  CardList all = view.hand;
  sortCards(all);
  if (all.empty()) return {};
  // Going out in one play beats every other consideration.
  if (classifyPlay(all).kind != PLAY_NONE && follows(view.toBeat, all)) return all;

  const CHandShape shape(all);
  if (view.toBeat.empty()) return lead(all, shape);
  if (view.partnerPlayed) return {};

  const bool worthIt = view.roundScore >= 15 || view.playerLeft <= 5 || all.size() <= 10;
  std::vector<stCandidate> plain, bombs;
  split(candidatePlays(all, view.toBeat), shape, worthIt, plain, bombs);
  // Breaking a bomb for an ordinary play is a last resort near the end.
  const int limit = all.size() <= 8 ? (1 << 30) : CHandShape::kBreakBomb;
  if (const stCandidate* c = cheapest(plain, limit)) return c->cards;
  if (worthIt)
    if (const stCandidate* b = weakest(bombs)) return b->cards;
  return {};
}

}  // namespace game
