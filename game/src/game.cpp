// Every rule of the course of a game: turns, passes, rounds, going out and
// the score. What may be played is the rules library's question.
#include "game/game.h"

#include "game/deck.h"
#include "game/points.h"

namespace game {

// Seat s takes the shuffled shoe's cards from s*kHandSize up to (s+1)*kHandSize, and the first
// turn goes to a random seat.
stGame stGame::deal(std::mt19937_64& rng) {
  cards::CardList shoe = newShoe();
  shuffleCards(shoe, rng);
  stGame game;
  for (int s = 0; s < cards::kSeats; ++s) {
    game.hands[s] = countCards(
        cards::CardList(shoe.begin() + s * kHandSize, shoe.begin() + (s + 1) * kHandSize));
    game.left[s] = kHandSize;
  }
  game.turn = int(rng() % cards::kSeats);
  return game;
}

// Looks at the seats after site in order, with site itself checked last. Returns -1 when nobody
// holds cards.
int stGame::nextActive(int site) const {
  for (int k = 1; k <= cards::kSeats; ++k)
    if (left[(site + k) % cards::kSeats] > 0) return (site + k) % cards::kSeats;
  return -1;
}

bool stGame::allows(const cards::CardList& cards) const {
  if (over || turn < 0) return false;
  if (cards.empty()) return !leading();
  if (!holdsCards(hands[turn], cards)) return false;
  cards::CardList previous = toBeat, play = cards;
  return cards::canFollow(previous, play);
}

void stGame::apply(const cards::CardList& cards) {
  const int site = turn;
  ++turns;
  if (cards.empty()) {
    // The round ends after passesNeeded passes in a row. The last player's side banks the round's
    // points, and if that player is out the lead goes to the partner.
    if (++passes >= passesNeeded) {
      const int winner = lastPlayer;
      sideScore[cards::sideOf(winner)] += roundScore;
      roundScore = 0;
      toBeat.clear();
      toBeatType = {};
      turn = isOut(winner) ? cards::partnerOf(winner) : winner;
    } else {
      turn = nextActive(site);
    }
    return;
  }
  for (cards::CardCode c : cards) {
    --hands[site][c];
    ++played[c];
  }
  left[site] -= int(cards.size());
  toBeat = cards;
  toBeatType = cards::classifyPlay(cards);
  lastPlayer = site;
  passes = 0;
  passesNeeded = 0;
  // Only other seats still holding cards must pass, so a seat already out never holds up a round.
  for (int other = 0; other < cards::kSeats; ++other)
    if (other != site && left[other] > 0) ++passesNeeded;
  roundScore += cardPoints(cards);
  const int side = cards::sideOf(site);
  // Going out ends the game, and the side that went out also takes the points left in every hand.
  if (sideOut(side)) {
    over = true;
    turn = -1;
    sideScore[side] += roundScore;
    for (const CardCounts& hand : hands) sideScore[side] += pointsOf(hand);
    return;
  }
  turn = nextActive(site);
}

// Returns the score margin of site's side over the other side.
int stGame::result(int site) const {
  const int side = cards::sideOf(site);
  return sideScore[side] - sideScore[cards::otherSide(side)];
}

}  // namespace game
