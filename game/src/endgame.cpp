// Alpha-beta over every legal play and the pass; the two sides' interests are
// opposed, so one value serves both, maximised by one side and minimised by
// the other.
#include "game/endgame.h"

#include "cards/legal_plays.h"

namespace game {
namespace {

struct stSearch {
  int side;
  int winBonus;
  long& nodes;
  bool aborted = false;

  int value(const stGame& game, int alpha, int beta) {
    if (game.over) return sideValue(game, side, winBonus);
    if (--nodes < 0) {
      aborted = true;
      return 0;
    }
    cards::CardList hand;
    appendCards(game.hands[std::size_t(game.turn)], hand);
    std::vector<cards::CardList> plays = cards::legalPlays(hand, game.toBeat);
    if (!game.leading()) plays.emplace_back();
    const bool ours = game.turn % 2 == side;
    int best = ours ? -(1 << 20) : (1 << 20);
    for (const cards::CardList& play : plays) {
      stGame next = game;
      next.apply(play);
      const int v = value(next, alpha, beta);
      if (aborted) return 0;
      if (ours) {
        best = std::max(best, v);
        alpha = std::max(alpha, v);
      } else {
        best = std::min(best, v);
        beta = std::min(beta, v);
      }
      if (alpha >= beta) break;
    }
    return best;
  }
};

}  // namespace

int sideValue(const stGame& game, int side, int winBonus) {
  const int margin = game.sideScore[std::size_t(side)] - game.sideScore[std::size_t(1 - side)];
  return margin + (margin > 0 ? winBonus : margin < 0 ? -winBonus : 0);
}

std::optional<int> solveEndgame(const stGame& game, int side, long& nodes, int winBonus) {
  stSearch search{side, winBonus, nodes};
  const int v = search.value(game, -(1 << 20), 1 << 20);
  if (search.aborted) return std::nullopt;
  return v;
}

}  // namespace game
