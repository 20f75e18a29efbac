// Writing a game's record as it is played, and playing it again.
#include "game/record.h"

#include "game/seat_view.h"

namespace game {

stGameRecord stGameRecord::of(const stGame& dealt) {
  stGameRecord record;
  for (int s = 0; s < cards::kSeats; ++s) record.seats[std::size_t(s)].hand = dealt.hand(s);
  record.leader = dealt.turn;
  return record;
}

void stGameRecord::play(stGame& game, const cards::CardList& cards, std::int64_t millis) {
  const int site = game.turn;
  const std::array<int, cards::kSides> before = game.sideScore;
  turns.push_back({site, cards, millis});
  game.apply(cards);
  // A round ends when the others have passed on its last play, or with the game.
  if (game.over || (cards.empty() && game.leading())) {
    const int winner = game.over ? site : game.lastPlayer;
    const std::size_t side = std::size_t(cards::sideOf(winner));
    rounds.push_back({winner, game.sideScore[side] - before[side], turns.size()});
  }
  sideScore = game.sideScore;
  over = game.over;
  if (over)
    for (int s = 0; s < cards::kSeats; ++s) result[std::size_t(s)] = game.result(s);
}

namespace {

// Makes `turn` in `game` when the seat is in turn and may make it.
bool replayTurn(stGame& game, const stTurnRecord& turn) {
  if (turn.seat != game.turn || !game.allows(turn.cards)) return false;
  cards::CardList sorted = turn.cards;
  cards::sortCards(sorted);
  game.apply(sorted);
  return true;
}

}  // namespace

std::optional<stGame> stGameRecord::replay(std::size_t count) const {
  if (leader < 0 || leader >= cards::kSeats) return std::nullopt;
  stGame game;
  for (std::size_t s = 0; s < std::size_t(cards::kSeats); ++s) {
    const cards::CardList& hand = seats[s].hand;
    game.hands[s] = countCards(hand);
    game.left[s] = int(hand.size());
    if (countOf(game.hands[s]) != game.left[s]) return std::nullopt;
  }
  game.turn = leader;
  for (std::size_t i = 0; i < turns.size() && i < count; ++i)
    if (!replayTurn(game, turns[i])) return std::nullopt;
  return game;
}

std::vector<stBotTurn> botHistory(const stGameRecord& record) {
  std::optional<stGame> game = record.replay(0);
  if (!game) return {};
  std::vector<stBotTurn> history;
  history.reserve(record.turns.size());
  for (const stTurnRecord& turn : record.turns) {
    history.push_back(turnRecord(*game, turn.cards));
    if (!replayTurn(*game, turn)) return {};
  }
  return history;
}

}  // namespace game
