// A computer player's view from what its seat knows.
#include "game/seat_view.h"

namespace game {

stBotView botViewOf(const stSeatFacts& facts) {
  stBotView view;
  view.hand = facts.hand;
  cards::sortCards(view.hand);
  view.site = facts.site;
  view.cardsLeft = facts.cardsLeft;
  view.played = facts.played;
  view.roundScore = facts.roundScore;
  view.sideScore = facts.sideScore;
  // Leading, there is no play to beat and nobody who made it.
  if (facts.toBeat.empty()) return view;
  view.toBeat = facts.toBeat;
  cards::sortCards(view.toBeat);
  view.lastPlayer = facts.lastPlayer;
  view.passes = facts.passes;
  if (facts.lastPlayer >= 0 && facts.lastPlayer < cards::kSeats) {
    view.partnerPlayed = facts.lastPlayer == cards::partnerOf(facts.site);
    view.playerLeft = facts.cardsLeft[static_cast<std::size_t>(facts.lastPlayer)];
  }
  return view;
}

}  // namespace game
