// A game as data: who sat where, the hand each seat was dealt, every turn in
// order with its time, the points each round took, the scores and the
// result. The course of a game writes it turn by turn as the game is played,
// and the record plays itself through the same course again, so a game kept
// can be shown turn by turn without a table. Plain values only, to be
// written out and read back as they stand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/bot.h"
#include "game/game.h"

namespace game {

struct stSeatRecord {
  std::string name;               // empty when not known
  std::optional<BotLevel> level;  // of a computer player; none for a person or when not known
  cards::CardList hand;           // as dealt, ascending

  friend bool operator==(const stSeatRecord&, const stSeatRecord&) = default;
};

struct stTurnRecord {
  int seat = -1;
  cards::CardList cards;    // ascending; empty for a pass
  std::int64_t millis = 0;  // since the game began

  friend bool operator==(const stTurnRecord&, const stTurnRecord&) = default;
};

struct stRoundRecord {
  int winner = -1;        // the seat whose play took the round
  int points = 0;         // its side took; the last round adds every card still held
  std::size_t turns = 0;  // the turns made when it ended

  friend bool operator==(const stRoundRecord&, const stRoundRecord&) = default;
};

struct stGameRecord {
  std::array<stSeatRecord, cards::kSeats> seats;
  int leader = -1;  // the seat that led first
  std::vector<stTurnRecord> turns;
  std::vector<stRoundRecord> rounds;
  std::array<int, cards::kSides> sideScore{};
  bool over = false;
  std::array<int, cards::kSeats> result{};  // each seat's, once over
  std::int64_t ended = 0;                   // Unix seconds (UTC) at the end; 0 when not known

  // The record of `dealt`, a game before its first turn.
  static stGameRecord of(const stGame& dealt);

  // Makes `cards` (ascending, allowed) for the seat in turn in `game`, the
  // game this record follows, `millis` after the game began, and writes the
  // turn and the round or the end it brings.
  void play(stGame& game, const cards::CardList& cards, std::int64_t millis);

  // The game after its first `count` turns (every turn by default), played
  // through the same course; none when the record holds no game: a dealt
  // hand that is no card list, a leader out of range, or a turn by a seat not
  // in turn or that the seat may not make.
  std::optional<stGame> replay(std::size_t count = SIZE_MAX) const;

  friend bool operator==(const stGameRecord&, const stGameRecord&) = default;
};

// Every turn of `record` with the situation it was taken in, as the computer
// players read it; empty when the record holds no game.
std::vector<stBotTurn> botHistory(const stGameRecord& record);

}  // namespace game
