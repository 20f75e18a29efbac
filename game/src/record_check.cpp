// Checking a record by playing it through the same course the table plays.
#include "game/record_check.h"

#include <algorithm>

#include "game/card_counts.h"
#include "game/deck.h"

namespace game {

namespace {

using std::to_string;

std::string seatText(int seat) {
  return "seat " + to_string(seat);
}

// Drops the comma noted below, so a list prints as its codes alone; an empty list stays empty.
std::string cardsText(const cards::CardList& list) {
  std::string text = cards::formatCardList(list);
  if (!text.empty()) text.pop_back();  // the trailing comma
  return text;
}

template <std::size_t N>
std::string listText(const std::array<int, N>& values) {
  std::string text;
  // Joins the values with colons, so {3, 5} gives "3:5"; the first value gets no colon because
  // text is still empty then.
  for (int v : values) text += (text.empty() ? "" : ":") + to_string(v);
  return text;
}

// Returns the deal's first problem, or an empty string when there is none. It checks each hand's
// codes and size, then each code's count against a fresh shoe, then the leader's seat.
std::string dealProblem(const stGameRecord& record) {
  CardCounts dealt{};
  for (int s = 0; s < cards::kSeats; ++s) {
    const cards::CardList& hand = record.seats[std::size_t(s)].hand;
    for (cards::CardCode code : hand) {
      if (!cards::isValidCard(code))
        return seatText(s) + " was dealt " + to_string(code) + ", which is no card";
      // Only a code that passed isValidCard is used here as an index into the counts.
      ++dealt[std::size_t(code)];
    }
    if (int(hand.size()) != kHandSize)
      return seatText(s) + " was dealt " + to_string(hand.size()) + " cards, not " +
             to_string(kHandSize);
  }
  // The per-code comparison catches a card dealt twice with another missing, which the hand sizes
  // alone would not.
  const CardCounts shoe = countCards(newShoe());
  for (cards::CardCode code = cards::kMinCard; code <= cards::kMaxCard; ++code)
    if (dealt[std::size_t(code)] != shoe[std::size_t(code)])
      return "the hands hold card " + to_string(code) + " " + to_string(dealt[std::size_t(code)]) +
             " times; the " + to_string(kDecks) + " decks dealt hold it " +
             to_string(shoe[std::size_t(code)]) + " times";
  if (record.leader < 0 || record.leader >= cards::kSeats)
    return "the seat that led first, " + to_string(record.leader) + ", is no seat";
  return {};
}

// The checks run in a fixed order, and the first that fails gives the message. The seat in turn
// comes first, then valid codes, then holding the cards, then the rules, and time last.
std::string turnProblem(const stGame& game, const stTurnRecord& turn, std::int64_t previousMillis) {
  if (game.over) return "it comes after the end of the game";
  if (turn.seat != game.turn)
    return seatText(turn.seat) + " plays, but " + seatText(game.turn) + " is in turn";
  for (cards::CardCode code : turn.cards)
    if (!cards::isValidCard(code)) return "it plays " + to_string(code) + ", which is no card";
  if (!holdsCards(game.hands[std::size_t(game.turn)], turn.cards))
    return seatText(turn.seat) + " plays " + cardsText(turn.cards) + ", which it does not hold";
  // Holding was already checked, so a refusal here comes from the rules alone: a pass where a lead
  // is needed, a non-combination when leading, or too weak a play.
  if (!game.allows(turn.cards)) {
    if (turn.cards.empty()) return seatText(turn.seat) + " passes where it must lead";
    return seatText(turn.seat) + "'s play " + cardsText(turn.cards) +
           (game.leading() ? " is no combination" : " does not beat " + cardsText(game.toBeat));
  }
  // Earlier times are never negative and never decrease, starting from 0. So a negative time
  // always falls below previousMillis, and the first message covers it.
  if (turn.millis < previousMillis)
    return turn.millis < 0 ? "its time is before the game began"
                           : "its time is before that of the turn before it";
  return {};
}

std::string roundText(const stRoundRecord& round) {
  return seatText(round.winner) + " for " + to_string(round.points) + " points after turn " +
         to_string(round.turns);
}

// What the record tells of the outcome against what its turns make.
std::string outcomeProblem(const stGameRecord& told, const stGameRecord& made) {
  // Rounds are compared pairwise up to the shorter list first, so a differing round is reported
  // before a difference in their number.
  const std::size_t rounds = std::min(told.rounds.size(), made.rounds.size());
  for (std::size_t i = 0; i < rounds; ++i)
    if (told.rounds[i] != made.rounds[i])
      return "round " + to_string(i + 1) + " went to " + roundText(told.rounds[i]) +
             ", but its turns give it to " + roundText(made.rounds[i]);
  if (told.rounds.size() != made.rounds.size())
    return "the record tells " + to_string(told.rounds.size()) + " rounds; its turns make " +
           to_string(made.rounds.size());
  if (told.sideScore != made.sideScore)
    return "the scores " + listText(told.sideScore) + " do not follow from the turns, which make " +
           listText(made.sideScore);
  if (told.over != made.over)
    return told.over ? "the record says the game is over, but its turns do not end it"
                     : "the record says the game goes on, but its turns end it";
  if (told.result != made.result)
    return "the results " + listText(told.result) + " do not follow from the turns, which make " +
           listText(made.result);
  return {};
}

}  // namespace

// Checks the deal, then builds the dealt game with replay(0). Each turn is checked against the
// game and played into `made`, which works out rounds, scores and results afresh. Last, what the
// record tells is compared with what was made.
std::string recordProblem(const stGameRecord& record) {
  if (std::string problem = dealProblem(record); !problem.empty()) return problem;
  std::optional<stGame> game = record.replay(0);
  if (!game) return "the deal can not be played";
  // `made` holds the dealt hands and leader, with no turns or rounds yet.
  stGameRecord made = stGameRecord::of(*game);
  std::int64_t previousMillis = 0;
  for (std::size_t i = 0; i < record.turns.size(); ++i) {
    const stTurnRecord& turn = record.turns[i];
    if (std::string problem = turnProblem(*game, turn, previousMillis); !problem.empty())
      return "turn " + to_string(i + 1) + ": " + problem;
    // The cards are sorted, as replayTurn sorts them, so `made` and a replay apply the same lists.
    cards::CardList sorted = turn.cards;
    cards::sortCards(sorted);
    made.play(*game, sorted, turn.millis);
    // Carried forward so that each turn's time must not fall below the one before it.
    previousMillis = turn.millis;
  }
  if (std::string problem = outcomeProblem(record, made); !problem.empty()) return problem;
  // The same course as every replay takes; the checks above agree with it.
  if (!record.replay()) return "the turns can not be played";
  return {};
}

}  // namespace game
