// A kept game shown again, turn by turn, with no engine: the position (the
// turns made so far), the table state fed with the record's steps up to it
// (the same steps a server's messages feed, so the tracker, the last round
// and the points follow), every seat's hand there, and playing on at a
// speed. The replay scene draws it; its keys move it.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/game.h"
#include "game/record.h"
#include "scenes/table_state.h"

namespace scenes {

// Plays a second while playing: the slowest, the first and the fastest.
inline constexpr std::array<double, 6> kReplaySpeeds{0.5, 1, 2, 4, 8, 16};
inline constexpr std::size_t kFirstReplaySpeed = 2;

class CReplayModel {
 public:
  // `record` must replay (game::stGameRecord::replay gives a game); the
  // table is seen from `viewSeat` (the player's own, or 0 for a game watched).
  CReplayModel(game::stGameRecord record, int viewSeat);

  // Called after every change of position or of playing.
  void addObserver(std::function<void()> observer);

  // -- moving: each stops playing at the end
  void seek(std::size_t turns);
  void forward() { seek(position_ + 1); }
  void back() { seek(position_ == 0 ? 0 : position_ - 1); }
  // To the end of the round under way, or of the next one; and back to the
  // start of the round under way, or of the one before.
  void nextRound();
  void previousRound();
  void toStart() { seek(0); }
  void toEnd() { seek(length()); }
  void togglePlaying();
  void faster();
  void slower();
  // Time passing: while playing, one turn every 1/speed seconds.
  void passTime(double seconds);

  // -- state
  const game::stGameRecord& record() const { return record_; }
  int viewSeat() const { return viewSeat_; }
  std::size_t position() const { return position_; }
  std::size_t length() const { return record_.turns.size(); }
  // The round under way at the position, from 1.
  std::size_t round() const;
  bool playing() const { return playing_; }
  double speed() const { return kReplaySpeeds[speedIndex_]; }
  // The table after `position` turns.
  const TableState& table() const { return table_; }
  // The game after `position` turns: every seat's hand, the scores.
  const game::stGame& game() const { return game_; }
  cards::CardList hand(int seat) const { return game_.hand(seat); }
  // The seat's latest turn in the round of the latest turn made, as the
  // table leaves it in sight: its cards, empty for a pass; none when it has
  // not had a turn in that round.
  std::optional<cards::CardList> latestInRound(int seat) const;

 private:
  void rebuild();
  void changed();
  // Turns made when each round ended, and the start and the end.
  std::vector<std::size_t> boundaries() const;

  game::stGameRecord record_;
  int viewSeat_ = 0;
  std::size_t position_ = 0;
  TableState table_;
  game::stGame game_;
  bool playing_ = false;
  std::size_t speedIndex_ = kFirstReplaySpeed;
  double waited_ = 0;
  std::vector<std::function<void()>> observers_;
};

}  // namespace scenes
