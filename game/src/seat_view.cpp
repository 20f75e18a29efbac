// A seat's view of a game and back: the view made from what the seat knows,
// and the game rebuilt from a view, keeping everything the course needs.
#include "game/seat_view.h"

#include "game/deck.h"

namespace game {

// Copies the facts and sorts the hand. When leading, toBeat, lastPlayer and passes keep the view's
// defaults. partnerPlayed and playerLeft are set only when lastPlayer is a seat index.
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
  // The bounds check guards the index into cardsLeft.
  if (facts.lastPlayer >= 0 && facts.lastPlayer < cards::kSeats) {
    view.partnerPlayed = facts.lastPlayer == cards::partnerOf(facts.site);
    view.playerLeft = facts.cardsLeft[static_cast<std::size_t>(facts.lastPlayer)];
  }
  return view;
}

// The view is always of the seat in turn; card counts are turned back into lists with appendCards.
stBotView botViewOf(const stGame& game) {
  stSeatFacts facts;
  facts.site = game.turn;
  appendCards(game.hands[game.turn], facts.hand);
  facts.toBeat = game.toBeat;
  facts.lastPlayer = game.lastPlayer;
  facts.passes = game.passes;
  facts.cardsLeft = game.left;
  appendCards(game.played, facts.played);
  facts.roundScore = game.roundScore;
  facts.sideScore = game.sideScore;
  return botViewOf(facts);
}

stBotTurn turnRecord(const stGame& game, const cards::CardList& cards) {
  // When leading, there is no last player (-1), and the player-left count given is kHandSize.
  const int last = game.leading() ? -1 : game.lastPlayer;
  return {game.turn, cards,           game.toBeat,
          last,      game.roundScore, last >= 0 ? game.left[std::size_t(last)] : kHandSize};
}

// Every code starts unseen kDecks times, kShoeSize in all. Each card in the hand or played is
// taken off, and a code taken off once more than kDecks times refuses the view. What stays unseen
// must equal what the other seats hold. Only this seat's hand is filled into the game.
std::optional<stSeatGame> gameFromView(const stBotView& view) {
  const int site = view.site;
  if (site < 0 || site >= cards::kSeats) return std::nullopt;
  stSeatGame seen;
  seen.unseen.fill(kDecks);
  seen.unseenTotal = kShoeSize;
  for (const cards::CardList* list : {&view.hand, &view.played})
    for (cards::CardCode c : *list) {
      if (!cards::isValidCard(c) || seen.unseen[std::size_t(c)] == 0) return std::nullopt;
      --seen.unseen[std::size_t(c)];
      --seen.unseenTotal;
    }
  int othersHold = 0;
  for (int s = 0; s < cards::kSeats; ++s)
    if (s != site) othersHold += view.cardsLeft[std::size_t(s)];
  if (othersHold != seen.unseenTotal) return std::nullopt;

  stGame& game = seen.game;
  game.hands[std::size_t(site)] = countCards(view.hand);
  game.played = countCards(view.played);
  game.left = view.cardsLeft;
  // The seat's own count comes from its hand, not from the view's cardsLeft.
  game.left[std::size_t(site)] = int(view.hand.size());
  game.toBeat = view.toBeat;
  cards::sortCards(game.toBeat);
  // The play type is worked out again from the sorted cards.
  game.toBeatType = cards::classifyPlay(game.toBeat);
  game.turn = site;
  game.lastPlayer = view.lastPlayer;
  game.passes = view.passes;
  // Counts each seat other than the last player that still holds cards; when leading, lastPlayer
  // is not a seat, so every seat with cards counts.
  for (int s = 0; s < cards::kSeats; ++s)
    if (s != view.lastPlayer && game.left[std::size_t(s)] > 0) ++game.passesNeeded;
  game.roundScore = view.roundScore;
  game.sideScore = view.sideScore;
  return seen;
}

}  // namespace game
